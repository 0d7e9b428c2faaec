/*
 * Drives the editor's windows with simulated clicks, keys, wheel turns and file choices, and
 * checks what the user sees and which bytes reach the savestate. Qt Test runs init() before and
 * cleanup() after each test function or data row, so each starts with a new session and main
 * window. The tests put file names and Yes/No answers into the prompter beforehand, act, and then
 * read its shown list, which keeps messages, questions and file dialogs in order. Layout index i
 * lies at byte 42104 + i of the savestate, with 256 indexes to a layout row. Tests of the whole
 * run build their own Program instead, which joins the welcome window to the main window.
 */
#include "app/frmcredits.h"
#include "app/frmmdi.h"
#include "app/nosettings.h"
#include "app/program.h"
#include "app/qtprompter.h"
#include "app/startup.h"
#include "app/usagewindow.h"
#include "editor/editorsession.h"
#include "palette/frmlist.h"
#include "savestate/savestate.h"
#include "support/countingloader.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "support/openlevel.h"
#include "support/modalscript.h"
#include "support/scriptedprompter.h"
#include "support/scrollbarparts.h"
#include "support/wheel.h"
#include "view/frmlevel.h"
#include "view/tileview.h"
#include "view/viewgeometry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Shown = ScriptedPrompter::Shown;

// Records whether the watched window was on screen at each message.
class WatchingPrompter : public ScriptedPrompter
{
public:
    // Visibility is noted before the message is passed on, one entry for each information message,
    // so a list of exactly {false} proves both that there was a single message and that the window
    // was hidden then. With nothing watched the entry is false.
    void inform(QWidget *parent, const QString &title, const QString &text) override
    {
        watchedVisibleAtMessage.append(watched && watched->isVisible());
        ScriptedPrompter::inform(parent, title, text);
    }
    // Not owned: the window has to exist whenever inform() runs, or the pointer has to be null. It
    // is set after construction because the windows are themselves built with the prompter.
    QWidget *watched = nullptr;
    QList<bool> watchedVisibleAtMessage;
};

// Runs onShow each time the watched widget is about to appear on the screen.
class ShowWatcher : public QObject
{
public:
    // The watcher works as an event filter, so it needs no change to the watched class. Qt drops
    // the filter by itself when the watcher is destroyed, which lets the tests keep it as a local
    // variable.
    ShowWatcher(QWidget *watched, std::function<void()> onShow) : m_onShow(std::move(onShow))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends the Show event before it puts the window on the screen, and a filter sees it
        // before the widget does. What onShow reads is therefore the state the user would first
        // see.
        if (event->type() == QEvent::Show)
            m_onShow();
        // The base class returns false, which lets the event go on to the widget. Returning true
        // would swallow it and change the behaviour under test.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onShow;
};

// Each private slot is a test, except initTestCase(), init(), cleanup() and the slots ending in
// _data, which fill the table of rows for the test of the same name. A test reads its row with
// QFETCH, whose variable names must match the column names in the table.
class FrmMdiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void welcomeWindow();
    void welcomeWindowLabels_data();
    void welcomeWindowLabels();
    void okBecomesUsableAfterTwoSeconds();
    void okHidesTheWelcomeAndAsksForStartUp();
    void startUp_data();
    void startUp();
    void startUpFollowsTheHiddenWelcome();

    void mainWindowLayout();
    void clientAreaBetweenMenuBarAndStatusLine();
    void menus();
    void menuCommandsThroughARun();
    void saveAndExit_data();
    void saveAndExit();
    void statusLine();
    void statusLineGivesWhyAPictureIsUnreadable();
    void usageAndAbout();
    void usageWindowPlace_data();
    void usageWindowPlace();
    void usageAndAboutCloseWithKeys_data();
    void usageAndAboutCloseWithKeys();
    void childWindowsReachableInASmallMainWindow();
    void openStateCancelled();
    void openStateLoads();
    void openStateFailure_data();
    void openStateFailure();

    void quitting_data();
    void quitting();
    void runEndsWhenTheMainWindowCloses();
    void runEndsWhenTheWelcomeIsClosedBeforeOk();

private:
    // "Open State" and "Select Tiles" through the menu, on a savestate and a
    // tileset of prefix "t" in the temporary folder.
    void openAndChooseTiles();

    // One folder for the whole run, so files written by one test or row are still there for the
    // next. A test that puts something else in the place of level.gs0 has to clear it away again.
    QTemporaryDir m_dir;
    std::unique_ptr<EditorSession> m_session;
    // Points into m_session and is not owned. init() sets it anew with each session, so no test
    // may keep it past its own end.
    EditorState *m_state = nullptr;
    // Handed to each session and to each Program. Names put into its failing set make the reading
    // of those pictures fail although the files exist.
    CountingLoader m_loader;
    WatchingPrompter m_prompter;
    // Built on the session and the prompter, so it is declared after them: members are destroyed
    // in reverse order, and the window goes first.
    std::unique_ptr<frmMDI> m_mdi;
};

void FrmMdiTest::initTestCase()
{
    // As the program does: the file dialogs keep nothing.
    KeepNoSettings();
}

// The order matters: the session comes first, as the window is built on it, and the prompter is
// replaced before the window is given it. The new prompter has an empty record and no answers left
// from the test before; its watched pointer is null until the window exists.
void FrmMdiTest::init()
{
    m_session = std::make_unique<EditorSession>(m_loader);
    m_state = &m_session->state();
    m_prompter = WatchingPrompter();
    m_mdi = std::make_unique<frmMDI>(*m_session, m_prompter);
    m_prompter.watched = m_mdi.get();
}

// The window goes while its session and prompter still exist. Without this, init() would replace
// the session under a living window.
void FrmMdiTest::cleanup()
{
    m_mdi.reset();
}

