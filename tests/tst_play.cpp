/*
 * Runs the Play command and the classes beneath it against a small program that is copied under
 * the emulator's name and writes down how it was started. Before each test a temporary folder gets
 * its bin, level and tmp, PATH and the scratch variables are pointed into it, and a new session
 * and main window are built. The first tests call the game finder, the emulator finder and the
 * launch directly; the later ones trigger the window's Play action. They then compare the record,
 * the dialogs noted by the scripted prompter and the files on disk. Where a record is expected, it
 * is read first, the end of the launch's watch is awaited next, and only then is anything
 * compared.
 */
#include "editor/editorsession.h"
#include "app/frmmdi.h"
#include "app/playcommand.h"
#include "play/emulatorfinder.h"
#include "play/emulatorlaunch.h"
#include "play/gamefinder.h"
#include "play/processwatch.h"
#include "support/countingloader.h"
#include "support/fixtures.h"
#include "support/openlevel.h"
#include "support/scriptedprompter.h"
#include "view/frmlevel.h"
#include "view/tileview.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <memory>

using Shown = ScriptedPrompter::Shown;

namespace {

#ifdef Q_OS_WIN
// Windows knows a program by its extension. The tests for ".exe" further down read the platform
// off this constant, so the two values must keep that difference.
const QString Emulator = QStringLiteral("blastem.exe");
#else
const QString Emulator = QStringLiteral("blastem");
#endif

// The stand-in for the emulator (support/standinemulator.cpp), built beside
// this test, put into folder under the emulator's name. It records into
// record, or fails with failure as its error output.
QString putStandIn(const QString &folder)
{
    // A failure ends the whole run with qFatal because QVERIFY returns without a value and so
    // cannot stand in a function that gives a QString.
    const QString program = QDir(folder).filePath(Emulator);
    const QString built = QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("mirvo_test_standin") + (Emulator.endsWith(".exe") ? ".exe" : ""));
    // QFile::copy does not overwrite, so an earlier copy has to go first. With none there the
    // removal fails, which does no harm.
    QFile::remove(program);
    // Every test that puts it there runs it: nothing to go on without it.
    if (!QFile::copy(built, program))
        qFatal("could not copy %s to %s", qPrintable(built), qPrintable(program));
    return program;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a data
// table, so rows do not see each other's files, windows or environment.
class PlayTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // A slot whose name ends in _data fills the table for the slot without that ending, which then
    // runs once a row and reads its columns with QFETCH. The names must stay in step.
    void gamesBeside_data();
    void gamesBeside();
    void findEmulator_data();
    void findEmulator();
    void launchStartsInTheFolderWithTheArguments();
    void launchReportsAnEmulatorThatEndsAtOnce_data();
    void launchReportsAnEmulatorThatEndsAtOnce();
    void launchOfAProgramThatCannotStart();
#ifndef Q_OS_WIN
    void aProcessThatEndedIsNotRunningBeforeItIsCollected();
#endif

    void playIsEnabledOnceASavestateIsOpen();
    void playSavesFirstAndStartsTheGameFoundByName();
    void playWithoutPlacementsStartsAtOnce();
    void playAsksForTheGameOnceARun_data();
    void playAsksForTheGameOnceARun();
    void playWithNoGameChosenStartsNothing_data();
    void playWithNoGameChosenStartsNothing();
    void playWithoutTheEmulator();
    void playWithAnEmulatorThatCannotStart();
    void playAfterAFailedSaveStartsNothing();

private:
    // Leaves the savestate open and tiles chosen, so that a click on the map makes a placement.
    // Callers count on the prompter's list of shown dialogs being empty afterwards.
    void openAndChooseTiles();
    // Waits for the stand-in's record and gives its lines: working folder,
    // arguments.
    QStringList waitForRecord();
    // Waits until the launch no longer watches the stand-in, which runs on
    // past that time and then ends by itself: no failure to report.
    void waitForWatchEnd(const EmulatorLaunch &launch);

