/*
 * Drives the program through real X input: the helpers at the top start xdotool as a separate
 * process, and the click, key and window helpers build on it. Dialogs runs beside them on a timer,
 * because a modal dialog blocks the code that opened it while its event loop still delivers
 * timeouts. A test therefore queues its steps before the action that brings a dialog up, and
 * poll() hands them out in that order.
 */
#include "support/realdesktop.h"

#include "app/nosettings.h"
#include "app/program.h"
#include "support/modalscript.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

void click(QWidget *widget, QPoint local)
{
    // xdotool moves the pointer in screen coordinates, not in the widget's own.
    const QPoint global = widget->mapToGlobal(local);
    xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

void click(QWidget *widget)
{
    click(widget, widget->rect().center());
}

void press(const QString &key)
{
    xdotool({"key", key});
}

void type(const QStringList &keys)
{
    QStringList arguments{"key", "--delay", "15"};
    for (const QString &key : keys) {
        // "3*Right" has its star at 1, so "3" gives the count and "Right" is added three times;
        // without a star, mid(0) takes the whole key once.
        const qsizetype star = key.indexOf(u'*');
        const int times = star < 0 ? 1 : key.left(star).toInt();
        for (int i = 0; i < times; ++i)
            arguments << key.mid(star + 1);
    }
    xdotool(arguments);
}

// Each look is let finish: on a busy machine starting xdotool alone can take
// longer than a window takes to come.
QString visibleWindow(const QString &title, QDeadlineTimer deadline)
{
    for (;;) {
        QProcess search;
        // The name is taken as a pattern, so the title is escaped and anchored to match as a
        // whole.
        search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name",
                                                 QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
        if (!search.waitForFinished(30000)) {
            search.kill();
            search.waitForFinished();
            qWarning("xdotool search did not end within 30 s");
            return {};
        }
        const QString window = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0);
        // The deadline is checked after a search, so even an expired one gets one look.
        if (!window.isEmpty() || deadline.hasExpired())
            return window;
        QTest::qWait(100);
    }
}

void pressIn(const QString &window, const QString &key)
{
    QProcess::execute(QStringLiteral("xdotool"), {"windowactivate", "--sync", window, "key", key});
}

void startPastTheWelcome(Program &program)
{
    program.start();
    frmCredits &credits = program.credits();
    QVERIFY(QTest::qWaitForWindowActive(&credits, 20000));
    QTRY_VERIFY_WITH_TIMEOUT(credits.Command1()->isEnabled(), 10000);
    click(credits.Command1());
    QTRY_VERIFY(program.mainWindow().isVisible());
}

void activate(QWidget &window)
{
    // Only a window the window manager has taken can be activated.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    xdotool({"windowactivate", "--sync", QString::number(window.winId())});
    QVERIFY(QTest::qWaitForWindowActive(&window, 20000));
}

void RealDesktopTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_dir.isValid());
    KeepNoSettings();
}

Dialogs::Dialogs()
{
    connect(&m_timer, &QTimer::timeout, this, &Dialogs::poll);
    m_timer.start(20);
}

void Dialogs::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A modal that is not active yet is left for a later tick, 20 ms on, since real keys would
    // still go elsewhere.
    if (!modal || !modal->isVisible() || modal == m_handled || !modal->isActiveWindow())
        return;
    // Noted before the step runs: a step that spins the event loop lets poll() in again, and the
    // same dialog must not use up a second step.
    m_handled = modal;
    QString what = modal->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        what += QStringLiteral(": ") + box->text();
    seen.append(what);
    if (m_steps.isEmpty()) {
        unexpected.append(what);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        return;
    }
    // The step leaves the list before it is called, so a dialog it opens gets the following one.
    m_steps.takeFirst()(modal);
}

Dialogs::Step chooseFile(const QString &fileName)
{
    return [fileName](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(fileName);
        // accept() is protected in QFileDialog, so it is called by name as a slot.
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

Dialogs::Step answer(QMessageBox::StandardButton button)
{
    return [button](QWidget *modal) { clickButton(modal, button); };
}

Dialogs::Step pressReturn()
{
    return [](QWidget *) { press("Return"); };
}
