#include "app/program.h"
#include "support/fixtures.h"
#include "app/playcommand.h"
#include "palette/frmlist.h"
#include "support/realdesktop.h"
#include "view/frmlevel.h"
#include "view/tileview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

// File > Play on a real desktop: the demo as the build writes it, played in
// the real emulator, shows the edit. Run by realdesktop.sh.
class DesktopPlayTest : public RealDesktopTest
{
    Q_OBJECT

private slots:
    void f5ShowsTheEditInTheDemoGame();
};

// The demo as the build writes it, in a folder of its own, the emulator's
// settings and its output there too; then the real emulator. Tile 55 is red
// in the demo game, a colour the demo level has nowhere: placed in the level
// window and played with F5, it shows in the game's window, where the game
// draws that byte.
void DesktopPlayTest::f5ShowsTheEditInTheDemoGame()
{
    QVERIFY2(QFileInfo(QStringLiteral("/usr/games/blastem")).isExecutable() || !QStandardPaths::findExecutable("blastem").isEmpty(),
             "blastem is not installed: ./build.sh installs it");
    const QString demo = m_dir.filePath("play/demo");
    QProcess writer;
    writer.start(qEnvironmentVariable("MIRVO_MAKE_DEMO"), {demo});
    QVERIFY2(writer.waitForFinished(60000), "mirvo_make_demo did not finish within 60 seconds");
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
             writer.readAllStandardError().constData());
    QVERIFY2(QFile::exists(demo + "/level.bin"), "the demo has no game: the build found no m68k-linux-gnu-as");
    const QString savestate = demo + "/level.gs0";
    const QByteArray original = Fixtures::readFile(savestate);

    // blastem keeps its settings in the user's folders: here, with the
    // renderer that needs no OpenGL and no sound card.
    const QString home = m_dir.filePath("play/home");
    QVERIFY(QDir().mkpath(home + "/.config/blastem"));
    QFile defaults(QStringLiteral("/etc/blastem/default.cfg"));
    QVERIFY(defaults.open(QIODevice::ReadOnly));
    QByteArray settings = defaults.readAll();
    QVERIFY2(settings.contains("\tgl on"), "blastem's default settings no longer turn OpenGL on as \"gl on\"");
    Fixtures::writeFile(home + "/.config/blastem/blastem.cfg", settings.replace("\tgl on", "\tgl off"));
    const QByteArray keptHome = qgetenv("HOME");
    const QByteArray keptConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    qputenv("SDL_AUDIODRIVER", "dummy");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", keptHome);
        qputenv("XDG_CONFIG_HOME", keptConfig);
        qunsetenv("SDL_AUDIODRIVER");
    });

    Program program(m_prompter, m_loader, {"mirvo"});
    Dialogs dialogs;
    startPastTheWelcome(program);
    if (QTest::currentTestFailed())
        return;
    frmMDI &mdi = program.mainWindow();
    activate(mdi);
    if (QTest::currentTestFailed())
        return;
    dialogs.expect(chooseFile(savestate));
    dialogs.expect(pressReturn());
    press("ctrl+o");
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    dialogs.expect(chooseFile(demo + "/demo.sts"));
    click(mdi.Command2());
    QTRY_VERIFY_WITH_TIMEOUT(mdi.levelWindow() && mdi.levelWindow()->isVisible() && dialogs.done(), 10000);
    frmLevel &level = *mdi.levelWindow();
    frmList &palette = *mdi.paletteWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mdi));

    // Tile 55, in cell 5: layout row 2, column 1, index 513.
    palette.vScroll()->setValue(0x55);
    click(palette.imgList(0));
    QTRY_COMPARE(program.state().CurrentTile, quint8(0x55));
    click(level.mapTile(5));
    QTRY_COMPARE(program.state().LevelLayout[513], quint8(0x55));

    // F5: Save's message first, then the game.
    dialogs.expect(pressReturn());
    press("F5");
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    QCOMPARE(dialogs.seen.last(), QStringLiteral("MIRVO: Savestate written successfully."));
    QByteArray saved = original;
    saved[42104 + 513] = char(0x55);
    QCOMPARE(Fixtures::readFile(savestate), saved);
    EmulatorLaunch &launch = mdi.playCommand().launch();
    QTRY_VERIFY_WITH_TIMEOUT(launch.processId() != 0, 5000);
    const auto endGame = qScopeGuard([&] { ::kill(pid_t(launch.processId()), SIGTERM); });

    const QString window = visibleWindow("BlastEm", QDeadlineTimer(20000));
    QVERIFY2(!window.isEmpty(), "no emulator window came up");
    // The game draws 40 of the level's columns across the picture; byte
    // (2, 1) lies in the second of them, in the top half.
    QImage shot;
    QPoint red;
    int redPixels = 0;
    QElapsedTimer clock;
    clock.start();
    while (redPixels < 16 && clock.elapsed() < 15000) {
        QTest::qWait(200);
        shot = QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
        redPixels = 0;
        red = {};
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor colour = shot.pixelColor(x, y);
                if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60) {
                    ++redPixels;
                    red += QPoint(x, y);
                }
            }
        }
    }
    QVERIFY2(!launch.watching() || redPixels > 0, "the emulator ended at once");
    shot.save(m_dir.filePath("play/game.png"));
    QVERIFY2(redPixels >= 16, qPrintable(QStringLiteral("the game's window shows no red block: %1").arg(m_dir.filePath("play/game.png"))));
    red /= redPixels;
    QVERIFY2(red.x() > shot.width() * 1 / 40 && red.x() < shot.width() * 2 / 40 && red.y() < shot.height() / 2,
             qPrintable(QStringLiteral("the red block stands at (%1, %2) of %3 x %4")
                            .arg(red.x()).arg(red.y()).arg(shot.width()).arg(shot.height())));
    // MIRVO stays usable while the game runs: no box waits, and the next
    // placement is taken. Tile 55 in cell 6: layout index 514.
    QVERIFY(!QApplication::activeModalWidget());
    QTest::mouseClick(level.mapTile(6), Qt::LeftButton);
    QCOMPARE(program.state().LevelLayout[514], quint8(0x55));
    QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join(u'\n')));
}

QTEST_MAIN(DesktopPlayTest)
#include "tst_desktopplay.moc"
