#pragma once

#include <QRect>
#include <QStyle>

class QScrollBar;

// Where a part of a scroll bar (an arrow, the thumb) is drawn right now, in
// the bar's own coordinates, for clicking and dragging it.
QRect ScrollBarPart(const QScrollBar *bar, QStyle::SubControl part);