    std::unique_ptr<QTemporaryDir> m_tempDir;
    QDir m_dir;
    QString m_bin;
    QString m_record;
    QString m_savestate;
    std::unique_ptr<EditorSession> m_session;
    CountingLoader m_loader;
    ScriptedPrompter m_prompter;
    std::unique_ptr<frmMDI> m_mdi;
    // What init found in the environment, for cleanup to write back. The variables belong to the
    // whole process, so a later test would otherwise start with paths into a folder that is gone.
    QByteArray m_path;
    QByteArray m_tmpdir;
    QByteArray m_tmp;
    QByteArray m_temp;
};

void PlayTest::init()
{
    // Made while the scratch variables still have their outer values, so the new folder does not
    // land inside the last test's. The last folder is deleted when this one takes its place.
    m_tempDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tempDir->isValid());
    m_dir.setPath(m_tempDir->path());
    m_bin = m_dir.filePath("bin");
    QVERIFY(QDir().mkpath(m_bin));
    QVERIFY(QDir().mkpath(m_dir.filePath("level")));
    m_record = m_dir.filePath("record");
    m_savestate = m_dir.filePath("level/level.gs0");
    // Has to come before the first qputenv below, or cleanup would restore the test's own values.
    m_path = qgetenv("PATH");
    m_tmpdir = qgetenv("TMPDIR");
    m_tmp = qgetenv("TMP");
    m_temp = qgetenv("TEMP");
    // Only the test's own folder: the machine may have the real emulator.
    qputenv("PATH", QFile::encodeName(m_bin));
    // The scratch files of the launch, where the test sees them.
    QVERIFY(QDir().mkpath(m_dir.filePath("tmp")));
    // Unix looks at TMPDIR, Windows at TMP and TEMP. Setting all three everywhere saves a branch
    // for the platform.
    qputenv("TMPDIR", QFile::encodeName(m_dir.filePath("tmp")));
    qputenv("TMP", QFile::encodeName(native(m_dir.filePath("tmp"))));
    qputenv("TEMP", QFile::encodeName(native(m_dir.filePath("tmp"))));
    qputenv("MIRVO_STANDIN_RECORD", QFile::encodeName(native(m_record)));
    m_session = std::make_unique<EditorSession>(m_loader);
    // The member lives as long as the test object, so without this a test would inherit the
    // answers still queued and the dialogs already noted by the one before.
    m_prompter = ScriptedPrompter();
    m_mdi = std::make_unique<frmMDI>(*m_session, m_prompter);
    // With no folders before or after the PATH, only bin is searched, and a test that puts nothing
    // there can count on no emulator being found.
    m_mdi->playCommand().setEmulatorFolders({});
}

void PlayTest::cleanup()
{
    // The window was built on the session, so it goes first.
    m_mdi.reset();
    m_session.reset();
    qputenv("PATH", m_path);
    qputenv("TMPDIR", m_tmpdir);
    qputenv("TMP", m_tmp);
    qputenv("TEMP", m_temp);
    qunsetenv("MIRVO_STANDIN_RECORD");
    qunsetenv("MIRVO_STANDIN_FAIL");
}

void PlayTest::gamesBeside_data()
{
    QTest::addColumn<QString>("savestate");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("bin") << "level.gs0" << QStringList{"level.bin", "other.bin", "level.txt"} << QStringList{"level.bin"};
    QTest::newRow("each extension, any case")
        << "level.gs3" << QStringList{"LEVEL.GEN", "level.Md", "level.smd"} << QStringList{"LEVEL.GEN", "level.Md", "level.smd"};
    QTest::newRow("none") << "level.gs0" << QStringList{"level2.bin", "level.bin.bak", "level.zip"} << QStringList{};
    QTest::newRow("dotted name") << "my.level.gs0" << QStringList{"my.level.smd", "my.bin"} << QStringList{"my.level.smd"};
    // The slash at the end tells the test to make a folder instead of a file.
    QTest::newRow("folder of that name") << "level.gs0" << QStringList{"level.bin/"} << QStringList{};
#ifndef Q_OS_WIN // where no name holds * or ?
    // Read as a pattern, l*[1]?.bin would match lx1y.bin (* takes x, [1] takes 1, ? takes y) and
    // l*1?.bin, yet miss the file that really has this name, where two characters follow the 1.
    // The name must be compared letter for letter.
    QTest::newRow("wildcards in the name") << "l*[1]?.gs0" << QStringList{"l*[1]?.bin", "lx1y.bin", "l*1?.bin"}
                                           << QStringList{"l*[1]?.bin"};
#endif
}