void FrmMdiTest::welcomeWindow()
{
    frmCredits credits;
    QCOMPARE(credits.windowTitle(), QStringLiteral("Welcome to MIRVO"));
    QCOMPARE(credits.geometry(), QRect(262, 126, 327, 325));
    // Equal smallest and largest sizes mean the user cannot resize the window.
    QCOMPARE(credits.minimumSize(), credits.maximumSize());
    const Qt::WindowFlags flags = credits.windowFlags();
    // The window types share bits, Qt::Tool containing those of Qt::Dialog and Qt::Popup, so the
    // type is cut out with the mask and compared as a whole. Testing flags & Qt::Tool alone would
    // also accept other types.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    // With CustomizeWindowHint Qt gives the title bar just the parts that are asked for, so the
    // check below for missing close, menu and size buttons has an effect.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(credits.Command1()->text(), QStringLiteral("OK"));
    QCOMPARE(credits.Command1()->geometry(), QRect(16, 256, 105, 33));
    QVERIFY(!credits.Command1()->isEnabled());
    QCOMPARE(credits.Timer1()->interval(), 2000);
    // The timer already runs on construction, before the window is shown.
    QVERIFY(credits.Timer1()->isActive());

    // Line1 runs from (24, 120) to (288, 120) in Frame1, between the two groups of labels.
    auto *line = credits.findChild<QFrame *>("Line1");
    QVERIFY(line);
    // Both ends are inside and their outer neighbours are not, so the line is exactly 288 - 24 + 1
    // = 265 pixels wide. The height check below leaves room for a line one or two pixels thick.
    QVERIFY(line->geometry().contains(24, 120) && line->geometry().contains(288, 120));
    QVERIFY(!line->geometry().contains(23, 120) && !line->geometry().contains(289, 120));
    QVERIFY(line->height() <= 2);
}

// The row names serve the test's output; the labels themselves are looked up by their text. Label3
// breaks its text by hand, which is why it is 33 high where the others are 17.
void FrmMdiTest::welcomeWindowLabels_data()
{
    // Positions in Frame1; headings and credits bold, the credits navy.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("navy");
    QTest::newRow("Label1") << "Programmed by" << QRect(16, 24, 193, 17) << true << false;
    QTest::newRow("Label4") << "The MIRVO team" << QRect(80, 48, 153, 17) << true << true;
    QTest::newRow("Label6") << "Issues and patches:" << QRect(136, 72, 145, 17) << false << false;
    QTest::newRow("Label7") << "mirvo.example.org" << QRect(136, 88, 153, 17) << false << false;
    QTest::newRow("Label2") << "Technical information comes from" << QRect(24, 136, 265, 17) << true << false;
    QTest::newRow("Label3") << "Public notes on the\nsavestate format" << QRect(88, 160, 177, 33) << true << true;
    QTest::newRow("Label5") << "Work RAM: 0x2478" << QRect(136, 200, 145, 17) << false << false;
    QTest::newRow("Label8") << "Layout: RAM 0x8000" << QRect(136, 216, 145, 17) << false << false;
}

void FrmMdiTest::welcomeWindowLabels()
{
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    QFETCH(bool, bold);
    QFETCH(bool, navy);
    frmCredits credits;
    auto *frame = credits.findChild<QFrame *>("Frame1");
    QVERIFY(frame);
    QCOMPARE(frame->geometry(), QRect(16, 8, 297, 305));
    // Found by its full text, so a wording that differs from the row shows up as a missing label.
    // Should two labels bear the same text, the last one found is taken.
    QLabel *label = nullptr;
    for (QLabel *each : frame->findChildren<QLabel *>())
        if (each->text() == text)
            label = each;
    QVERIFY(label);
    QCOMPARE(label->geometry(), geometry);
    QCOMPARE(label->font().bold(), bold);
    if (bold)
        QCOMPARE(label->font().pointSizeF(), 9.75);
    // Compares two truth values: a navy row demands this very colour, and any other row demands
    // some colour that is not navy.
    QCOMPARE(label->palette().color(QPalette::WindowText) == QColor(0, 0, 128), navy);
}

void FrmMdiTest::okBecomesUsableAfterTwoSeconds()
{
    // The clock starts before the window is built, since the timer starts in the construction. The
    // time measured can then be no shorter than the timer's own run.
    QElapsedTimer clock;
    clock.start();
    frmCredits credits;
    credits.show();
    // The click comes at once, well inside the two seconds. A disabled button takes no click, so
    // no signal may be counted.
    QSignalSpy started(&credits, &frmCredits::startUpRequested);
    QTest::mouseClick(credits.Command1(), Qt::LeftButton); // too early: the button is disabled
    QCOMPARE(started.count(), 0);

    // The limit of ten seconds only keeps a slow machine from failing the test; the wait ends as
    // soon as the button is enabled.
    QTRY_VERIFY_WITH_TIMEOUT(credits.Command1()->isEnabled(), 10000);
    // Qt's default coarse timers may fire up to 5 percent early: 2000 ms less 100 ms gives 1900.
    QVERIFY(clock.elapsed() >= 1900);
    QVERIFY(credits.Timer1()->isActive()); // never stopped
}

void FrmMdiTest::okHidesTheWelcomeAndAsksForStartUp()
{
    frmCredits credits;
    credits.show();
    QList<bool> visibleAtStartUp;
    // Records the window's state at the moment of the signal. Looking after the click could not
    // tell whether the window was hidden before or after the start-up was asked for.
    connect(&credits, &frmCredits::startUpRequested, this, [&] { visibleAtStartUp.append(credits.isVisible()); });
    // Enabled by hand to spare the two seconds of waiting; the timer has its own test.
    credits.Command1()->setEnabled(true);
    QTest::mouseClick(credits.Command1(), Qt::LeftButton);
    // One entry also proves that the signal came once.
    QCOMPARE(visibleAtStartUp, QList<bool>{false}); // hidden before start-up runs
    QVERIFY(credits.isHidden());
}

// The first argument is the program's own name and does not count. The last two rows fit arguments
// joined by blanks: one empty argument gives an empty text and no notice, while two give a single
// blank, which is enough for it.
void FrmMdiTest::startUp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("notice");
    QTest::newRow("no arguments") << QStringList{"mirvo"} << false;
    QTest::newRow("a file name") << QStringList{"mirvo", "level.gs0"} << true;
    QTest::newRow("two switches") << QStringList{"mirvo", "-x", "/y"} << true;
    QTest::newRow("one empty argument") << QStringList{"mirvo", ""} << false;
    QTest::newRow("two empty arguments: a blank") << QStringList{"mirvo", "", ""} << true;
}

