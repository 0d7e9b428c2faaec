/*
 * Sends a wheel event straight to a widget and reports whether it was taken.
 */
#include "support/wheel.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

bool TurnWheel(QWidget *window, QPoint local, QPoint angleDelta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(QPointF(local), QPointF(window->mapToGlobal(local)), QPoint(), angleDelta, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // Cleared first, so that true comes from the receiver's acceptance.
    event.setAccepted(false);
    QApplication::sendEvent(window, &event);
    return event.isAccepted();
}
