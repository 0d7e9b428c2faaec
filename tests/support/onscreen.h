#pragma once

#include <QImage>

class QWidget;

// What the screen shows of widget once the repaints asked for are done: its
// window's pixels as last painted. QWidget::grab() would paint the widget
// afresh, and so show what a repaint would, even where none was asked for.
QImage onScreen(QWidget *widget);