void FrmMdiTest::startUp()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, notice);
    QStringList captionsAtShow;
    // Set up before StartUp() runs, because the show event happens inside it. The caption is read
    // at that moment, so a caption set only after the window appears would be recorded as the
    // earlier one.
    ShowWatcher watcher(m_mdi.get(), [&] { captionsAtShow.append(m_mdi->windowTitle()); });
    StartUp(*m_state, *m_mdi, m_prompter, arguments, BuildVersion());

    if (notice) {
        QCOMPARE(m_prompter.shown.size(), 1);
        QCOMPARE(m_prompter.shown[0].kind, Shown::Information);
        QCOMPARE(m_prompter.shown[0].title, QStringLiteral("MIRVO"));
        QCOMPARE(m_prompter.shown[0].text, QStringLiteral("MIRVO v1.0.0 does not handle command line switches, etc."));
        // The notice comes before the main window is on the screen.
        QCOMPARE(m_prompter.watchedVisibleAtMessage, QList<bool>{false});
    } else {
        QVERIFY(m_prompter.shown.isEmpty());
    }
    // The constants the view counts with: 256 layout indexes to a row, and a window of 4 by 3
    // cells onto the layout. Cell 5 is thus in the view's second row and second column.
    QCOMPARE(m_state->RowStride, qint16(256));
    QCOMPARE(m_state->ViewCols, qint16(4));
    QCOMPARE(m_state->ViewRows, qint16(3));
    QCOMPARE(m_mdi->windowTitle(), QStringLiteral("MIRVO v1.0"));
    QVERIFY(m_mdi->isVisible());
    QVERIFY(m_mdi->windowState() & Qt::WindowMaximized);
    QCOMPARE(captionsAtShow, QStringList{"MIRVO v1.0"}); // shown already bearing its caption
}

void FrmMdiTest::startUpFollowsTheHiddenWelcome()
{
    // Declared before the program, which uses it until its own end. The window to watch is inside
    // the program, so it can be named only afterwards.
    WatchingPrompter prompter;
    Program program(prompter, m_loader, {"mirvo", "level.gs0"});
    prompter.watched = &program.credits();
    QList<bool> welcomeVisibleAtShow;
    // Records whether the welcome window is still visible just as the main window appears.
    // Together with the prompter's record it fixes the order: welcome hidden, then the notice,
    // then the main window.
    ShowWatcher watcher(&program.mainWindow(), [&] { welcomeVisibleAtShow.append(program.credits().isVisible()); });
    program.start();
    QVERIFY(program.credits().isVisible());
    program.credits().Command1()->setEnabled(true);
    QTest::mouseClick(program.credits().Command1(), Qt::LeftButton);

    QCOMPARE(prompter.texts(Shown::Information),
             QStringList{QStringLiteral("MIRVO v1.0.0 does not handle command line switches, etc.")});
    QCOMPARE(prompter.watchedVisibleAtMessage, QList<bool>{false}); // the welcome window was gone
    QCOMPARE(welcomeVisibleAtShow, QList<bool>{false});
    QVERIFY(program.mainWindow().isVisible());
}

void FrmMdiTest::mainWindowLayout()
{
    frmMDI &w = *m_mdi;
    QCOMPARE(w.topBar()->height(), 37);
    QCOMPARE(w.topBar()->geometry().topLeft(), QPoint(0, 0));
    struct Button { QPushButton *button; const char *caption; int left; bool enabled; };
    // The captions sit in a row with gaps of 3 pixels: 4 + 89 + 3 = 96 and 96 + 89 + 3 = 188. A
    // margin of 4 above and below the height of 29 gives the bar its 37 pixels.
    for (const Button &b : {Button{w.Command1(), "Open State", 4, true}, Button{w.Command2(), "Select Tiles", 96, false},
                            Button{w.Command3(), "Exit", 188, true}}) {
        QCOMPARE(b.button->text(), QString::fromLatin1(b.caption));
        QCOMPARE(b.button->geometry(), QRect(b.left, 4, 89, 29));
        QCOMPARE(b.button->isEnabled(), b.enabled);
    }
    QCOMPARE(w.Command1()->nextInFocusChain(), w.Command2());
    QCOMPARE(w.mdiArea()->background().color(), QColor(165, 165, 165));
    const QList<QSize> iconSizes = w.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(16, 16)));
    QVERIFY(iconSizes.contains(QSize(32, 32)));
    // The two child windows do not exist yet, so code that runs before a tileset is chosen has to
    // expect null from both.
    QVERIFY(w.paletteWindow() == nullptr && w.levelWindow() == nullptr);
}

void FrmMdiTest::clientAreaBetweenMenuBarAndStatusLine()
{
    frmMDI &w = *m_mdi;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget *client = w.centralWidget();
    // The position is taken in screen coordinates, because the central widget's own geometry is
    // relative to the main window and would not show where the client area lies on the screen.
    QCOMPARE(QRect(client->mapToGlobal(QPoint(0, 0)), client->size()), QRect(44, 130, 684, 283));
    QCOMPARE(w.topBar()->geometry(), QRect(0, 0, 684, 37));
    QVERIFY(w.menuBar()->isVisible() && w.statusBar()->isVisible());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the neighbour
    // below starts at bottom() + 1. The menu bar, client area and status line touch without a gap
    // or an overlap.
    QCOMPARE(w.menuBar()->geometry().bottom() + 1, client->geometry().top());
    QCOMPARE(w.statusBar()->geometry().top(), client->geometry().bottom() + 1);
    // A native menu bar would be drawn outside the window on some platforms, and the checks of its
    // place above would mean nothing.
    QVERIFY(!w.menuBar()->isNativeMenuBar());
}

namespace {

// Gives the captions as the user reads them: the & that marks a menu's access key is removed, and
// separators are left out, so adding one does not upset the lists.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions) {
        if (!action->isSeparator())
            texts << QString(action->text()).remove(u'&');
    }
    return texts;
}

} // namespace

void FrmMdiTest::menus()
{
    frmMDI &w = *m_mdi;
    const QList<QAction *> bar = w.menuBar()->actions();
    QCOMPARE(actionTexts(bar), (QStringList{"File", "Edit", "View", "Help"}));
    QCOMPARE(actionTexts(bar[0]->menu()->actions()),
             (QStringList{"Open State", "Select Tiles", "Change Tileset", "Save", "Save and Exit", "Play", "Exit"}));
    // Compared by pointer, unlike the File and Help menus: the menu must hold the very actions
    // that the accessors return, in this order and with nothing between them.
    QCOMPARE(bar[1]->menu()->actions(), (QList<QAction *>{w.undoAction(), w.redoAction()}));
    QCOMPARE(bar[2]->menu()->actions(), (QList<QAction *>{w.overviewAction(), w.tilesAction()}));
    QCOMPARE(actionTexts(bar[3]->menu()->actions()), (QStringList{"Usage", "About MIRVO"}));
    QCOMPARE(bar[3]->menu(), w.helpMenu());

    using Keys = QList<QKeySequence>;
    // Undo and Redo also have the platform's own keys.
    QCOMPARE(w.openStateAction()->shortcuts(), Keys{QKeySequence("Ctrl+O")});
    QCOMPARE(w.saveAction()->shortcuts(), Keys{QKeySequence("Ctrl+S")});
    QCOMPARE(w.exitAction()->shortcuts(), Keys{QKeySequence("Ctrl+Q")});
    QCOMPARE(w.usageAction()->shortcuts(), Keys{QKeySequence("F1")});
    QCOMPARE(w.playAction()->shortcuts(), Keys{QKeySequence("F5")});
    // Qt shows the first shortcut of an action in the menu, so Ctrl+Z has to lead the list. For
    // Redo it is enough that both keys are in it, at any place, as the platform's own keys differ.
    QCOMPARE(w.undoAction()->shortcuts().first(), QKeySequence("Ctrl+Z"));
    QVERIFY(w.redoAction()->shortcuts().contains(QKeySequence("Ctrl+Shift+Z")));
    QVERIFY(w.redoAction()->shortcuts().contains(QKeySequence("Ctrl+Y")));
    for (QAction *action : {w.selectTilesAction(), w.changeTilesetAction(), w.saveAndExitAction(), w.aboutAction(),
                            w.overviewAction(), w.tilesAction()})
        QVERIFY(action->shortcuts().isEmpty());
}

