#include "app/program.h"
#include "support/fixtures.h"
#include "overview/frmoverview.h"
#include "palette/frmlist.h"
#include "support/realdesktop.h"
#include "support/scrollbarparts.h"
#include "view/frmlevel.h"
#include "view/tileview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

// The main window, the level window and the palette on a real desktop:
// where the keyboard focus goes after mouse actions, the Tab ring, the
// shortcuts, logging off; and the program as built, started as a user would.
// Run by realdesktop.sh.
class DesktopWindowsTest : public RealDesktopTest
{
    Q_OBJECT

private slots:
    void keysAfterMouseActionsRunNothing();
    void installedProgramRunsUntilItsMainWindowCloses();
};

namespace {

// Records where each key press of the run went.
class KeyLog : public QObject
{
public:
    KeyLog() { qApp->installEventFilter(this); }
    ~KeyLog() override { qApp->removeEventFilter(this); }

    QList<QPair<int, QObject *>> presses;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key press goes to the focus widget first, then up to its parents.
        if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget())
            presses.append({static_cast<QKeyEvent *>(event)->key(), watched});
        return false;
    }
};

// Whether process pid ignores signal, as /proc tells: "SigIgn:" is the mask
// of ignored signals in hexadecimal, signal n at bit n - 1.
bool ignoresSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

} // namespace

