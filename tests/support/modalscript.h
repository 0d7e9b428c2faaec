#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers real modal dialogs as they come up: each new modal widget gets the
// next step. No wait is left unbounded, so that a test that goes wrong fails
// at once, saying why, instead of hanging: a modal left over when the steps
// run out, and one still open a while after its step, is rejected, and the
// test fails.
class ModalScript : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void(QWidget *)>;

    ModalScript();
    // Fails the running test with what had to be rejected, unless it failed already.
    ~ModalScript() override;
    void add(Step step) { m_steps.append(std::move(step)); }
    bool finished() const { return m_steps.isEmpty(); }
    int unexpected() const { return m_unexpected; }
    // What had to be rejected, and why.
    const QStringList &problems() const { return m_problems; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();
    void markHandled(QWidget *modal);
    void reject(QWidget *modal, const QString &why);

    QList<Step> m_steps;
    QTimer m_timer;
    int m_idleTicks = 0; // with a modal that no step was left for
    int m_openTicks = 0; // with a modal still open after its step
    int m_unexpected = 0;
    QStringList m_problems;
};

// Helpers for the steps.
void clickButton(QWidget *messageBox, int standardButton);