// The leading :: picks the shared function; without it the name would mean this member, which
// takes no arguments. Callers read the prompter's list from index 0 afterwards, so the shared
// function must leave no entries of its own there.
void FrmMdiTest::openAndChooseTiles()
{
    ::openAndChooseTiles(*m_mdi, m_prompter, *m_state, m_dir.filePath("level.gs0"), m_dir.path());
}

void FrmMdiTest::menuCommandsThroughARun()
{
    // Follows a session from the empty window to the exit and compares the enabled state of all
    // eight commands after each step, so a command that changes at the wrong step is caught even
    // if it ends up right.
    frmMDI &w = *m_mdi;
    // Enabled: Open State, Select Tiles, Change Tileset, Save, Save and Exit, Exit, Undo, Redo.
    const auto enabled = [&w] {
        QList<bool> states;
        for (QAction *action : {w.openStateAction(), w.selectTilesAction(), w.changeTilesetAction(), w.saveAction(),
                                w.saveAndExitAction(), w.exitAction(), w.undoAction(), w.redoAction()})
            states << action->isEnabled();
        return states;
    };
    using States = QList<bool>;
    // StartUp() does not run in this test, so the state is given its layout constants here, before
    // anything is loaded or shown.
    ViewGeometry::SetLayoutConstants(*m_state);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(enabled(), (States{true, false, false, false, false, true, false, false}));
    QVERIFY(w.usageAction()->isEnabled() && w.aboutAction()->isEnabled());

    // Open State, cancelled: nothing changes.
    m_prompter.files = {QString()};
    // An empty file name stands for a cancelled dialog. The dialog itself is the single entry in
    // the list: cancelling brings no message.
    w.openStateAction()->trigger();
    QCOMPARE(m_prompter.shown.size(), 1);
    QCOMPARE(m_prompter.shown[0].title, QStringLiteral("Select Genecyst Savestate..."));
    QCOMPARE(enabled(), (States{true, false, false, false, false, true, false, false}));

    Fixtures::writeFile(m_dir.filePath("level.gs0"), Fixtures::savestateBytes());
    m_prompter.files = {m_dir.filePath("level.gs0")};
    w.openStateAction()->trigger();
    QCOMPARE(m_prompter.shown.last().text, QStringLiteral("Savestate loaded successfully! Please select a tileset."));
    // Loading swaps the two commands: Open State goes off and Select Tiles comes on. The buttons
    // in the top bar must follow the menu.
    QCOMPARE(enabled(), (States{false, true, false, false, false, true, false, false}));
    QVERIFY(!w.Command1()->isEnabled() && w.Command2()->isEnabled());

    // A failed read leaves Select Tiles enabled.
    Fixtures::writeFile(m_dir.filePath("empty.sts"), QByteArray());
    m_prompter.files = {m_dir.filePath("empty.sts")};
    // The description file is empty, so reading it ends in a warning. The commands stay as they
    // were and the user can choose again.
    w.selectTilesAction()->trigger();
    QCOMPARE(m_prompter.shown.last().kind, Shown::Warning);
    QCOMPARE(enabled(), (States{false, true, false, false, false, true, false, false}));

    Fixtures::writeTileset(m_dir.path(), "t");
    m_prompter.files = {Fixtures::writeDescription(m_dir.path(), "t.sts", "t\n")};
    w.selectTilesAction()->trigger();
    frmLevel &level = *w.levelWindow();
    QVERIFY(level.isVisible());
    // With a tileset loaded, Select Tiles gives way to Change Tileset, and Save comes on even
    // though nothing has been placed. Save and Exit waits for a placement.
    QCOMPARE(enabled(), (States{false, false, true, true, false, true, false, false}));
    QVERIFY(!w.Command1()->isEnabled() && !w.Command2()->isEnabled());

    // A placement: Save and Exit and Undo become available; Undo takes them back.
    QTest::mouseClick(level.mapTile(0), Qt::LeftButton);
    QCOMPARE(enabled(), (States{false, false, true, true, true, true, true, false}));
    w.undoAction()->trigger();
    QCOMPARE(enabled(), (States{false, false, true, true, false, true, false, true}));
    // Puts the placement back, so that the save further down has something to write.
    w.redoAction()->trigger();

    // Change Tileset runs the tileset choice, cancelled here.
    m_prompter.files = {QString()};
    // Counts from here, since the list already holds the entries of the earlier steps.
    const qsizetype before = m_prompter.shown.size();
    w.changeTilesetAction()->trigger();
    QCOMPARE(m_prompter.shown.size(), before + 1);
    QCOMPARE(m_prompter.shown.last().kind, Shown::FileDialog);
    QCOMPARE(m_prompter.shown.last().title, QStringLiteral("Choose Level Tileset..."));

    // Save runs "Save": it writes and says so; nothing is left unsaved.
    w.saveAction()->trigger();
    QCOMPARE(m_prompter.shown.last().text, QStringLiteral("Savestate written successfully."));
    // Cell 0 shows index 256 at the origin, the first column of layout row 1, so its byte in the
    // file is 42104 + 256 = 42360. The tile placed is 0, the current tile at the start.
    QCOMPARE(Fixtures::readFile(m_dir.filePath("level.gs0")).at(42104 + 256), char(0));
    // Saving turns Save and Exit off but leaves Undo on: the history of placements outlives a
    // save.
    QCOMPARE(enabled(), (States{false, false, true, true, false, true, true, false}));

    // Exit asks its two questions.
    m_prompter.answers = {true, false};
    w.exitAction()->trigger();
    QCOMPARE(m_prompter.texts(Shown::Question), (QStringList{"Are you sure you want to quit?",
                                                             "Are you really, really sure you want to quit?"}));
}