void PlayTest::gamesBeside()
{
    QFETCH(QString, savestate);
    QFETCH(QStringList, files);
    QFETCH(QStringList, found);
    const QDir folder(m_dir.filePath("level"));
    Fixtures::writeFile(folder.filePath(savestate), Fixtures::savestateBytes());
    for (const QString &file : files) {
        if (file.endsWith(u'/'))
            QVERIFY(folder.mkdir(file.chopped(1)));
        else
            Fixtures::writeFile(folder.filePath(file), "ROM");
    }
    // GamesBeside gives full paths, and the lists are compared entry by entry, so the order in the
    // found column counts too.
    QStringList expected;
    for (const QString &file : found)
        expected << folder.filePath(file);
    QCOMPARE(GameFinder::GamesBeside(folder.filePath(savestate)), expected);
}

// Each row spreads programs over the folders a, b, c, before and after and gives the PATH as
// folder names parted by colons. Together the rows fix the order of the search: before, then the
// PATH from left to right, then after.
void PlayTest::findEmulator_data()
{
    QTest::addColumn<QStringList>("executables"); // folder/name, made executable
    QTest::addColumn<QStringList>("plain");       // folder/name, not executable
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found");
    QTest::newRow("on the PATH") << QStringList{"b/blastem"} << QStringList{} << "a:b" << "b/blastem";
    // The PATH is b:a, so b wins although a comes first by name.
    QTest::newRow("first on the PATH") << QStringList{"a/blastem", "b/blastem"} << QStringList{} << "b:a" << "b/blastem";
    QTest::newRow("before the PATH") << QStringList{"before/blastem", "a/blastem"} << QStringList{} << "a" << "before/blastem";
    QTest::newRow("after the PATH") << QStringList{"after/blastem"} << QStringList{} << "a:b" << "after/blastem";
    QTest::newRow("PATH before after") << QStringList{"after/blastem", "a/blastem"} << QStringList{} << "a" << "a/blastem";
#ifndef Q_OS_WIN // where a program is one by its name
    QTest::newRow("not executable") << QStringList{} << QStringList{"a/blastem"} << "a" << "";
#endif
    // The program exists in c, but c is neither on the PATH nor one of the folders around it.
    QTest::newRow("nowhere") << QStringList{"c/blastem"} << QStringList{} << "a:b" << "";
    QTest::newRow("empty PATH") << QStringList{} << QStringList{} << "" << "";
}

void PlayTest::findEmulator()
{
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plain);
    QFETCH(QString, path);
    QFETCH(QString, found);
    const QDir root(m_dir.filePath("search"));
    // All five exist in every row, so that a miss comes from the search and not from an absent
    // folder.
    for (const char *folder : {"a", "b", "c", "before", "after"})
        QVERIFY(root.mkpath(folder));
    // Rows say blastem on every platform. The seven letters are cut off and the platform's name
    // put in their place, so b/blastem becomes b/blastem.exe on Windows; any other text passes
    // through unchanged.
    const auto named = [](const QString &file) { return file.endsWith("blastem") ? file.chopped(7) + Emulator : file; };
    // Both columns are written alike, and only the names in executables are given the execute bit.
    // The row for a file that is not executable rests on that one difference.
    for (const QString &file : executables + plain) {
        Fixtures::writeFile(root.filePath(named(file)), "#!/bin/sh\n");
        if (executables.contains(file))
            QFile::setPermissions(root.filePath(named(file)), QFile::ReadOwner | QFile::ExeOwner);
    }
    // The colon belongs to the table alone: the folders are joined again with the platform's list
    // separator, which is a semicolon on Windows. Skipping empty parts makes an empty path give no
    // folder, not the search root.
    QStringList folders;
    for (const QString &folder : path.split(u':', Qt::SkipEmptyParts))
        folders << root.filePath(folder);
    const EmulatorFinder::SearchFolders around{{root.filePath("before")}, {root.filePath("after")}};
    QCOMPARE(EmulatorFinder::FindEmulator(folders.join(QDir::listSeparator()), around),
             found.isEmpty() ? QString() : root.filePath(named(found)));
}

