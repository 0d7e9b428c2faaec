#pragma once

#include "app/qtprompter.h"
#include "tileset/tileloader.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

class Program;
class QWidget;

// Driving the whole program on a real X server with a window manager, by
// real mouse clicks and key presses (xdotool), so that window activation and
// the keyboard focus behave as on a user's desktop. The test programs that
// use it run under realdesktop.sh.

// xdotool with these arguments; the running test fails unless it succeeds.
void xdotool(const QStringList &arguments);
// A real click: the pointer moves there and the button goes down and up.
void click(QWidget *widget, QPoint local);
void click(QWidget *widget);
void press(const QString &key);
// Keys one after another, as typed; a count before a key repeats it:
// {"3*Right", "space"}.
void type(const QStringList &keys);

// The X window of a visible top-level window with exactly that title, looked
// for until deadline; an empty string where none came.
QString visibleWindow(const QString &title, QDeadlineTimer deadline);
// A key pressed in that window, made the active one first.
void pressIn(const QString &window, const QString &key);

// The program started as a user starts it, and from the welcome window, by a
// real click on OK once it is enabled, to the main window shown; the running
// test fails where one does not come.
void startPastTheWelcome(Program &program);
// window made the active one by the window manager, as a user's click on it
// would; the running test fails where it does not become active. A second
// program window of a run gets no focus of its own.
void activate(QWidget &window);

// What every real-desktop test program starts with: the X platform, a
// temporary folder, no settings kept; the prompter and loader a program of
// the run is made with.
class RealDesktopTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

protected:
    QTemporaryDir m_dir;
    QtPrompter m_prompter;
    GifTileLoader m_loader;
};

// Answers the modal dialogs as they come up, each with the next step, once
// the window manager has made it the active window. A modal that no step
// expects is recorded and rejected.
class Dialogs : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    Dialogs();

    void expect(Step step) { m_steps.append(std::move(step)); }
    bool done() const { return m_steps.isEmpty(); }
    QStringList seen;       // window titles (and texts) of every modal, in order
    QStringList unexpected; // the same, for modals no step expected

private:
    void poll();

    QList<Step> m_steps;
    QPointer<QWidget> m_handled;
    QTimer m_timer;
};

// Steps for Dialogs.
Dialogs::Step chooseFile(const QString &fileName);
Dialogs::Step answer(QMessageBox::StandardButton button);
// Real keys: the message box has the keyboard focus on its default button.
Dialogs::Step pressReturn();