// The answers hold just as many entries as there are questions: after a No to the first, the
// second is not asked. In the row "not written" they stay unused, as a failed write must not lead
// to the questions at all.
void FrmMdiTest::saveAndExit_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("ends");
    QTest::newRow("written, Yes Yes") << true << QList<bool>{true, true} << true;
    QTest::newRow("written, Yes No") << true << QList<bool>{true, false} << false;
    QTest::newRow("written, No") << true << QList<bool>{false} << false;
    QTest::newRow("not written") << false << QList<bool>{true, true} << false;
}

void FrmMdiTest::saveAndExit()
{
    QFETCH(bool, writable);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, ends);
    openAndChooseTiles();
    frmLevel &level = *m_mdi->levelWindow();
    QTest::mouseClick(level.mapTile(0), Qt::LeftButton); // tile 0 at index 256
    QVERIFY(m_mdi->saveAndExitAction()->isEnabled());
    const QString savestate = m_dir.filePath("level.gs0");
    // A folder with the savestate's name makes the write fail for every user; taking away the
    // write permission would not stop an administrator. It is done after the loading, which needs
    // the real file.
    if (!writable) {
        QVERIFY(QFile::remove(savestate));
        QVERIFY(QDir(m_dir.path()).mkdir("level.gs0"));
    }
    QSignalSpy ending(m_mdi.get(), &frmMDI::programEnding);
    m_prompter.answers = answers;
    m_mdi->saveAndExitAction()->trigger();

    QCOMPARE(ending.count(), ends ? 1 : 0);
    if (!writable) {
        // The warning is the only entry: no question about quitting follows when the savestate
        // could not be written.
        QCOMPARE(m_prompter.shown.size(), 1);
        QCOMPARE(m_prompter.shown[0].kind, Shown::Warning);
        QCOMPARE(m_prompter.shown[0].text, QStringLiteral("Could not write %1: Is a directory.").arg(QDir::toNativeSeparators(savestate)));
        QVERIFY(m_mdi->isVisible());
        QVERIFY(m_mdi->saveAndExitAction()->isEnabled()); // the placement is still not saved
        // The folder outlives this row, so the name is freed for the next writing of level.gs0.
        QVERIFY(QDir(m_dir.path()).rmdir("level.gs0"));
        return;
    }
    QCOMPARE(m_prompter.shown[0].kind, Shown::Information);
    QCOMPARE(m_prompter.shown[0].text, QStringLiteral("Savestate written successfully."));
    // The whole file is compared with the fixture changed in one byte, 42104 + 256 = 42360, so a
    // stray write anywhere else also fails the test.
    QByteArray expected = Fixtures::savestateBytes();
    expected[42104 + 256] = char(0);
    QCOMPARE(Fixtures::readFile(savestate), expected);
    const QStringList asked{QStringLiteral("Are you sure you want to quit?"),
                            QStringLiteral("Are you really, really sure you want to quit?")};
    // The first answers.size() questions: {false} expects one, {true, false} and {true, true}
    // expect both.
    QCOMPARE(m_prompter.texts(Shown::Question), asked.mid(0, answers.size()));
    // Entry 0 is the message about the writing; the questions follow it.
    for (qsizetype i = 1; i < m_prompter.shown.size(); ++i)
        QCOMPARE(m_prompter.shown[i].title, QStringLiteral("Bah??"));
    // Holds also when the user answered No: the savestate was written, so nothing is left unsaved.
    QVERIFY(!m_mdi->saveAndExitAction()->isEnabled());
    if (ends)
        return;

    // The run goes on; a later Save is a Save alone, which asks nothing and
    // leaves nothing of the finished Save and Exit to run.
    QTest::mouseClick(level.mapTile(1), Qt::LeftButton); // index 257
    m_prompter.shown.clear();
    // Both questions would be answered with Yes. Were anything of the earlier Save and Exit still
    // waiting, the run would end here and the checks below would see it.
    m_prompter.answers = {true, true};
    m_mdi->saveAction()->trigger();
    QCOMPARE(m_prompter.texts(Shown::Question), QStringList());
    QCOMPARE(m_prompter.texts(Shown::Information), QStringList{QStringLiteral("Savestate written successfully.")});
    QCOMPARE(ending.count(), 0);
    QVERIFY(m_mdi->isVisible());
    // Added to the first change, which the file must still hold: bytes 42360 and 42361 are both 0
    // now.
    expected[42104 + 257] = char(0);
    QCOMPARE(Fixtures::readFile(savestate), expected);
}