QStringList PlayTest::waitForRecord()
{
    // On a timeout the macro returns without a value, which this function cannot do, so it stands
    // in a lambda. Control then goes on below, where the missing file gives an empty list.
    [&] { QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(m_record), "the stand-in emulator did not start", 10000); }();
    if (!QFile::exists(m_record))
        return {};
    // Callers that look only at the arguments drop the first entry with mid(1). Skipping empty
    // parts keeps a final line break from adding an entry, but would also swallow an empty
    // argument.
    return QString::fromUtf8(Fixtures::readFile(m_record)).split(u'\n', Qt::SkipEmptyParts);
}

void PlayTest::waitForWatchEnd(const EmulatorLaunch &launch)
{
    // A timeout marks the test as failed but leaves only this function; the caller goes on with
    // its next line.
    QTRY_VERIFY2_WITH_TIMEOUT(!launch.watching(), "the launch still watches the emulator", 10000);
}

void PlayTest::launchStartsInTheFolderWithTheArguments()
{
    const QString program = putStandIn(m_bin);
    Fixtures::writeFile(m_savestate, "state");
    EmulatorLaunch launch(300, 20);
    // Both spies have to be connected before start, or a signal sent early would go uncounted.
    QSignalSpy ended(&launch, &EmulatorLaunch::endedAtOnce);
    QSignalSpy watchEnded(&launch, &EmulatorLaunch::watchEnded);
    QString error;
    // "the game.bin" holds a space and must arrive as one argument, neither split nor wrapped in
    // quotes.
    QVERIFY2(launch.start(program, {"-s", native(m_savestate), "the game.bin"}, m_dir.filePath("level"), &error),
             qPrintable(error));
    const QStringList record = waitForRecord();
    // The comparisons wait for this, since a failed QCOMPARE returns at once and would destroy the
    // launch while it still watches.
    waitForWatchEnd(launch);
    QCOMPARE(record, (QStringList{native(m_dir.filePath("level")), "-s", native(m_savestate), "the game.bin"}));
    // Still running when the watch ended: nothing to report.
    QCOMPARE(watchEnded.count(), 1);
    QCOMPARE(ended.count(), 0);
    QVERIFY(!launch.watching());
}

void PlayTest::launchReportsAnEmulatorThatEndsAtOnce_data()
{
    QTest::addColumn<QByteArray>("errorOutput");
    QTest::addColumn<QString>("message");
    // Of this output the first line and the two line breaks at the end are dropped: the message
    // takes only the last line that has text. The program is named without .exe on every platform.
    QTest::newRow("last line") << QByteArray("Starting\nlevel.gs0 does not appear to be a GST savestate\n\n")
                               << "blastem ended at once: level.gs0 does not appear to be a GST savestate";
    // A space, since Windows takes an empty value for no variable.
    QTest::newRow("no message") << QByteArray(" ") << "blastem ended at once, without a message.";
}