void DesktopWindowsTest::keysAfterMouseActionsRunNothing()
{
    const QString savestate = m_dir.filePath("level.gs0");
    const QByteArray original = Fixtures::savestateBytes();
    Fixtures::writeFile(savestate, original);
    Fixtures::writeTileset(m_dir.filePath("tiles"), "d");
    const QString description = Fixtures::writeDescription(m_dir.filePath("tiles"), "d.sts", "d\n");

    Program program(m_prompter, m_loader, {"mirvo"});
    QSignalSpy ended(&program, &Program::ended);
    Dialogs dialogs;
    KeyLog keys;
    startPastTheWelcome(program);
    if (QTest::currentTestFailed())
        return;
    frmMDI &mdi = program.mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mdi, 20000));

    // Restored, the area between the menu bar and the status line is where
    // and as large as the window manager was asked for.
    QVERIFY(mdi.windowState() & Qt::WindowMaximized);
    mdi.showNormal();
    QWidget *client = mdi.centralWidget();
    QTRY_COMPARE(QRect(client->mapToGlobal(QPoint(0, 0)), client->size()), QRect(44, 130, 684, 283));
    mdi.showMaximized();
    QTRY_VERIFY(client->width() > 684);
    QVERIFY(QTest::qWaitForWindowActive(&mdi, 20000));

    // "Open State" by Ctrl+O: the focus then rests on "Select Tiles", and
    // Space goes on to the tileset choice.
    dialogs.expect(chooseFile(savestate));
    dialogs.expect(pressReturn());
    press("ctrl+o");
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    QCOMPARE(dialogs.seen, (QStringList{"Select Genecyst Savestate...",
                                        "MIRVO: Savestate loaded successfully! Please select a tileset."}));
    QTRY_COMPARE(QApplication::focusWidget(), mdi.Command2());

    dialogs.expect(chooseFile(description));
    press("space");
    QTRY_VERIFY_WITH_TIMEOUT(mdi.levelWindow() && mdi.levelWindow()->isVisible() && dialogs.done(), 10000);
    QCOMPARE(dialogs.seen.last(), QStringLiteral("Choose Level Tileset..."));
    frmLevel &level = *mdi.levelWindow();
    frmList &palette = *mdi.paletteWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mdi, 20000));
    QTRY_COMPARE(QApplication::focusWidget(), level.picNull());

    const QByteArray layout(reinterpret_cast<const char *>(program.state().LevelLayout.data()), 4097);
    // Each mouse action starts with the focus put on "Save" deliberately, as
    // Tab would: the action must take it away again before the keys come.
    const auto focusSave = [&] {
        level.cmdWriteState()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), level.cmdWriteState());
    };
    const auto pressBothKeys = [&](QWidget *sink) {
        const qsizetype before = keys.presses.size();
        press("space");
        press("Return");
        QTRY_COMPARE(keys.presses.size(), before + 2);
        for (qsizetype i = before; i < keys.presses.size(); ++i)
            QCOMPARE(keys.presses[i].second, sink);
        QCOMPARE(QApplication::focusWidget(), sink);
    };

    // An arrow of the horizontal bar: a one-step scroll.
    focusSave();
    click(level.Horizontal(), ScrollBarPart(level.Horizontal(), QStyle::SC_ScrollBarAddLine).center());
    QTRY_COMPARE(level.Horizontal()->value(), 1);
    pressBothKeys(level.picNull());

    // The track of the vertical bar, below its thumb.
    const QRect track = ScrollBarPart(level.Vertical(), QStyle::SC_ScrollBarAddPage);
    focusSave();
    click(level.Vertical(), track.center());
    QTRY_COMPARE(level.Vertical()->value(), 1);
    pressBothKeys(level.picNull());

    // The palette: an entry makes tile 2 current, then an arrow of its bar.
    focusSave();
    click(palette.imgList(2));
    QTRY_COMPARE(program.state().CurrentTile, quint8(2));
    pressBothKeys(palette.picNull());
    focusSave();
    click(palette.vScroll(), ScrollBarPart(palette.vScroll(), QStyle::SC_ScrollBarAddLine).center());
    QTRY_COMPARE(palette.vScroll()->value(), 1);
    pressBothKeys(palette.picNull());

    // At view position (1, 1) cell 5 holds layout index 3 * 256 + 2 = 770 and
    // cell 0 index 2 * 256 + 1 = 513.
    const quint8 before770 = program.state().LevelLayout[770];
    const quint8 before513 = program.state().LevelLayout[513];
    QVERIFY(before770 != 2 && before513 != 2);
    focusSave();
    click(level.mapTile(5));
    QTRY_COMPARE(program.state().LevelLayout[770], quint8(2));
    pressBothKeys(level.picNull());
    focusSave();
    click(level.mapTile(0));
    QTRY_COMPARE(program.state().LevelLayout[513], quint8(2));
    pressBothKeys(level.picNull());

    QCOMPARE(level.cmdWriteState()->toolTip(), QStringLiteral("2 placements not saved"));

    // The shortcuts of the main window work with the focus on the hidden sink.
    QCOMPARE(QApplication::focusWidget(), level.picNull());
    press("ctrl+z");
    QTRY_COMPARE(program.state().LevelLayout[513], before513);
    press("ctrl+z");
    QTRY_COMPARE(program.state().LevelLayout[770], before770);
    QCOMPARE(level.cmdWriteState()->toolTip(), QString());
    press("ctrl+shift+z");
    QTRY_COMPARE(program.state().LevelLayout[770], quint8(2));
    press("ctrl+y");
    QTRY_COMPARE(program.state().LevelLayout[513], quint8(2));

    QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join(u'\n')));
    QByteArray expectedLayout = layout;
    expectedLayout[770] = char(2);
    expectedLayout[513] = char(2);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(program.state().LevelLayout.data()), 4097), expectedLayout);
    QCOMPARE(Fixtures::readFile(savestate), original);

    // The wheel over a cell moves the view a step down and back up.
    const QPoint overCell6 = level.mapTile(6)->mapToGlobal(level.mapTile(6)->rect().center());
    xdotool({"mousemove", "--sync", QString::number(overCell6.x()), QString::number(overCell6.y()), "click", "5"});
    QTRY_COMPARE(level.Vertical()->value(), 2);
    // Cell 6 at (1, 2): layout row 4, column 3.
    QTRY_VERIFY(mdi.hoverStatus()->text().endsWith(QStringLiteral("row 4, column 3, layout index 1027")));
    xdotool({"click", "4"});
    QTRY_COMPARE(level.Vertical()->value(), 1);
    QTRY_VERIFY(mdi.hoverStatus()->text().endsWith(QStringLiteral("row 3, column 3, layout index 771")));
    QCOMPARE(QApplication::focusWidget(), level.picNull());

    // One Tab ring: "Exit" (the only toolbar button still enabled), the
    // palette's sink, the level window's sink, "Save", "Change Tileset".
    QList<QWidget *> focused;
    const QMetaObject::Connection watchFocus =
        connect(qApp, &QApplication::focusChanged, this, [&focused](QWidget *, QWidget *now) { focused << now; });
    const QList<QWidget *> ring{mdi.Command3(), palette.picNull(), level.picNull(), level.cmdWriteState(),
                                level.cmdTiles()};
    const auto frameOf = [&](QWidget *widget) {
        return palette.isAncestorOf(widget) ? mdi.paletteFrame() : mdi.levelFrame();
    };
    for (int i = 1; i <= 5; ++i) {
        press("Tab");
        QTRY_COMPARE(QApplication::focusWidget(), ring[(2 + i) % 5]);
        if (i != 3) // entering a child window activates it
            QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), frameOf(ring[(2 + i) % 5]));
    }
    for (int i = 1; i <= 5; ++i) {
        press("shift+Tab");
        QTRY_COMPARE(QApplication::focusWidget(), ring[(2 - i + 5) % 5]);
    }
    disconnect(watchFocus);
    for (QWidget *widget : std::as_const(focused))
        QVERIFY2(!qobject_cast<QScrollBar *>(widget), qPrintable(widget->objectName()));

    // Tab to "Save", Space presses it.
    QByteArray expectedFile = original;
    expectedFile.replace(42104, 4097, expectedLayout);
    press("Tab");
    QTRY_COMPARE(QApplication::focusWidget(), level.cmdWriteState());
    dialogs.expect(pressReturn());
    press("space");
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    QCOMPARE(dialogs.seen.last(), QStringLiteral("MIRVO: Savestate written successfully."));
    QCOMPARE(Fixtures::readFile(savestate), expectedFile);

    // Another placement, cell 1 at (1, 1): index 514; Ctrl+S saves it.
    click(level.mapTile(1));
    QTRY_COMPARE(program.state().LevelLayout[514], quint8(2));
    QCOMPARE(mdi.unsavedStatus()->text(), QStringLiteral("1 placement not saved"));
    dialogs.expect(pressReturn());
    press("ctrl+s");
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    QCOMPARE(dialogs.seen.last(), QStringLiteral("MIRVO: Savestate written successfully."));
    expectedFile[42104 + 514] = char(2);
    QCOMPARE(Fixtures::readFile(savestate), expectedFile);
    QCOMPARE(mdi.unsavedStatus()->text(), QString());

    // Ctrl+Tab and Ctrl+Shift+Tab go to the other child window, its sink
    // taking the focus; also from the toolbar.
    QTRY_COMPARE(QApplication::focusWidget(), level.picNull());
    press("ctrl+Tab");
    QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), mdi.paletteFrame());
    QTRY_COMPARE(QApplication::focusWidget(), palette.picNull());
    press("ctrl+shift+Tab");
    QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), mdi.levelFrame());
    QTRY_COMPARE(QApplication::focusWidget(), level.picNull());
    press("shift+Tab");
    press("shift+Tab");
    QTRY_COMPARE(QApplication::focusWidget(), mdi.Command3());
    press("ctrl+Tab");
    QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), mdi.levelFrame());
    QTRY_COMPARE(QApplication::focusWidget(), level.picNull());
    // Back to the toolbar, through the palette's sink, which activates it.
    press("shift+Tab");
    press("shift+Tab");
    QTRY_COMPARE(QApplication::focusWidget(), mdi.Command3());
    QCOMPARE(mdi.mdiArea()->activeSubWindow(), mdi.paletteFrame());
    press("ctrl+shift+Tab");
    QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), mdi.levelFrame());
    QTRY_COMPARE(QApplication::focusWidget(), level.picNull());

    // The overview from the View menu, by the mouse; a click on byte (row 8,
    // column 64) brings the view to (63, 6).
    click(mdi.menuBar(), mdi.menuBar()->actionGeometry(mdi.viewMenu()->menuAction()).center());
    QTRY_VERIFY(mdi.viewMenu()->isVisible());
    // A click before the menu is on the screen would land on what lies below.
    QVERIFY(QTest::qWaitForWindowExposed(mdi.viewMenu()));
    click(mdi.viewMenu(), mdi.viewMenu()->actionGeometry(mdi.overviewAction()).center());
    QTRY_VERIFY(mdi.overviewWindow() && mdi.overviewWindow()->isVisible());
    QVERIFY(mdi.overviewAction()->isChecked());
    frmOverview &overview = *mdi.overviewWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&overview));
    focusSave();
    click(&overview, QPoint(64 * 8 + 4, 7 * 8 + 4));
    QTRY_COMPARE(level.Horizontal()->value(), 63);
    QCOMPARE(level.Vertical()->value(), 6);
    QTRY_COMPARE(overview.view(), (OverviewGeometry::ViewPosition{63, 6}));
    // Byte (8, 64) is layout index 8 * 256 + 64.
    QTRY_VERIFY(mdi.hoverStatus()->text().endsWith(QStringLiteral("row 8, column 64, layout index 2112")));
    // The click took the focus from "Save" to the overview's scrolling area,
    // where Space and Return do nothing.
    auto *overviewArea = qobject_cast<QScrollArea *>(overview.parentWidget()->parentWidget());
    QVERIFY(overviewArea);
    pressBothKeys(overviewArea);
    QCOMPARE(level.Horizontal()->value(), 63);
    QCOMPARE(level.Vertical()->value(), 6);
    QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join(u'\n')));
    // Ctrl+Tab reaches the overview like the other child windows.
    press("ctrl+shift+Tab");
    QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), mdi.levelFrame());
    QTRY_COMPARE(QApplication::focusWidget(), level.picNull());
    press("ctrl+Tab");
    QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), mdi.overviewFrame());
    // The overview is outside the Tab ring: Tab from there enters the ring at
    // its start, Shift+Tab at its end.
    QVERIFY(overview.parentWidget()->parentWidget()->isAncestorOf(QApplication::focusWidget())
            || QApplication::focusWidget() == overview.parentWidget()->parentWidget());
    press("Tab");
    QTRY_COMPARE(QApplication::focusWidget(), mdi.Command3());
    press("ctrl+Tab");
    QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), mdi.paletteFrame());
    press("ctrl+shift+Tab");
    QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), mdi.overviewFrame());
    press("shift+Tab");
    QTRY_COMPARE(QApplication::focusWidget(), level.cmdTiles());

    // "Change Tileset" by the mouse: the focus goes back to the sink, so Space
    // does not choose a tileset again. The view goes back to the origin.
    dialogs.expect(chooseFile(description));
    click(level.cmdTiles());
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    QCOMPARE(dialogs.seen.last(), QStringLiteral("Choose Level Tileset..."));
    QTRY_COMPARE(QApplication::focusWidget(), level.picNull());
    pressBothKeys(level.picNull());

    const QStringList bothQuestions{"Bah??: Are you sure you want to quit?",
                                    "Bah??: Are you really, really sure you want to quit?"};

    // "Exit", Yes by the keyboard, then No: the run goes on.
    dialogs.expect(pressReturn());
    dialogs.expect(answer(QMessageBox::No));
    click(mdi.Command3());
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    QCOMPARE(dialogs.seen.mid(dialogs.seen.size() - 2), bothQuestions);
    QCOMPARE(ended.count(), 0);

    // Logging off asks the same questions: No to the first cancels the logout.
    const qint64 managerPid = qEnvironmentVariableIntValue("MIRVO_TEST_SESSION_MANAGER_PID");
    QVERIFY(managerPid > 0);
    const QString sessionLog = qEnvironmentVariable("MIRVO_TEST_SESSION_LOG");
    const auto logOff = [&] { QCOMPARE(::kill(pid_t(managerPid), SIGUSR1), 0); };
    dialogs.expect(answer(QMessageBox::No));
    logOff();
    QTRY_VERIFY2_WITH_TIMEOUT(Fixtures::readFile(sessionLog).contains("interact-done cancel=1"),
                              Fixtures::readFile(sessionLog).constData(), 10000);
    QCOMPARE(dialogs.seen.last(), bothQuestions.first());
    QCOMPARE(ended.count(), 0);
    // The next logout only once this one is over on both sides.
    QTRY_VERIFY_WITH_TIMEOUT(Fixtures::readFile(sessionLog).contains("save-yourself-done"), 10000);

    // Yes to both lets the logout go on, and the run ends without saving.
    dialogs.expect(pressReturn());
    dialogs.expect(pressReturn());
    logOff();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    QCOMPARE(dialogs.seen.mid(dialogs.seen.size() - 2), bothQuestions);
    QTRY_VERIFY(Fixtures::readFile(sessionLog).contains("interact-done cancel=0"));
    QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join(u'\n')));
    QCOMPARE(Fixtures::readFile(savestate), expectedFile);

    // Neither the editor nor Qt's file dialog left a settings file behind.
    const QDir config(qEnvironmentVariable("XDG_CONFIG_HOME"));
    QVERIFY(config.exists());
    QCOMPARE(config.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// The program as built, started with one empty argument, which gives no
// notice: OK leads straight to the main window. The run ends, and the process
// with it, when the main window closes.
void DesktopWindowsTest::installedProgramRunsUntilItsMainWindowCloses()
{
    const QString program = qEnvironmentVariable("MIRVO_PROGRAM");
    QVERIFY(QFileInfo(program).isExecutable());
    QProcess mirvo;
    mirvo.setProcessChannelMode(QProcess::ForwardedChannels);
    // Whatever this test ignores, the program starts with the default.
    mirvo.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
    mirvo.start(program, {QString()});
    QVERIFY(mirvo.waitForStarted());
    const auto end = qScopeGuard([&] {
        if (mirvo.state() != QProcess::NotRunning) {
            mirvo.kill();
            mirvo.waitForFinished();
        }
    });

    const QString welcome = visibleWindow("Welcome to MIRVO", QDeadlineTimer(30000));
    QVERIFY2(!welcome.isEmpty(), "the welcome window did not come within 30 s");
    // OK is enabled 2000 ms after the window is shown, later on a busy machine.
    // It stands at (16, 256) in Frame1, which stands at (16, 8): its centre is (84, 280).
    QTest::qWait(2000);
    QString main;
    const QDeadlineTimer mainComes(30000);
    while (main.isEmpty() && !mainComes.hasExpired()) {
        QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "--window", welcome, "84", "280", "click", "1"});
        main = visibleWindow("MIRVO v1.0", QDeadlineTimer(500));
    }
    QVERIFY2(!main.isEmpty(), "the main window did not come within 30 s of clicking OK");
    QTest::qWait(500);
    QCOMPARE(mirvo.state(), QProcess::Running);
    // A file-size limit fails a save instead of ending the program.
    QVERIFY(ignoresSignal(mirvo.processId(), SIGXFSZ));

    // Closed by the window manager; Return answers Yes to both questions.
    pressIn(main, "alt+F4");
    const QDeadlineTimer ends(30000);
    while (mirvo.state() != QProcess::NotRunning && !ends.hasExpired()) {
        const QString question = visibleWindow("Bah??", QDeadlineTimer(0));
        if (!question.isEmpty())
            pressIn(question, "Return");
        mirvo.waitForFinished(300);
    }
    QVERIFY2(mirvo.state() == QProcess::NotRunning, "the program did not end within 30 s of Alt+F4");
    QCOMPARE(mirvo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(mirvo.exitCode(), 0);
}

QTEST_MAIN(DesktopWindowsTest)
#include "tst_desktopwindows.moc"