void FrmMdiTest::statusLine()
{
    openAndChooseTiles();
    frmMDI &w = *m_mdi;
    frmLevel &level = *w.levelWindow();
    frmList &palette = *w.paletteWindow();
    const QByteArray bytes = Fixtures::savestateBytes();
    // The cast matters because char may be signed: a byte such as 0xA5 would become a negative
    // number and give a wrong tile and picture name.
    const auto tileAt = [&bytes](int index) { return quint8(bytes[42104 + index]); };
    const auto hex = [](quint8 tile) { return QString::number(tile, 16).toUpper(); };
    QCOMPARE(w.hoverStatus()->text(), QString());
    QCOMPARE(w.currentTileStatus()->text(), QStringLiteral("Current tile: 0"));
    QCOMPARE(w.unsavedStatus()->text(), QString());

    // Over cell 5 at the origin: layout row 2, column 1, index 513.
    QTest::mouseMove(level.mapTile(5));
    QTRY_COMPARE(w.hoverStatus()->text(), QStringLiteral("Tile %1 (%2), row 2, column 1, layout index 513")
                                              .arg(hex(tileAt(513)), Expected::pictureName("t", tileAt(513))));
    // The wheel scrolls down under the still pointer: the cell now shows index 769.
    QVERIFY(TurnWheel(&level, level.mapWindow()->pos() + level.mapTile(5)->geometry().center(), QPoint(0, -120)));
    QCOMPARE(level.Vertical()->value(), 1);
    // Compared at once, without waiting: the text must follow the scrolling itself, as the pointer
    // has not moved.
    QCOMPARE(w.hoverStatus()->text(), QStringLiteral("Tile %1 (%2), row 3, column 1, layout index 769")
                                          .arg(hex(tileAt(769)), Expected::pictureName("t", tileAt(769))));
    // An arrow click of the other bar: index 770.
    QTest::mouseClick(level.Horizontal(), Qt::LeftButton, {},
                      ScrollBarPart(level.Horizontal(), QStyle::SC_ScrollBarAddLine).center());
    // One column to the right adds 1: 3 * 256 + 2 = 770.
    QTest::mouseMove(level.mapTile(5));
    QTRY_COMPARE(w.hoverStatus()->text(), QStringLiteral("Tile %1 (%2), row 3, column 2, layout index 770")
                                              .arg(hex(tileAt(770)), Expected::pictureName("t", tileAt(770))));

    // A placement there shows at once, with the count.
    QTest::mouseClick(palette.imgList(3), Qt::LeftButton);
    QCOMPARE(w.currentTileStatus()->text(), QStringLiteral("Current tile: 3"));
    QTest::mouseClick(level.mapTile(5), Qt::LeftButton);
    QTRY_COMPARE(w.hoverStatus()->text(), QStringLiteral("Tile 3 (t3.gif), row 3, column 2, layout index 770"));
    QCOMPARE(w.unsavedStatus()->text(), QStringLiteral("1 placement not saved"));
    // The neighbour to the right, index 771. The wording changes from singular to plural with the
    // second placement.
    QTest::mouseClick(level.mapTile(6), Qt::LeftButton);
    QCOMPARE(w.unsavedStatus()->text(), QStringLiteral("2 placements not saved"));
    w.saveAction()->trigger();
    QCOMPARE(w.unsavedStatus()->text(), QString());
    // Both undone and another made: all three lie between the file and the
    // layout, and the next save leaves none.
    w.undoAction()->trigger();
    w.undoAction()->trigger();
    QCOMPARE(w.unsavedStatus()->text(), QStringLiteral("2 placements not saved"));
    // The count is the distance from the file, not the number of placements since the save: the
    // two undone ones are still in the file and one new one is not, which makes 3.
    QTest::mouseClick(level.mapTile(7), Qt::LeftButton);
    QCOMPARE(w.unsavedStatus()->text(), QStringLiteral("3 placements not saved"));
    w.saveAction()->trigger();
    QCOMPARE(w.unsavedStatus()->text(), QString());

    // Over a palette entry, then its bar scrolled by the wheel.
    QTest::mouseMove(palette.imgList(1));
    QTRY_COMPARE(w.hoverStatus()->text(), QStringLiteral("Tile 1 (t1.gif)"));
    // Two notches move the list by two entries, so the still pointer, over tile 1 before, is over
    // tile 3 now. A palette entry has no place in the layout, hence no row, column or index in the
    // text.
    QVERIFY(TurnWheel(&palette, palette.imgList(1)->geometry().center(), QPoint(0, -240)));
    QCOMPARE(w.hoverStatus()->text(), QStringLiteral("Tile 3 (t3.gif)"));
    // Tile 3 is current because of the earlier click. Hovering and scrolling choose nothing.
    QCOMPARE(w.currentTileStatus()->text(), QStringLiteral("Current tile: 3"));

    // Away from the cells and the entries, nothing.
    QTest::mouseMove(w.topBar(), QPoint(400, 20));
    QTRY_COMPARE(w.hoverStatus()->text(), QString());
}

void FrmMdiTest::statusLineGivesWhyAPictureIsUnreadable()
{
    // Cell 5 at the origin shows index 513, whose picture cannot be read.
    const quint8 tile = quint8(Fixtures::savestateBytes()[42104 + 513]);
    const QString picture = m_dir.filePath(Expected::pictureName("t", tile));
    // Entered before the tileset is chosen, since the pictures are read then.
    m_loader.failing.insert(picture);
    openAndChooseTiles();
    frmLevel &level = *m_mdi->levelWindow();
    // Makes sure that the cell really has the unreadable picture, so that a wrong text below
    // points to the status line and not to the loading.
    QCOMPARE(level.mapTile(5)->picture().kind, TilePicture::Kind::Unreadable);
    QTest::mouseMove(level.mapTile(5));
    // One line: the place, then why.
    QTRY_COMPARE(m_mdi->hoverStatus()->text(),
                 QStringLiteral("Tile %1 (%2), row 2, column 1, layout index 513; Could not read %3: made to fail by "
                                "the test.")
                     .arg(QString::number(tile, 16).toUpper(), Expected::pictureName("t", tile),
                          QDir::toNativeSeparators(picture)));
}

void FrmMdiTest::usageAndAbout()
{
    frmMDI &w = *m_mdi;
    w.show();
    // The usage window is made on the first use; until then the accessor gives null.
    QVERIFY(w.usageWindow() == nullptr);
    w.usageAction()->trigger();
    UsageWindow *usage = w.usageWindow();
    // isWindow() tells it from the level and palette windows, which live inside the main window's
    // MDI area.
    QVERIFY(usage && usage->isVisible() && usage->isWindow());
    QCOMPARE(usage->windowTitle(), QStringLiteral("MIRVO Usage"));
    // The text fills the window, and follows its size.
    QTRY_COMPARE(usage->text()->geometry(), usage->rect());
    // The resize shows that the text keeps to the window by a layout; a size set once would pass
    // the first check only.
    usage->resize(usage->width() + 40, usage->height() + 30);
    QTRY_COMPARE(usage->text()->geometry(), usage->rect());
    const QString text = usage->text()->toPlainText();
    for (const char *part : {"Open State", "Select Tiles", "Save and Exit", "Ctrl+S", "Tab"})
        QVERIFY2(text.contains(QLatin1String(part)), part);
    // Neither text may carry the version number, so a new version leaves both unchanged.
    QVERIFY(!text.contains(QStringLiteral("1.0")));
    QVERIFY(m_prompter.shown.isEmpty()); // not modal

    w.aboutAction()->trigger();
    QCOMPARE(m_prompter.shown.size(), 1);
    QCOMPARE(m_prompter.shown[0].kind, Shown::Information);
    QCOMPARE(m_prompter.shown[0].title, QStringLiteral("About MIRVO"));
    const QString about = m_prompter.shown[0].text;
    QVERIFY(about.contains(QStringLiteral("public notes on the savestate format")));
    QVERIFY(about.contains(QStringLiteral("MIT License")));
    QVERIFY(about.contains(QStringLiteral("THE SOFTWARE IS PROVIDED \"AS IS\"")));
    // The box wraps each paragraph itself: no line breaks inside one.
    const QStringList paragraphs = about.split(QStringLiteral("\n\n"));
    // A blank line parts the paragraphs, and the split makes indexes of them: 2 is the licence's
    // name, 4 its permission and 5 its condition. A paragraph added in front moves these indexes.
    QCOMPARE(paragraphs.size(), 7);
    for (const QString &paragraph : paragraphs)
        QVERIFY2(!paragraph.contains(u'\n'), qPrintable(paragraph));
    QCOMPARE(paragraphs[2], QStringLiteral("MIT License"));
    QCOMPARE(paragraphs[4],
             QStringLiteral("Permission is hereby granted, free of charge, to any person obtaining a copy of this "
                            "software and associated documentation files (the \"Software\"), to deal in the Software "
                            "without restriction, including without limitation the rights to use, copy, modify, "
                            "merge, publish, distribute, sublicense, and/or sell copies of the Software, and to "
                            "permit persons to whom the Software is furnished to do so, subject to the following "
                            "conditions:"));
    QCOMPARE(paragraphs[5], QStringLiteral("The above copyright notice and this permission notice shall be included in "
                                           "all copies or substantial portions of the Software."));
    QVERIFY(!about.contains(QStringLiteral("1.0")));
}