void PlayTest::launchReportsAnEmulatorThatEndsAtOnce()
{
    QFETCH(QByteArray, errorOutput);
    QFETCH(QString, message);
    const QString program = putStandIn(m_bin);
    // The child gets its environment when it starts, so this has to be set before the launch.
    qputenv("MIRVO_STANDIN_FAIL", errorOutput);
    EmulatorLaunch launch(5000, 20);
    QSignalSpy ended(&launch, &EmulatorLaunch::endedAtOnce);
    QVERIFY(launch.start(program, {}, m_dir.path()));
    // The macro keeps the event loop turning while it waits; a plain check here would come before
    // the end could be noticed.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
    QCOMPARE(ended[0][0].toString(), message);
    QVERIFY(!launch.watching());
    // The scratch file for its messages goes with the watch, or, where the
    // system keeps it a moment longer, soon after.
    QTRY_COMPARE_WITH_TIMEOUT(
        QDir(m_dir.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(u' '),
        QString(), 5000);
}

void PlayTest::launchOfAProgramThatCannotStart()
{
    const QString program = m_dir.filePath("bin/not-a-program" + QString(Emulator.endsWith(".exe") ? ".exe" : ""));
    // Executable by its permissions but not by its content. The literal is in two pieces because a
    // hex escape takes in every hex digit after it, and the E of ELF is one.
    Fixtures::writeFile(program, "\x7f" "ELF but not really");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    EmulatorLaunch launch;
    QString error;
    // A program that cannot start is reported by start itself, through its result and the error
    // text, and not later by endedAtOnce.
    QVERIFY(!launch.start(program, {}, m_dir.path(), &error));
    // The text after the colon is the system's own and differs between platforms, so only the
    // beginning is compared.
    QVERIFY2(error.startsWith(QStringLiteral("Could not start %1: ").arg(native(program))), qPrintable(error));
    QVERIFY(!launch.watching());
}

#ifndef Q_OS_WIN
// A detached emulator's parent may never collect it: its zombie has ended.
void PlayTest::aProcessThatEndedIsNotRunningBeforeItIsCollected()
{
    // Shows that a live process does count as running; without it, a function that said no to
    // everything would pass the check on the child.
    QVERIFY(ProcessRunning(QCoreApplication::applicationPid()));
    const pid_t child = fork();
    QVERIFY(child >= 0);
    // The child is a copy of the test program. With exit instead of _exit it would run the
    // program's exit handlers and could write its buffered output a second time.
    if (child == 0)
        _exit(0);
    // Collects the child also when a check below fails and returns early. After a full pass the
    // child is already collected, and this call merely fails.
    const auto collect = qScopeGuard([child] { waitpid(child, nullptr, 0); });
    QTRY_VERIFY2_WITH_TIMEOUT(!ProcessRunning(child), "an ended child that is not collected counts as running", 5000);
    // Still there to collect: it was a zombie, not gone.
    QCOMPARE(waitpid(child, nullptr, WNOHANG), child);
}
#endif

// Inside the class this name hides the free function it calls, so the leading :: is needed:
// without it the member would be looked up instead.
void PlayTest::openAndChooseTiles()
{
    ::openAndChooseTiles(*m_mdi, m_prompter, m_session->state(), m_savestate, m_dir.filePath("level"));
}

void PlayTest::playIsEnabledOnceASavestateIsOpen()
{
    QAction *play = m_mdi->playAction();
    QCOMPARE(play->text(), QStringLiteral("&Play"));
    QCOMPARE(play->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(!play->isEnabled());
    // An empty name is the prompter's way to cancel the dialog: nothing is opened, and Play must
    // stay disabled.
    m_prompter.files = {QString()};
    m_mdi->openStateAction()->trigger();
    QVERIFY(!play->isEnabled());
    Fixtures::writeFile(m_savestate, Fixtures::savestateBytes());
    m_prompter.files = {m_savestate};
    m_mdi->openStateAction()->trigger();
    QVERIFY(play->isEnabled());
}

void PlayTest::playSavesFirstAndStartsTheGameFoundByName()
{
    putStandIn(m_bin);
    // In capitals, to show that the game is found whatever its case and is passed on as it is
    // spelled on disk.
    Fixtures::writeFile(m_dir.filePath("level/LEVEL.BIN"), "ROM");
    openAndChooseTiles();
    // Makes the one unsaved placement that Play has to write before it starts anything.
    QTest::mouseClick(m_mdi->levelWindow()->mapTile(0), Qt::LeftButton); // tile 0 at index 256
    m_mdi->playAction()->trigger();
    const QStringList record = waitForRecord();
    waitForWatchEnd(m_mdi->playCommand().launch());
    QCOMPARE(record, (QStringList{native(m_dir.filePath("level")), "-s", native(m_savestate),
                                  native(m_dir.filePath("level/LEVEL.BIN"))}));
    // Save's own message, and the emulator found the placement in the file.
    QCOMPARE(m_prompter.texts(Shown::Information), QStringList{"Savestate written successfully."});
    // Only byte 42104 + 256 = 42360 changes, to tile 0. The whole file is compared, so a save that
    // touched any other byte would fail as well.
    QByteArray expected = Fixtures::savestateBytes();
    expected[42104 + 256] = char(0);
    QCOMPARE(Fixtures::readFile(m_record + ".gs0"), expected);
    QCOMPARE(m_session->unsavedPlacements(), 0);
    QCOMPARE(m_prompter.texts(Shown::FileDialog), QStringList());
}

void PlayTest::playWithoutPlacementsStartsAtOnce()
{
    putStandIn(m_bin);
    Fixtures::writeFile(m_dir.filePath("level/level.md"), "ROM");
    Fixtures::writeFile(m_savestate, Fixtures::savestateBytes());
    m_prompter.files = {m_savestate};
    m_mdi->openStateAction()->trigger();
    // Opening the savestate has noted a dialog of its own. Once that is cleared, the size of 0
    // below speaks for Play alone: no question and no message about a save.
    m_prompter.shown.clear();
    // No tileset yet: nothing to save.
    m_mdi->playAction()->trigger();
    const QStringList record = waitForRecord();
    waitForWatchEnd(m_mdi->playCommand().launch());
    QCOMPARE(record.mid(1), (QStringList{"-s", native(m_savestate), native(m_dir.filePath("level/level.md"))}));
    QCOMPARE(m_prompter.shown.size(), 0);
    QCOMPARE(Fixtures::readFile(m_record + ".gs0"), Fixtures::savestateBytes());
}

void PlayTest::playAsksForTheGameOnceARun_data()
{
    QTest::addColumn<QStringList>("beside");
    // No match and two matches both leave Play without a single game to take, so it has to ask in
    // either row.
    QTest::newRow("none") << QStringList{};
    QTest::newRow("several") << QStringList{"level.bin", "level.gen"};
}

void PlayTest::playAsksForTheGameOnceARun()
{
    QFETCH(QStringList, beside);
    putStandIn(m_bin);
    for (const QString &file : beside)
        Fixtures::writeFile(m_dir.filePath("level/" + file), "ROM");
    // Neither the folder nor the name fits level.gs0, so only the answer to the dialog can lead
    // here. The spaces and brackets must also survive the way to the emulator.
    const QString game = m_dir.filePath("roms/The Game (1993).md");
    QVERIFY(QDir().mkpath(m_dir.filePath("roms")));
    Fixtures::writeFile(game, "ROM");
    openAndChooseTiles();
    m_prompter.files = {game};
    m_mdi->playAction()->trigger();
    QStringList record = waitForRecord();
    waitForWatchEnd(m_mdi->playCommand().launch());
    QCOMPARE(record.mid(1), (QStringList{"-s", native(m_savestate), native(game)}));
    // The file dialog is the only thing shown: no tile was placed, so there is no message about a
    // save either.
    QCOMPARE(m_prompter.shown.size(), 1);
    QCOMPARE(m_prompter.shown[0].kind, Shown::FileDialog);
    QCOMPARE(m_prompter.shown[0].title, QStringLiteral("Select Game ROM..."));

    // The second Play takes the same game without asking.
    QVERIFY(QFile::remove(m_record));
    m_prompter.shown.clear();
    m_mdi->playAction()->trigger();
    record = waitForRecord();
    waitForWatchEnd(m_mdi->playCommand().launch());
    QCOMPARE(record.mid(1), (QStringList{"-s", native(m_savestate), native(game)}));
    QCOMPARE(m_prompter.shown.size(), 0);
    // Nothing written but the savestate.
    QCOMPARE(QDir(m_dir.filePath("roms")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"The Game (1993).md"});
}

void PlayTest::playWithNoGameChosenStartsNothing_data()
{
    QTest::addColumn<QString>("chosen"); // under the test's folder; empty for Cancel
    QTest::addColumn<QString>("reason"); // of the warning; empty for none
    QTest::newRow("cancelled") << QString() << QString();
    // The reasons are the system's own texts for the errors, and the test builds the full warning
    // around them.
    QTest::newRow("a name with nothing there") << "roms/gone.md" << "No such file or directory";
    QTest::newRow("a folder") << "roms" << "Is a directory";
}

void PlayTest::playWithNoGameChosenStartsNothing()
{
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    putStandIn(m_bin);
    QVERIFY(QDir().mkpath(m_dir.filePath("roms")));
    openAndChooseTiles();
    // Joined to the folder, an empty name would become a path to the folder itself and no longer
    // mean Cancel.
    const QString game = chosen.isEmpty() ? QString() : m_dir.filePath(chosen);
    m_prompter.files = {game};
    m_mdi->playAction()->trigger();
    QCOMPARE(m_prompter.texts(Shown::FileDialog).size(), 1);
    QCOMPARE(m_prompter.texts(Shown::Warning),
             reason.isEmpty() ? QStringList()
                              : QStringList{QStringLiteral("Could not read %1: %2.").arg(native(game), reason)});
    QVERIFY(!m_mdi->playCommand().launch().watching());
    // Nothing signals that a program was not started, so a fixed wait gives a wrongly started one
    // the time to leave its record.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(m_record));
    // An answer that led to no launch must not be remembered, or the next Play would take it
    // without asking.
    QVERIFY(m_mdi->playCommand().chosenGame().isEmpty());
}

void PlayTest::playWithoutTheEmulator()
{
    // The game is in place, so the emulator is the only thing lacking and the one warning can only
    // be about it.
    Fixtures::writeFile(m_dir.filePath("level/level.bin"), "ROM");
    openAndChooseTiles();
    m_mdi->playAction()->trigger();
    QCOMPARE(m_prompter.shown.size(), 1);
    QCOMPARE(m_prompter.shown[0].kind, Shown::Warning);
    QCOMPARE(m_prompter.shown[0].title, QStringLiteral("MIRVO"));
#ifdef Q_OS_WIN
    QCOMPARE(m_prompter.shown[0].text, QStringLiteral("Play needs the blastem emulator: put blastem.exe and its files "
                                                      "beside mirvo.exe, or in a folder on the PATH"));
#else
    QCOMPARE(m_prompter.shown[0].text, QStringLiteral("Play needs the blastem emulator: install the blastem package"));
#endif
    QVERIFY(!m_mdi->playCommand().launch().watching());
}

void PlayTest::playWithAnEmulatorThatCannotStart()
{
    const QString program = QDir(m_bin).filePath(Emulator);
    Fixtures::writeFile(program, "\x7f" "ELF but not really");
    // With the execute bit set the file is accepted by the search, so the failure comes from the
    // start and not from a missing emulator.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    Fixtures::writeFile(m_dir.filePath("level/level.bin"), "ROM");
    openAndChooseTiles();
    m_mdi->playAction()->trigger();
    const QStringList warnings = m_prompter.texts(Shown::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].startsWith(QStringLiteral("Could not start %1: ").arg(native(program))), qPrintable(warnings[0]));
    QVERIFY(!m_mdi->playCommand().launch().watching());
}

void PlayTest::playAfterAFailedSaveStartsNothing()
{
    putStandIn(m_bin);
    Fixtures::writeFile(m_dir.filePath("level/level.bin"), "ROM");
    openAndChooseTiles();
    QTest::mouseClick(m_mdi->levelWindow()->mapTile(0), Qt::LeftButton);
    // A folder in the savestate's place makes the write fail whoever runs the test. Taking away
    // write permission would not stop root.
    QVERIFY(QFile::remove(m_savestate));
    QVERIFY(QDir(m_dir.filePath("level")).mkdir("level.gs0"));
    m_mdi->playAction()->trigger();
    // Exactly one warning, the save's own: Play adds none and goes no further.
    QCOMPARE(m_prompter.texts(Shown::Warning),
             QStringList{QStringLiteral("Could not write %1: Is a directory.").arg(native(m_savestate))});
    QVERIFY(!m_mdi->playCommand().launch().watching());
    QTest::qWait(300);
    QVERIFY(!QFile::exists(m_record));
    // The placement still counts as unsaved, so a failed save does not lose it.
    QCOMPARE(m_session->unsavedPlacements(), 1);
}

QTEST_MAIN(PlayTest)
#include "tst_play.moc"
