#pragma once

#include <QPoint>

class QWidget;

// Sends one wheel event to window at local, in its own coordinates, as it
// arrives there when the child under local passes it on. (Qt passes sent wheel
// events to no parent, so a test cannot send it to the child.) True when the
// window accepted it.
bool TurnWheel(QWidget *window, QPoint local, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
