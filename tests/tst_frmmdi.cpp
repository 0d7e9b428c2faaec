#include "app/editorsession.h"
#include "app/frmcredits.h"
#include "app/frmmdi.h"
#include "app/program.h"
#include "app/startup.h"
#include "savestate/savestate.h"
#include "support/countingloader.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Shown = ScriptedPrompter::Shown;

// Records whether the watched window was on screen at each message.
class WatchingPrompter : public ScriptedPrompter
{
public:
    void inform(QWidget *parent, const QString &title, const QString &text) override
    {
        watchedVisibleAtMessage.append(watched && watched->isVisible());
        ScriptedPrompter::inform(parent, title, text);
    }
    QWidget *watched = nullptr;
    QList<bool> watchedVisibleAtMessage;
};

// Runs onShow each time the watched widget is about to appear on the screen.
class ShowWatcher : public QObject
{
public:
    ShowWatcher(QWidget *watched, std::function<void()> onShow) : m_onShow(std::move(onShow))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_onShow();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onShow;
};

class FrmMdiTest : public QObject
{
    Q_OBJECT

private slots:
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
    QTemporaryDir m_dir;
    std::unique_ptr<EditorSession> m_session;
    EditorState *m_state = nullptr;
    CountingLoader m_loader;
    WatchingPrompter m_prompter;
    std::unique_ptr<frmMDI> m_mdi;
};

void FrmMdiTest::init()
{
    m_session = std::make_unique<EditorSession>(m_loader);
    m_state = &m_session->state();
    m_prompter = WatchingPrompter();
    m_mdi = std::make_unique<frmMDI>(*m_session, m_prompter);
    m_prompter.watched = m_mdi.get();
}

void FrmMdiTest::cleanup()
{
    m_mdi.reset();
}

void FrmMdiTest::welcomeWindow()
{
    frmCredits credits;
    QCOMPARE(credits.windowTitle(), QStringLiteral("Welcome to MIRVO"));
    QCOMPARE(credits.geometry(), QRect(262, 126, 327, 325));
    QCOMPARE(credits.minimumSize(), credits.maximumSize());
    const Qt::WindowFlags flags = credits.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(credits.Command1()->text(), QStringLiteral("OK"));
    QCOMPARE(credits.Command1()->geometry(), QRect(16, 256, 105, 33));
    QVERIFY(!credits.Command1()->isEnabled());
    QCOMPARE(credits.Timer1()->interval(), 2000);
    QVERIFY(credits.Timer1()->isActive());

    // Line1 runs from (24, 120) to (288, 120) in Frame1, between the two groups of labels.
    auto *line = credits.findChild<QFrame *>("Line1");
    QVERIFY(line);
    QVERIFY(line->geometry().contains(24, 120) && line->geometry().contains(288, 120));
    QVERIFY(!line->geometry().contains(23, 120) && !line->geometry().contains(289, 120));
    QVERIFY(line->height() <= 2);
}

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
    QLabel *label = nullptr;
    for (QLabel *each : frame->findChildren<QLabel *>())
        if (each->text() == text)
            label = each;
    QVERIFY(label);
    QCOMPARE(label->geometry(), geometry);
    QCOMPARE(label->font().bold(), bold);
    if (bold)
        QCOMPARE(label->font().pointSizeF(), 9.75);
    QCOMPARE(label->palette().color(QPalette::WindowText) == QColor(0, 0, 128), navy);
}

