/*
 * Reads a widget's rectangle back from its top-level window through the screen, once the pending
 * events have run.
 */
#include "support/onscreen.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>

QImage onScreen(QWidget *widget)
{
    QCoreApplication::processEvents();
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    return window->screen()->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height()).toImage();
}
