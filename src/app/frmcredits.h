#pragma once

#include <QWidget>

class QPushButton;
class QTimer;

// The welcome window. Its OK button becomes usable at the first tick of its
// timer, two seconds after the window is created.
class frmCredits : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TimerInterval = 2000;

    explicit frmCredits(QWidget *parent = nullptr);

    QPushButton *Command1() const { return m_command1; }
    QTimer *Timer1() const { return m_timer1; }

signals:
    // OK was pressed and the window hidden: start-up may run.
    void startUpRequested();
    // The window system closed the welcome window before OK was pressed.
    void closedBeforeStart();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Command1_Click();
    void Timer1_Timer();

    QPushButton *m_command1 = nullptr;
    QTimer *m_timer1 = nullptr;
};