void FrmMdiTest::okBecomesUsableAfterTwoSeconds()
{
    QElapsedTimer clock;
    clock.start();
    frmCredits credits;
    credits.show();
    QSignalSpy started(&credits, &frmCredits::startUpRequested);
    QTest::mouseClick(credits.Command1(), Qt::LeftButton); // too early: the button is disabled
    QCOMPARE(started.count(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(credits.Command1()->isEnabled(), 10000);
    QVERIFY(clock.elapsed() >= 1900);
    QVERIFY(credits.Timer1()->isActive()); // never stopped
}

void FrmMdiTest::okHidesTheWelcomeAndAsksForStartUp()
{
    frmCredits credits;
    credits.show();
    QList<bool> visibleAtStartUp;
    connect(&credits, &frmCredits::startUpRequested, this, [&] { visibleAtStartUp.append(credits.isVisible()); });
    credits.Command1()->setEnabled(true);
    QTest::mouseClick(credits.Command1(), Qt::LeftButton);
    QCOMPARE(visibleAtStartUp, QList<bool>{false}); // hidden before start-up runs
    QVERIFY(credits.isHidden());
}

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
    ShowWatcher watcher(m_mdi.get(), [&] { captionsAtShow.append(m_mdi->windowTitle()); });
    StartUp(*m_state, *m_mdi, m_prompter, arguments, BuildVersion());

    if (notice) {
        QCOMPARE(m_prompter.shown.size(), 1);
        QCOMPARE(m_prompter.shown[0].kind, Shown::Information);
        QCOMPARE(m_prompter.shown[0].title, QStringLiteral("MIRVO"));
        QCOMPARE(m_prompter.shown[0].text, QStringLiteral("MIRVO v1.0.0 does not handle command line switches, etc."));
        QCOMPARE(m_prompter.watchedVisibleAtMessage, QList<bool>{false});
    } else {
        QVERIFY(m_prompter.shown.isEmpty());
    }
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
    WatchingPrompter prompter;
    Program program(prompter, m_loader, {"mirvo", "level.gs0"});
    prompter.watched = &program.credits();
    QList<bool> welcomeVisibleAtShow;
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
    QCOMPARE(w.geometry(), QRect(44, 130, 684, 283));
    QCOMPARE(w.topBar()->height(), 37);
    QCOMPARE(w.topBar()->geometry().topLeft(), QPoint(0, 0));
    struct Button { QPushButton *button; const char *caption; int left; bool enabled; };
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
    QVERIFY(w.paletteWindow() == nullptr && w.levelWindow() == nullptr);
}

void FrmMdiTest::childWindowsReachableInASmallMainWindow()
{
    m_mdi->show();
    m_mdi->showChildWindows();
    m_mdi->placeChildWindows();
    m_mdi->resize(200, 150);
    QTRY_COMPARE(m_mdi->size(), QSize(200, 150));
    QMdiArea *area = m_mdi->mdiArea();
    QMdiSubWindow *level = m_mdi->levelFrame();
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());

    // Scrolled to the far end, the level window's right and bottom edges are in view.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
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
    QCOMPARE(m_mdi->CommonDialog.fileName, QStringLiteral("*.gs*"));
    QVERIFY(m_mdi->Command1()->isEnabled());
    QVERIFY(!m_mdi->Command2()->isEnabled());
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

    QCOMPARE(m_prompter.texts(Shown::Warning), QStringList{QStringLiteral("Could not read %1: %2.").arg(m_dir.filePath(name), reason)});
    QCOMPARE(m_prompter.shown.last().title, QStringLiteral("MIRVO"));
    QVERIFY(m_prompter.texts(Shown::Information).isEmpty());
    QVERIFY(m_mdi->Command1()->isEnabled());
    QVERIFY(!m_mdi->Command2()->isEnabled());
    QVERIFY(std::all_of(m_state->LevelLayout.begin(), m_state->LevelLayout.end(), [](quint8 b) { return b == 0; }));

    // The user can go on and pick a good file.
    Fixtures::writeFile(m_dir.filePath("good.gs0"), Fixtures::savestateBytes());
    m_prompter.files = {m_dir.filePath("good.gs0")};
    m_mdi->Command1()->click();
    QVERIFY(m_mdi->Command2()->isEnabled());
}

void FrmMdiTest::quitting_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("ends");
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

    if (byClose)
        QCOMPARE(m_mdi->close(), ends);
    else
        m_mdi->Command3()->click();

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
    program.credits().Command1()->setEnabled(true);
    program.credits().Command1()->click();
    QVERIFY(program.credits().isHidden());
    QVERIFY(program.mainWindow().isVisible());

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
    QVERIFY(program.credits().close());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!program.mainWindow().isVisible());
    QVERIFY(prompter.shown.isEmpty());
}

QTEST_MAIN(FrmMdiTest)
#include "tst_frmmdi.moc"