void FrmMdiTest::usageWindowPlace_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("usage");
    // The usage window is 560 by 520, the offscreen screen 800 by 800, and a
    // window's frame there 2 pixels wide on each side: the whole frame stays
    // on the screen.
    QTest::addRow("over the middle") << QRect(40, 30, 700, 560) << QRect(110, 50, 560, 520);
    // The centre would put the left edge at 400 + (400 - 560) / 2 = 320. The furthest place that
    // keeps the frame on the screen is 800 - 560 - 2 = 238.
    QTest::addRow("kept inside the screen's right") << QRect(400, 30, 400, 560) << QRect(238, 50, 560, 520);
    // Down, the centre gives 500 + (300 - 520) / 2 = 390, and the limit is 800 - 520 - 2 = 278.
    QTest::addRow("kept inside the screen's bottom") << QRect(40, 500, 700, 300) << QRect(110, 278, 560, 520);
    // The centre gives -170 and -175, both off the screen, so the window stops at 2, where its
    // frame touches the corner.
    QTest::addRow("kept inside the screen's top left") << QRect(10, 10, 200, 150) << QRect(2, 2, 560, 520);
}

// A window of its own: without a place set, a window manager puts it at the
// screen's corner, over the maximised main window's menu bar.
void FrmMdiTest::usageWindowPlace()
{
    QFETCH(QRect, main);
    QFETCH(QRect, usage);
    // The expected places are worked out for this screen. On another one the test stops here with
    // a clear reason instead of failing on the numbers.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    frmMDI &w = *m_mdi;
    w.setGeometry(main);
    w.show();
    QTRY_COMPARE(w.geometry(), main);
    w.usageAction()->trigger();
    QCOMPARE(w.usageWindow()->geometry(), usage);
    // Where the user puts it, it opens again.
    w.usageWindow()->close();
    // Moved while closed. For a window with a frame, move() and pos() speak of the frame's corner
    // and geometry() of the inside, so the check after reopening uses pos() to match.
    w.usageWindow()->move(usage.topLeft() + QPoint(15, 10));
    w.usageAction()->trigger();
    QCOMPARE(w.usageWindow()->pos(), usage.topLeft() + QPoint(15, 10));
}

void FrmMdiTest::usageAndAboutCloseWithKeys_data()
{
    QTest::addColumn<bool>("about");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Two windows with two keys each make four rows. The keys and modifiers travel as int and are
    // turned back into Qt's types in the test.
    for (bool about : {false, true}) {
        const char *window = about ? "About" : "Usage";
        QTest::addRow("%s, Escape", window) << about << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::addRow("%s, Ctrl+W", window) << about << int(Qt::Key_W) << int(Qt::ControlModifier);
    }
}

