#include "support/modalscript.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {
const char *const Handled = "modalScriptHandled";
}

ModalScript::ModalScript()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalScript::poll);
    m_timer.start();
}

// A dialog shown again (exec() once more) counts as a new one.
bool ModalScript::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        watched->setProperty(Handled, false);
    return QObject::eventFilter(watched, event);
}

void ModalScript::markHandled(QWidget *modal)
{
    modal->setProperty(Handled, true);
    modal->installEventFilter(this);
}

void ModalScript::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property(Handled).toBool()) {
        m_idleTicks = 0;
        return;
    }
    if (m_steps.isEmpty()) {
        if (++m_idleTicks > 300) { // 3 s with a dialog nobody expected
            ++m_unexpected;
            markHandled(modal);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        }
        return;
    }
    markHandled(modal);
    const Step step = m_steps.takeFirst();
    step(modal);
}

void clickButton(QWidget *messageBox, int standardButton)
{
    auto *box = qobject_cast<QMessageBox *>(messageBox);
    if (box && box->button(QMessageBox::StandardButton(standardButton)))
        box->button(QMessageBox::StandardButton(standardButton))->click();
    else if (auto *dialog = qobject_cast<QDialog *>(messageBox))
        dialog->reject();
}
