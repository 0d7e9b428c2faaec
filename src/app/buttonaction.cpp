/*
 * Ties an action to a button in both directions: a trigger clicks the button, and an event filter
 * owned by the button copies its enabled state to the action.
 */
#include "app/buttonaction.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QPointer>

namespace {

// Lives as long as the button; passes its enabled state on to the action.
class EnabledFollower : public QObject
{
public:
    EnabledFollower(QAction *action, QAbstractButton *button) : QObject(button), m_action(action), m_button(button)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && m_action)
            m_action->setEnabled(m_button->isEnabled());
        return QObject::eventFilter(watched, event);
    }

private:
    // Becomes null if the action is destroyed before the button.
    QPointer<QAction> m_action;
    QAbstractButton *m_button;
};

} // namespace

void FollowButton(QAction *action, QAbstractButton *button)
{
    // The filter sees only later changes, so the present state is copied first.
    action->setEnabled(button->isEnabled());
    QObject::connect(action, &QAction::triggered, button, &QAbstractButton::click);
    new EnabledFollower(action, button);
}
