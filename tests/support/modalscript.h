#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

// Answers real modal dialogs as they come up: each new modal widget gets the
// next step. A modal left over when the steps run out is rejected after a
// while, so a test that goes wrong fails instead of hanging.
class ModalScript : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void(QWidget *)>;

    ModalScript();
    void add(Step step) { m_steps.append(std::move(step)); }
    bool finished() const { return m_steps.isEmpty(); }
    int unexpected() const { return m_unexpected; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();
    void markHandled(QWidget *modal);

    QList<Step> m_steps;
    QTimer m_timer;
    int m_idleTicks = 0;
    int m_unexpected = 0;
};

// Helpers for the steps.
void clickButton(QWidget *messageBox, int standardButton);