// Through the real message box, as About is shown.
void FrmMdiTest::usageAndAboutCloseWithKeys()
{
    QFETCH(bool, about);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // Declared before the window that uses it, so it is destroyed after it. The main window from
    // init() also exists but is not shown here.
    QtPrompter prompter;
    frmMDI w(*m_session, prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The keys work in the active window.
    const auto press = [&](QWidget *window) {
        if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
            return false;
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        return window->isHidden();
    };
    if (!about) {
        w.usageAction()->trigger();
        UsageWindow *usage = w.usageWindow();
        QVERIFY(QTest::qWaitForWindowExposed(usage));
        QVERIFY(press(usage));
        return;
    }
    // Showing About blocks in the box's own event loop until it is closed, so the key press has to
    // be scripted before the action is triggered.
    ModalScript script;
    QString title;
    bool closed = false;
    script.add([&](QWidget *modal) {
        title = modal->windowTitle();
        closed = press(modal);
        // If the key did not close the box, it is closed from the event loop; otherwise trigger()
        // would not return and the test would hang. The failure is kept in closed and checked once
        // the box is gone.
        if (!closed)
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    w.aboutAction()->trigger();
    // Proves that the box did appear; without it the title and closed would hold their starting
    // values.
    QVERIFY(script.finished());
    QCOMPARE(title, QStringLiteral("About MIRVO"));
    QVERIFY(closed);
}

void FrmMdiTest::childWindowsReachableInASmallMainWindow()
{
    m_mdi->show();
    m_mdi->showChildWindows();
    m_mdi->placeChildWindows();
    // Smaller than the child windows need, so the MDI area has to offer scroll bars. They may come
    // with a delay, which is why the first check waits.
    m_mdi->resize(200, 150);
    QTRY_COMPARE(m_mdi->size(), QSize(200, 150));
    QMdiArea *area = m_mdi->mdiArea();
    QMdiSubWindow *level = m_mdi->levelFrame();
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());

    // Scrolled to the far end, the level window's right and bottom edges are in view.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // A child window's geometry is relative to the viewport and shifts with the scrolling, so
    // being inside means that right and bottom are below the viewport's width and height.
    QTRY_VERIFY(level->geometry().right() < area->viewport()->width());
    QVERIFY(level->geometry().bottom() < area->viewport()->height());
}

void FrmMdiTest::openStateCancelled()
{
    m_prompter.files = {QString()};
    m_mdi->Command1()->click();
    QCOMPARE(m_prompter.shown.size(), 1);
    QCOMPARE(m_prompter.shown[0].kind, Shown::FileDialog);
    QCOMPARE(m_prompter.shown[0].title, QStringLiteral("Select Genecyst Savestate..."));
    // The file name still holds the pattern it had before the dialog; after a successful choice it
    // holds the chosen path.
    QCOMPARE(m_mdi->CommonDialog.fileName, QStringLiteral("*.gs*"));
    QVERIFY(m_mdi->Command1()->isEnabled());
    QVERIFY(!m_mdi->Command2()->isEnabled());
    // The layout is all zeros until a savestate is loaded, so this shows that nothing was read.
    QVERIFY(std::all_of(m_state->LevelLayout.begin(), m_state->LevelLayout.end(), [](quint8 b) { return b == 0; }));
}

void FrmMdiTest::openStateLoads()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(m_dir.filePath("level.gs0"), bytes);
    m_prompter.files = {m_dir.filePath("level.gs0")};
    m_mdi->Command1()->click();

    QCOMPARE(m_mdi->CommonDialog.fileName, m_dir.filePath("level.gs0"));
    QCOMPARE(m_state->LevelLayout[0], quint8(bytes[42104]));
    // 140407 is the last index of the 140408 bytes of a savestate, so the image was kept to its
    // end.
    QCOMPARE(m_state->StateImage[140407], quint8(bytes[140407]));
    QVERIFY(!m_mdi->Command1()->isEnabled());
    QVERIFY(m_mdi->Command2()->isEnabled());
    QCOMPARE(m_prompter.shown.last().kind, Shown::Information);
    QCOMPARE(m_prompter.shown.last().title, QStringLiteral("MIRVO"));
    QCOMPARE(m_prompter.shown.last().text, QStringLiteral("Savestate loaded successfully! Please select a tileset."));
}

void FrmMdiTest::openStateFailure_data()
{
    QTest::addColumn<QString>("name");
    // A size of -1 means that no file is written, which gives the missing file; any other value is
    // the number of bytes to write.
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "gone.gs0" << -1 << "No such file or directory";
    QTest::newRow("short") << "short.gs0" << 5000 << "it holds 5000 bytes, but a savestate has 140408 bytes";
}

void FrmMdiTest::openStateFailure()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, reason);
    if (size >= 0)
        Fixtures::writeFile(m_dir.filePath(name), Fixtures::savestateBytes(size));
    m_prompter.files = {m_dir.filePath(name)};
    m_mdi->Command1()->click();

    QCOMPARE(m_prompter.texts(Shown::Warning), QStringList{QStringLiteral("Could not read %1: %2.").arg(QDir::toNativeSeparators(m_dir.filePath(name)), reason)});
    QCOMPARE(m_prompter.shown.last().title, QStringLiteral("MIRVO"));
    QVERIFY(m_prompter.texts(Shown::Information).isEmpty());
    QVERIFY(m_mdi->Command1()->isEnabled());
    QVERIFY(!m_mdi->Command2()->isEnabled());
    // A short file must not leave part of itself in the layout: the 5000 bytes are refused as a
    // whole.
    QVERIFY(std::all_of(m_state->LevelLayout.begin(), m_state->LevelLayout.end(), [](quint8 b) { return b == 0; }));

    // The user can go on and pick a good file.
    Fixtures::writeFile(m_dir.filePath("good.gs0"), Fixtures::savestateBytes());
    m_prompter.files = {m_dir.filePath("good.gs0")};
    m_mdi->Command1()->click();
    // The failed attempt leaves nothing behind that stands in the way of the next one.
    QVERIFY(m_mdi->Command2()->isEnabled());
}

void FrmMdiTest::quitting_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("ends");
    // The Exit button and the closing of the window must behave alike, so the same three cases run
    // for both, six rows in all.
    for (bool byClose : {false, true}) {
        const char *how = byClose ? "close" : "Exit";
        QTest::addRow("%s, No", how) << byClose << QList<bool>{false} << 1 << false;
        QTest::addRow("%s, Yes No", how) << byClose << QList<bool>{true, false} << 2 << false;
        QTest::addRow("%s, Yes Yes", how) << byClose << QList<bool>{true, true} << 2 << true;
    }
}

void FrmMdiTest::quitting()
{
    QFETCH(bool, byClose);
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(bool, ends);
    m_mdi->show();
    QSignalSpy ending(m_mdi.get(), &frmMDI::programEnding);
    m_prompter.answers = answers;

    // close() returns whether the window accepted the closing, which must agree with the answers:
    // a single No keeps it open.
    if (byClose)
        QCOMPARE(m_mdi->close(), ends);
    else
        m_mdi->Command3()->click();

    // At most once, also on the way through the Exit button.
    QCOMPARE(ending.count(), ends ? 1 : 0);
    QCOMPARE(m_prompter.shown.size(), questions);
    const QStringList asked{QStringLiteral("Are you sure you want to quit?"),
                            QStringLiteral("Are you really, really sure you want to quit?")};
    for (int i = 0; i < questions; ++i) {
        QCOMPARE(m_prompter.shown[i].kind, Shown::Question);
        QCOMPARE(m_prompter.shown[i].title, QStringLiteral("Bah??"));
        QCOMPARE(m_prompter.shown[i].text, asked[i]);
    }
    if (!ends)
        QVERIFY(m_mdi->isVisible());
}

void FrmMdiTest::runEndsWhenTheMainWindowCloses()
{
    ScriptedPrompter prompter;
    Program program(prompter, m_loader, {"mirvo"});
    QSignalSpy ended(&program, &Program::ended);
    program.start();
    // Without this the click below would do nothing, as a disabled button ignores click().
    program.credits().Command1()->setEnabled(true);
    program.credits().Command1()->click();
    QVERIFY(program.credits().isHidden());
    QVERIFY(program.mainWindow().isVisible());

    // The first round ends with No, which refuses the closing and must not end the run. New
    // answers are then given for the second round, as the first ones are used up.
    prompter.answers = {true, false};
    QVERIFY(!program.mainWindow().close());
    QCOMPARE(ended.count(), 0);
    prompter.answers = {true, true};
    QVERIFY(program.mainWindow().close());
    QCOMPARE(ended.count(), 1);
}

void FrmMdiTest::runEndsWhenTheWelcomeIsClosedBeforeOk()
{
    ScriptedPrompter prompter;
    Program program(prompter, m_loader, {"mirvo"});
    QSignalSpy ended(&program, &Program::ended);
    program.start();
    // Closing the welcome window ends the run without any question. The main window must not
    // appear and its two questions about quitting are not asked.
    QVERIFY(program.credits().close());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!program.mainWindow().isVisible());
    QVERIFY(prompter.shown.isEmpty());
}

// The macro writes a main() with a QApplication, which widgets need. The .moc file has to be
// included after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(FrmMdiTest)
#include "tst_frmmdi.moc"
