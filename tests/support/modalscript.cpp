#include "support/modalscript.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
const char *const Handled = "modalScriptHandled";
// Ticks of 10 ms: 2 s for any modal to be answered or to go away.
constexpr int Bound = 200;

QString describe(QWidget *modal)
{
    QString text =
        QStringLiteral("%1 \"%2\"").arg(QLatin1String(modal->metaObject()->className()), modal->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        text += QStringLiteral(" (%1)").arg(box->text().simplified());
    return text;
}
} // namespace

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

ModalScript::~ModalScript()
{
    if (!m_problems.isEmpty() && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(m_problems.join(QStringLiteral("; "))), __FILE__, __LINE__);
}

void ModalScript::reject(QWidget *modal, const QString &why)
{
    const QString problem = describe(modal) + ' ' + why;
    qWarning("Rejected %s", qPrintable(problem));
    m_problems.append(problem);
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

void ModalScript::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        m_idleTicks = 0;
        m_openTicks = 0;
        return;
    }
    if (modal->property(Handled).toBool()) {
        m_idleTicks = 0;
        // Its step should have answered it: it may not wait for ever.
        if (++m_openTicks > Bound) {
            m_openTicks = 0;
            reject(modal, QStringLiteral("was still open 2 s after its step"));
        }
        return;
    }
    m_openTicks = 0;
    if (m_steps.isEmpty()) {
        if (++m_idleTicks > Bound) {
            m_idleTicks = 0;
            ++m_unexpected;
            markHandled(modal);
            reject(modal, QStringLiteral("came up with no step left for it"));
        }
        return;
    }
    markHandled(modal);
    // Run from the event loop, not from the timer: a step that brings up
    // another modal would hold the timer, and with it every bound, until
    // that modal went away.
    QMetaObject::invokeMethod(
        this,
        [step = m_steps.takeFirst(), modal = QPointer<QWidget>(modal)] {
            if (modal)
                step(modal);
        },
        Qt::QueuedConnection);
}

void clickButton(QWidget *messageBox, int standardButton)
{
    auto *box = qobject_cast<QMessageBox *>(messageBox);
    if (box && box->button(QMessageBox::StandardButton(standardButton)))
        box->button(QMessageBox::StandardButton(standardButton))->click();
    else if (auto *dialog = qobject_cast<QDialog *>(messageBox))
        dialog->reject();
}
