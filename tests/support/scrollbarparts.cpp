/*
 * Fills in the style option from the bar's public getters, as QScrollBar's own initStyleOption is
 * protected, and asks the bar's style for the part's rectangle.
 */
#include "support/scrollbarparts.h"

#include <QScrollBar>
#include <QStyleOptionSlider>

QRect ScrollBarPart(const QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->value();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}
