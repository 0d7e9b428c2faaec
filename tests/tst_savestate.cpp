/*
 * Tests loading a savestate into an EditorState and saving it back, in a real folder where files,
 * links, folders and system calls are made to change or fail at a chosen moment. A typical test
 * writes a file, loads it, edits LevelLayout, looks at the path, and hands WriteState both the
 * loaded file and the entry the look found. That entry stands for what the caller agreed to
 * overwrite, so a change after the look comes back as Changed with a fresh entry. The layout block
 * lies inside the image from byte 42104; bytes from 140408 on are a tail taken from the file at
 * the name.
 */
#include "editor/editorstate.h"
#include "savestate/savestate.h"
#include "support/childprocess.h"
#include "support/filesizelimit.h"
#include "support/fixtures.h"
#include "support/systemcalls.h"

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using SystemCalls::Call;
using SystemCalls::On;
using Kind = SavestateEntry::Kind;
using Result = SaveOutcome::Result;

// QTest::addColumn and QFETCH pass values through the meta-type system, so each enum used as a
// column type is declared to it here. The macro specialises a template and has to stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(On)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Result)
Q_DECLARE_METATYPE(SaveMethod)

namespace {

// Uses lstat, so a symbolic link is described itself and not what it leads to. The tests compare
// this with the stamp of a Link entry, which is the link's own.
struct stat statusOf(const QString &fileName)
{
    // Zeroed first, because a failed lstat leaves it as it is: for a path with nothing there, the
    // calls before and after a save give equal zeros, and saveFailures can compare them like any
    // other status.
    struct stat status {};
    lstat(QFile::encodeName(fileName).constData(), &status);
    return status;
}

// An outcome as a child process hands it back: the result, then the text.
QByteArray told(const SaveOutcome &outcome)
{
    // A save without any message still ends in the line break: the number, '\n' and no text.
    // Expected texts of child processes that saved cleanly therefore end in "\n".
    return QByteArray::number(int(outcome.result)) + '\n' + outcome.error.toUtf8();
}

// A file lease, as a program that holds the file takes it: while it lasts,
// another open of the file must wait for the holder.
class Lease
{
public:
    // The kernel grants a write lease while nobody else has the file open, so a test takes it
    // between a load and a save, not during one. A failed open or a refused lease is not reported
    // here but leaves isHeld() false.
    explicit Lease(const QString &fileName)
        : m_handle(open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC))
    {
        // The break of the lease is told with SIGIO, which would end the test.
        std::signal(SIGIO, SIG_IGN);
        // The short circuit keeps fcntl away from a descriptor of -1. The signal is ignored before
        // this line because another open may break the lease from the moment it is granted.
        m_held = m_handle >= 0 && fcntl(m_handle, F_SETLEASE, F_WRLCK) == 0;
    }
    // Closing the descriptor gives the lease back, so the end of the enclosing block is the moment
    // at which the file can be opened by others again.
    ~Lease()
    {
        if (m_handle >= 0)
            close(m_handle);
    }
    // A copy would hold the same descriptor number and close it a second time, perhaps after it
    // had been given to another file.
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    // Tests check this before they go on: without a lease the load or save would succeed, and the
    // failure under test would not be provoked.
    bool isHeld() const { return m_held; }

private:
    int m_handle;
    bool m_held = false;
};

} // namespace

// Qt Test calls each private slot as a test; one with a partner of the same name ending in _data
// runs once for each row the partner adds. A failing QVERIFY or QCOMPARE returns from the function
// it stands in, so anything that must be undone (limits, modes, descriptors, threads) is undone
// before the checks or by a destructor.
class SavestateTest : public QObject
{
    Q_OBJECT

private slots:
    // Not a test itself: Qt Test calls it by its name before each test function and before each
    // row of one.
    void init();

    void loadTakesBothBlocksFromTheirOffsets();
    void unchangedSaveRewritesTheSameBytes_data();
    void unchangedSaveRewritesTheSameBytes();
    void oneLayoutByteChangesOneFileByte_data();
    void oneLayoutByteChangesOneFileByte();
    void tailsOfAnyLengthAreKept_data();
    void tailsOfAnyLengthAreKept();
    void anyContentLoads();
    void aSavestateOpenedThroughALinkIsTheFileBehindIt();
    void aFailedSaveNamesTheSavestateAsOpened_data();
    void aFailedSaveNamesTheSavestateAsOpened();

    void loadFailureLeavesStateAlone_data();
    void loadFailureLeavesStateAlone();
    void aHeldFileSaysSo();
    void aSavestateCutShortWhileOpenedEndedEarly_data();
    void aSavestateCutShortWhileOpenedEndedEarly();
    void anInterruptedReadIsReadAgain();

    void whatStandsAtThePath_data();
    void whatStandsAtThePath();
    void saveRecreatesAVanishedFile_data();
    void saveRecreatesAVanishedFile();
    void saveLengthensAShortenedFile();
    void savePutsTheImageBackOverForeignChanges();
    void saveFailures_data();
    void saveFailures();
    void nothingButWhatWasAcceptedIsWritten_data();
    void nothingButWhatWasAcceptedIsWritten();
    void modeOwnerAndGroupAreKept_data();
    void modeOwnerAndGroupAreKept();

    void failedStepsLeaveTheSavestate_data();
    void failedStepsLeaveTheSavestate();
    void aSizeLimitFailsTheSaveWithNoLeftover();
    void aFailedFolderFlushStillSaves();
    void aKilledSaveLeavesOldOrNewBytes_data();
    void aKilledSaveLeavesOldOrNewBytes();
    void aFailedLookAtTheNewFileLeavesNothing();

    void aChangeAtTheExchangeIsPutBack_data();
    void aChangeAtTheExchangeIsPutBack();
    void aTailChangedWhileCopiedIsNotWritten_data();
    void aTailChangedWhileCopiedIsNotWritten();
    void withoutTheExchangeALookComesRightBeforeTheRename_data();
    void withoutTheExchangeALookComesRightBeforeTheRename();
    void aSaveRemovesWhatSavesCutShortLeft();
    void aSaveBesideLeavesTheOthersNewFile_data();
    void aSaveBesideLeavesTheOthersNewFile();
    void withoutLocksNothingIsRemoved();
    void aNewFileRemovedBeforeItsLockIsMadeAgain();
    void whatCameOutThatCannotGoBackIsNamed();
    void aSaveAfterTheExchangeIsKept();
    void withoutTheExchangeNothingIsReplacedUnasked_data();
    void withoutTheExchangeNothingIsReplacedUnasked();
    void anOldSavestateThatCannotBeRemovedIsNamed_data();
    void anOldSavestateThatCannotBeRemovedIsNamed();
    void twoSavesAtOnceKeepEachOthersSavestate();
    void aLinkPutAtTheNameJustBeforeTheOpenIsNoFile();
    void aReservationTheFileSystemCannotMakeStillSaves_data();
    void aReservationTheFileSystemCannotMakeStillSaves();

    void inPlaceAFullDiskGetsNoByte();
    void inPlaceAShortWriteGoesOnToTheReason();
    void inPlaceOnlyTheFileOpened();
    void inPlaceALastLookThatFailsStillSaves_data();
    void inPlaceALastLookThatFailsStillSaves();
    void inPlaceAnotherFileAtTheNameAfterAFailedLookIsAskedAbout();
    void inPlaceAFailedCloseAfterAFailedWriteGivesTheWritesReason();

    void aReadOnlySavestateIsRefused();
    void aFolderThatCannotBeListed();
    void opensAndSavesWithStandardInputClosed();
    void aFolderReplacedSinceTheOpening();
    void aFolderThatCannotTakeAFile_data();
    void aFolderThatCannotTakeAFile();
    void aReadOnlyFileSystemGetsNoOffer();

    void loadGivesTheStampOfTheFileRead();
    void saveGivesTheStampOfTheFileWritten_data();
    void saveGivesTheStampOfTheFileWritten();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Puts what kind names at name (in the folder, unless it is a full name)
    // and gives the file name to use.
    QString make(const QString &kind, const QString &name, int size = 0) const;
    // Fills m_state from the file, so an edit has to be made after this call or the load
    // overwrites it.
    SavestateFile open(const QString &fileName);
    // bytes written at fileName and opened, and layout byte 0 changed in the
    // editor: a save writes withTheEdit(bytes).
    SavestateFile openEdited(const QString &fileName, const QByteArray &bytes);
    static QByteArray withTheEdit(QByteArray bytes);
    // Saves over whatever stands at the path now.
    SaveOutcome save(const SavestateFile &opened, SaveMethod method = SaveMethod::Replace);
    // The hidden files left in folder (the test folder unless given).
    QStringList leftovers(const QString &folder = {}) const;
    // A folder for a step run as the unprivileged user, owned by that user.
    QString userFolder(const QString &name) const;
    // Every entry in the test folder, hidden ones too.
    QStringList entries() const;

    // Destroying the QTemporaryDir deletes the folder with what is in it. A test that takes rights
    // away from a folder inside gives them back, so that this deletion can work without root too.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Filled by open and written by save. A test that needs a second, differing state beside it
    // copies this one.
    std::unique_ptr<EditorState> m_state;
};

// Runs before each row, so a row starts with an empty folder and a fresh state, whatever the row
// before it left behind or however it ended.
void SavestateTest::init()
{
    // The new folder is made before the old pointer is replaced, so the two exist together for a
    // moment and cannot have the same name.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = std::make_unique<EditorState>();
}

// A kind without a branch here, such as "nothing" or "removed", makes nothing and just gives the
// name. The data tables rely on this for rows in which no file may stand at the path.
QString SavestateTest::make(const QString &kind, const QString &name, int size) const
{
    // A leading slash marks a full name. "/dev/zero" and names already built by path() pass
    // unchanged, while "short.gs0" lands in the test folder.
    const QString fileName = name.startsWith('/') ? name : path(name);
    if (kind == "file")
        Fixtures::writeFile(fileName, Fixtures::savestateBytes(size));
    else if (kind == "folder")
        QDir().mkdir(fileName);
    else if (kind == "fifo")
        mkfifo(QFile::encodeName(fileName).constData(), 0600);
    else if (kind == "link to a device")
        QFile::link("/dev/null", fileName);
    else if (kind == "link loop")
        symlink(QFile::encodeName(QFileInfo(fileName).fileName()).constData(), QFile::encodeName(fileName).constData());
    else if (kind == "under a file")
        Fixtures::writeFile(QFileInfo(fileName).path(), "plain");
    // Two branches above need their shape. The link loop's target is its own last name part, so
    // "loop.gs0" leads to "loop.gs0" in the same folder. For "under a file" the parent is written
    // as a plain file: "plain/level.gs0" makes a file called plain, and the full name can then
    // never be reached.
    return fileName;
}

// A load that fails prints its reason and gives an empty SavestateFile, so a test shows why its
// later comparisons fail. Tests about the failure itself call LoadState directly.
SavestateFile SavestateTest::open(const QString &fileName)
{
    QString error;
    // The optional tells failure from success; error is of use here just for the warning.
    const std::optional<SavestateFile> opened = LoadState(*m_state, fileName, &error);
    if (!opened)
        qWarning("%s", qPrintable(error));
    return opened.value_or(SavestateFile{});
}

// The order matters: the file must be written before it can be loaded, and the edit comes last
// because loading sets LevelLayout from the file.
SavestateFile SavestateTest::openEdited(const QString &fileName, const QByteArray &bytes)
{
    Fixtures::writeFile(fileName, bytes);
    const SavestateFile opened = open(fileName);
    // An exclusive or with 0xFF alters the byte whatever its value, for instance 0x12 to 0xED, so
    // old and new bytes can always be told apart.
    m_state->LevelLayout[0] ^= 0xFF;
    return opened;
}

// Layout byte 0 stands at byte 42104 of the file.
QByteArray SavestateTest::withTheEdit(QByteArray bytes)
{
    // The same operation openEdited does in memory, done on the file's bytes. Changing one of the
    // two without the other breaks each test that compares against this.
    bytes[42104] = char(bytes[42104] ^ 0xFF);
    return bytes;
}

// Looks and writes in one go, so whatever stands at the path at this moment counts as accepted,
// even a foreign file or a link. Changed can then come just from something that happens during the
// write. Tests about a change between look and write call WriteState themselves with an older
// entry.
SaveOutcome SavestateTest::save(const SavestateFile &opened, SaveMethod method)
{
    return WriteState(*m_state, opened, LookAtSavestate(opened), method);
}

// Matches names that begin with a dot and asks for files, so hidden folders and visible names such
// as level.gs0.mirvo-aside-XXXXXX are not counted. An empty list after a save means that its
// temporary file is gone.
QStringList SavestateTest::leftovers(const QString &folder) const
{
    return QDir(folder.isEmpty() ? m_dir->path() : folder).entryList(QStringList{".*"}, QDir::Files | QDir::Hidden);
}

// QDir::System is needed for links that lead nowhere and for FIFOs, which Qt leaves out otherwise.
// The order by name lets tests compare the result with a fixed list.
QStringList SavestateTest::entries() const
{
    return QDir(m_dir->path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Creates the folder and opens the way to it. Files put in it later by a root test process still
// belong to root, so the callers hand those over themselves.
QString SavestateTest::userFolder(const QString &name) const
{
    const QString folder = path(name);
    QDir().mkdir(folder);
    // The user must be able to reach it: the test folder is private.
    chmod(QFile::encodeName(m_dir->path()).constData(), 0755);
    // Just root can give a folder away. Run by an ordinary user, the folder stays the user's own,
    // and the tests work with that user's rights.
    if (geteuid() == 0)
        chown(QFile::encodeName(folder).constData(), ChildProcess::UnprivilegedUser, ChildProcess::UnprivilegedGroup);
    return folder;
}

void SavestateTest::loadTakesBothBlocksFromTheirOffsets()
{
    // Bytes from the fixture, so that the position a byte was taken from can be checked against
    // the same position in the file.
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);

    QString error;
    QVERIFY2(LoadState(*m_state, path("level.gs0"), &error), qPrintable(error));
    // The image is checked over its whole length, the part where the layout block lies included. A
    // load thus puts those bytes in both arrays, and a save takes them from LevelLayout.
    for (int i = 0; i < EditorState::ImageSize; ++i)
        QCOMPARE(m_state->StateImage[i], quint8(bytes[i]));
    for (int i = 0; i < EditorState::LayoutSize; ++i)
        QCOMPARE(m_state->LevelLayout[i], quint8(bytes[42104 + i]));
    // Spelt out with numbers: 42104 + 4096 = 46200. The loop above uses the same sum, so this line
    // guards the byte past the first 4096 even if LayoutSize were made smaller.
    QCOMPARE(m_state->LevelLayout[4096], quint8(bytes[46200]));
}

// The two methods reach the disk in different ways, one through a new file put at the name and one
// by writing the file itself, and have to agree when nothing was edited.
void SavestateTest::unchangedSaveRewritesTheSameBytes_data()
{
    QTest::addColumn<SaveMethod>("method");
    QTest::newRow("new file") << SaveMethod::Replace;
    QTest::newRow("in place") << SaveMethod::InPlace;
}

void SavestateTest::unchangedSaveRewritesTheSameBytes()
{
    QFETCH(SaveMethod, method);
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    const SaveOutcome outcome = save(open(path("level.gs0")), method);
    QVERIFY2(outcome.result == Result::Saved, qPrintable(outcome.error));
    // Checked besides the result, because Saved can come with a warning in error, as when the
    // folder's flush fails.
    QCOMPARE(outcome.error, QString());
    QCOMPARE(Fixtures::readFile(path("level.gs0")), bytes);
    QCOMPARE(leftovers(), QStringList());
}

// The offset is 42104 plus the index: 256 gives 42360, 4095 gives 46199 and 4096 gives 46200. The
// last two stand on either side of the 4096-byte mark, where a layout block taken as 4096 bytes
// long would lose its last byte.
void SavestateTest::oneLayoutByteChangesOneFileByte_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("offset");
    QTest::newRow("first") << 0 << qint64(42104);
    QTest::newRow("row 1") << 256 << qint64(42360);
    QTest::newRow("4095") << 4095 << qint64(46199);
    QTest::newRow("4096, work RAM 0x9000") << 4096 << qint64(46200);
}

void SavestateTest::oneLayoutByteChangesOneFileByte()
{
    QFETCH(int, index);
    QFETCH(qint64, offset);
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    const SavestateFile opened = open(path("level.gs0"));

    m_state->LevelLayout[index] ^= 0xFF;
    QCOMPARE(save(opened).result, Result::Saved);

    // Comparing the whole file, not just the one byte, also shows that no neighbour moved or
    // changed.
    QByteArray expected = bytes;
    expected[offset] = char(expected[offset] ^ 0xFF);
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
}

// The sizes are the image's 140408 bytes plus a tail. The rows step across 64 KiB by one byte each
// way, where copying in parts of that size could drop or repeat a byte: 65535 fills less than one
// part, 65536 exactly one, and 65537 needs a second for its last byte.
void SavestateTest::tailsOfAnyLengthAreKept_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<SaveMethod>("method");
    QTest::newRow("no tail") << 140408 << SaveMethod::Replace;
    QTest::newRow("1 byte") << 140409 << SaveMethod::Replace;
    QTest::newRow("64 KiB less 1") << 140408 + 65535 << SaveMethod::Replace;
    QTest::newRow("64 KiB") << 140408 + 65536 << SaveMethod::Replace;
    QTest::newRow("64 KiB and 1") << 140408 + 65537 << SaveMethod::Replace;
    QTest::newRow("1 MB") << 1000000 << SaveMethod::Replace;
    QTest::newRow("1 MB, in place") << 1000000 << SaveMethod::InPlace;
}

void SavestateTest::tailsOfAnyLengthAreKept()
{
    QFETCH(int, size);
    QFETCH(SaveMethod, method);
    const QByteArray bytes = Fixtures::savestateBytes(size);
    Fixtures::writeFile(path("long.gs1"), bytes);
    const SavestateFile opened = open(path("long.gs1"));
    // The last byte of the image, just before the tail begins. It shows that a longer file is
    // still loaded to the image's end.
    QCOMPARE(m_state->StateImage[140407], quint8(bytes[140407]));

    m_state->LevelLayout[10] = 0xAB;
    QCOMPARE(save(opened, method).result, Result::Saved);

    QByteArray expected = bytes;
    // Layout byte 10 is file byte 42104 + 10 = 42114. All else in the expected file, tail
    // included, is what was there before.
    expected[42114] = char(0xAB);
    QCOMPARE(Fixtures::readFile(path("long.gs1")), expected);
}

void SavestateTest::anyContentLoads()
{
    // No signature is checked: text of the right length is a savestate too.
    QByteArray text(140408, 'x');
    Fixtures::writeFile(path("notes.txt"), text);
    QString error;
    QVERIFY2(LoadState(*m_state, path("notes.txt"), &error), qPrintable(error));
    // Index 0 comes from byte 42104 of the text, so the load used the fixed offsets without asking
    // what the content is.
    QCOMPARE(m_state->LevelLayout[0], quint8('x'));
}

void SavestateTest::aSavestateOpenedThroughALinkIsTheFileBehindIt()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    QDir().mkdir(path("slots"));
    Fixtures::writeFile(path("slots/level.gs0"), bytes);
    // The link's target is relative to the link's folder. The save must still find the file from
    // the resolved path that the load kept.
    QVERIFY(QFile::link("slots/level.gs0", path("link.gs0")));
    const SavestateFile opened = open(path("link.gs0"));
    // The path kept is the target's. A rename onto the link's own name would replace the link with
    // a plain file and leave the target with its old bytes.
    QCOMPARE(opened.path, path("slots/level.gs0"));
    m_state->LevelLayout[1] = 0x11;

    QCOMPARE(save(opened).result, Result::Saved);
    QByteArray expected = bytes;
    expected[42105] = 0x11;
    QCOMPARE(Fixtures::readFile(path("slots/level.gs0")), expected);
    QVERIFY(QFileInfo(path("link.gs0")).isSymLink());
    QCOMPARE(QFile::symLinkTarget(path("link.gs0")), path("slots/level.gs0"));
    // The new file is made beside the target, in slots, so that is where a leftover would be, not
    // in the folder of the link.
    QCOMPARE(leftovers(path("slots")), QStringList());
}

// In both rows the path typed differs from the file's real path: once the last part is a link,
// once a folder on the way. The message has to show what the user opened, although the save works
// on the resolved path.
void SavestateTest::aFailedSaveNamesTheSavestateAsOpened_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened");
    QTest::newRow("a link to the file") << "link.gs0" << "slots/level.gs0" << "link.gs0";
    QTest::newRow("a link to its folder") << "linked" << "slots" << "linked/level.gs0";
}

void SavestateTest::aFailedSaveNamesTheSavestateAsOpened()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, opened);
    const QByteArray bytes = Fixtures::savestateBytes();
    QDir().mkdir(path("slots"));
    Fixtures::writeFile(path("slots/level.gs0"), bytes);
    QVERIFY(QFile::link(path(target), path(link)));
    const SavestateFile file = open(path(opened));
    m_state->LevelLayout[0] ^= 0xFF;
    SaveOutcome outcome;
    {
        // 45000 bytes is less than the 140408 of the image, so the save cannot complete. The limit
        // ends with the block, before the checks.
        FileSizeLimit full(45000);
        QVERIFY(full.isSet());
        outcome = save(file);
    }
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error, QStringLiteral("Could not write %1: File too large.").arg(path(opened)));
    QCOMPARE(Fixtures::readFile(path("slots/level.gs0")), bytes);
}

// The reason is either the system's text for the error or the loader's own words. "Too short" is
// decided from the size: 140407 bytes is refused, 140408 loads. The 46201-byte row reaches just
// past layout byte 4096 at 46200, and is refused all the same because the image is not whole.
void SavestateTest::loadFailureLeavesStateAlone_data()
{
    QTest::addColumn<QString>("kind"); // what make puts at the name
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "nothing" << "missing.gs0" << 0 << "No such file or directory";
    QTest::newRow("folder") << "folder" << "folder.gs0" << 0 << "Is a directory";
    QTest::newRow("FIFO") << "fifo" << "fifo.gs0" << 0 << "it is not a regular file";
    QTest::newRow("device") << "nothing" << "/dev/zero" << 0 << "it is not a regular file";
    QTest::newRow("link to a device") << "link to a device" << "null.gs0" << 0 << "it is not a regular file";
    QTest::newRow("link to itself") << "link loop" << "loop.gs0" << 0 << "Too many levels of symbolic links";
    QTest::newRow("a plain file as its folder") << "under a file" << "plain/level.gs0" << 0 << "Not a directory";
    QTest::newRow("empty") << "file" << "empty.gs0" << 0 << "it holds 0 bytes, but a savestate has 140408 bytes";
    QTest::newRow("short") << "file" << "short.gs0" << 46201 << "it holds 46201 bytes, but a savestate has 140408 bytes";
    QTest::newRow("one short") << "file" << "almost.gs0" << 140407
                               << "it holds 140407 bytes, but a savestate has 140408 bytes";
}

void SavestateTest::loadFailureLeavesStateAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, reason);
    const QString fileName = make(kind, name, size);

    // Two patterns that differ from each other and cover both arrays. If the loader filled either
    // of them before it was sure of the whole file, a byte would no longer match.
    m_state->StateImage.fill(0x5A);
    m_state->LevelLayout.fill(0xA5);
    QString error;
    QVERIFY(!LoadState(*m_state, fileName, &error));
    // The path in the message is the one passed in, also for the link rows, where it is the link
    // that is named.
    QCOMPARE(error, QStringLiteral("Could not read %1: %2.").arg(fileName, reason));
    QVERIFY(std::all_of(m_state->StateImage.begin(), m_state->StateImage.end(), [](quint8 b) { return b == 0x5A; }));
    QVERIFY(std::all_of(m_state->LevelLayout.begin(), m_state->LevelLayout.end(), [](quint8 b) { return b == 0xA5; }));
}

// An open that would have to wait for the lease holder fails at once with a reason, for the load
// and for the save. Each lease lives in a block of its own, since the plain open between them and
// the last save need the file free.
void SavestateTest::aHeldFileSaysSo()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    const QString held = QStringLiteral("another program is using the file; try again in a moment");
    {
        Lease lease(path("level.gs0"));
        QVERIFY(lease.isHeld());
        QString error;
        QVERIFY(!LoadState(*m_state, path("level.gs0"), &error));
        QCOMPARE(error, QStringLiteral("Could not read %1: %2.").arg(path("level.gs0"), held));
    }
    const SavestateFile opened = open(path("level.gs0"));
    m_state->LevelLayout[0] ^= 0xFF;
    {
        Lease lease(path("level.gs0"));
        QVERIFY(lease.isHeld());
        const SaveOutcome outcome = save(opened);
        QCOMPARE(outcome.result, Result::Failed);
        QCOMPARE(outcome.error, QStringLiteral("Could not write %1: %2.").arg(path("level.gs0"), held));
    }
    // The refused save left the old bytes, and the same SavestateFile is still good for the next
    // try, which succeeds once the lease is gone.
    QCOMPARE(Fixtures::readFile(path("level.gs0")), bytes);
    QCOMPARE(save(opened).result, Result::Saved);
}

// The cuts fall on either side of the layout block: 30000 is before 42104, 43000 is inside the
// block, and 100000 is past it but short of 140408. In the last case the layout could be read
// whole, yet the load must still fail.
void SavestateTest::aSavestateCutShortWhileOpenedEndedEarly_data()
{
    QTest::addColumn<int>("length"); // what the file holds once another program cut it
    QTest::newRow("before the layout block") << 30000;
    QTest::newRow("inside the layout block") << 43000;
    QTest::newRow("inside the image, past the layout block") << 100000;
}

void SavestateTest::aSavestateCutShortWhileOpenedEndedEarly()
{
    QFETCH(int, length);
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, Fixtures::savestateBytes());
    m_state->StateImage.fill(0x5A);
    m_state->LevelLayout.fill(0xA5);

    // Long enough when looked at; cut short before its first byte is read.
    QString error;
    {
        // The cut is made at the first read of a file, after the size was found to be enough. The
        // loader thus has to notice the short read itself and cannot rely on the size it saw.
        const SystemCalls::Hold other(Call::Read, [&] { QVERIFY(QFile::resize(file, length)); }, 1, On::Files);
        QVERIFY(!LoadState(*m_state, file, &error));
        // Shows that the cut took place during the load. Without this check a loader that never
        // reached the read would be judged by its error text alone.
        QVERIFY(other.held());
    }
    QCOMPARE(error, QStringLiteral("Could not read %1: the file ended early.").arg(file));
    QVERIFY(std::all_of(m_state->StateImage.begin(), m_state->StateImage.end(), [](quint8 b) { return b == 0x5A; }));
    QVERIFY(std::all_of(m_state->LevelLayout.begin(), m_state->LevelLayout.end(), [](quint8 b) { return b == 0xA5; }));
}

void SavestateTest::anInterruptedReadIsReadAgain()
{
    // A signal lands on the first read of the open, then on the first read of
    // the bytes after the image at the save.
    const QByteArray bytes = Fixtures::savestateBytes(150000);
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, bytes);
    QString error;
    std::optional<SavestateFile> opened;
    {
        // One read fails with EINTR and the ones after it go through, so a loader that reads again
        // succeeds, while one that gives up or counts the failed read as data does not.
        const SystemCalls::Failure interrupted(Call::Read, EINTR, On::Files, 1);
        opened = LoadState(*m_state, file, &error);
    }
    QVERIFY2(opened, qPrintable(error));
    // Both ends of both blocks are compared, so a read begun again at a wrong position would show
    // up at one end or the other.
    QCOMPARE(m_state->LevelLayout[0], quint8(bytes.at(42104)));
    QCOMPARE(m_state->LevelLayout[4096], quint8(bytes.at(42104 + 4096)));
    QCOMPARE(m_state->StateImage[0], quint8(bytes.at(0)));
    QCOMPARE(m_state->StateImage[140407], quint8(bytes.at(140407)));

    m_state->LevelLayout[0] ^= 0xFF;
    SaveOutcome outcome;
    {
        // The file has 150000 - 140408 = 9592 bytes after the image, so the save has something to
        // read. Without a tail the failure would have no read to land on.
        const SystemCalls::Failure interrupted(Call::Read, EINTR, On::Files, 1);
        outcome = save(*opened);
    }
    QVERIFY2(outcome.result == Result::Saved, qPrintable(outcome.error));
    QCOMPARE(outcome.error, QString());
    const QByteArray edited = withTheEdit(bytes);
    QCOMPARE(Fixtures::readFile(file), edited);
}

// Each row alters one thing the look must notice. One byte more with the time put back leaves just
// the size to tell; one nanosecond later leaves just the time; a copy with the same bytes and time
// leaves just the file's identity. A changed size or time of the same file is Rewritten, another
// file at the name is Replaced.
void SavestateTest::whatStandsAtThePath_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("target");
    QTest::newRow("untouched") << "none" << Kind::Opened << "";
    QTest::newRow("one byte longer, same time") << "longer" << Kind::Rewritten << "";
    QTest::newRow("one nanosecond later") << "later" << Kind::Rewritten << "";
    QTest::newRow("replaced by a copy of the same time") << "replaced" << Kind::Replaced << "";
    QTest::newRow("a hard link to another file") << "hard link" << Kind::Replaced << "";
    QTest::newRow("a link to another file") << "link" << Kind::Link << "other/victim.gs0";
    QTest::newRow("a link to nothing") << "dangling" << Kind::Link << "other/nothing.gs0";
    QTest::newRow("removed") << "removed" << Kind::Missing << "";
    QTest::newRow("a folder") << "folder" << Kind::Unusable << "";
    QTest::newRow("a FIFO") << "fifo" << Kind::Unusable << "";
    QTest::newRow("its folder gone") << "folder gone" << Kind::Unusable << "";
    QTest::newRow("its folder replaced") << "folder replaced" << Kind::Unusable << "";
}

void SavestateTest::whatStandsAtThePath()
{
    QFETCH(QString, change);
    QFETCH(Kind, kind);
    QFETCH(QString, target);
    const QByteArray bytes = Fixtures::savestateBytes();
    // The file sits in a folder of its own so that the last rows can remove or replace that folder
    // without touching the test folder.
    QDir().mkdir(path("slots"));
    QDir().mkdir(path("slots/other"));
    const QString file = path("slots/level.gs0");
    Fixtures::writeFile(file, bytes);
    Fixtures::writeFile(path("slots/other/victim.gs0"), Fixtures::savestateBytes(140408, 3));
    // A fixed time in the past, so that the rows below can set it back exactly, or move it by a
    // single nanosecond from 5 to 6.
    Fixtures::setModified(file, 1000000000, 5);
    const SavestateFile opened = open(file);

    const QByteArray name = QFile::encodeName(file);
    if (change == "longer") {
        Fixtures::writeFile(file, bytes + 'x');
        Fixtures::setModified(file, 1000000000, 5);
    } else if (change == "later") {
        Fixtures::setModified(file, 1000000000, 6);
    } else if (change == "replaced") {
        Fixtures::replaceFile(file, bytes);
        Fixtures::setModified(file, 1000000000, 5);
    } else if (change == "hard link") {
        QVERIFY(QFile::remove(file));
        QCOMPARE(link(QFile::encodeName(path("slots/other/victim.gs0")).constData(), name.constData()), 0);
    } else if (change == "link" || change == "dangling") {
        QVERIFY(QFile::remove(file));
        QCOMPARE(symlink(QFile::encodeName(target).constData(), name.constData()), 0);
    } else if (change == "removed" || change == "folder" || change == "fifo") {
        QVERIFY(QFile::remove(file));
        // For "removed" this makes nothing, since make has no such kind; for the other two a
        // folder or a FIFO takes the place of the file.
        make(change, file);
    } else if (change == "folder gone") {
        QVERIFY(QDir(path("slots")).removeRecursively());
    } else if (change == "folder replaced") {
        QVERIFY(QDir(m_dir->path()).rename("slots", "moved"));
        QVERIFY(QDir().mkdir(path("slots")));
        // The new folder holds a file with the same name and bytes, so just the folder's own
        // identity tells it from the one the savestate was opened in.
        Fixtures::writeFile(file, bytes);
    }
    const SavestateEntry entry = LookAtSavestate(opened);
    QCOMPARE(entry.kind, kind);
    // A link's target is given as it is written in the link, relative and unresolved, even if
    // nothing is there.
    QCOMPARE(entry.target, target);
    // The stamp belongs to the entry at the name, which for a link is the link itself. The later
    // comparison of entries rests on it.
    if (kind == Kind::Link || kind == Kind::Replaced || kind == Kind::Rewritten)
        QVERIFY(entry.stamp == FileStamp::fromStatus(statusOf(file)));
}

// A new file's mode is 0666 without the bits in the umask: 022 gives 0644, 002 gives 0664 and 077
// gives 0600.
void SavestateTest::saveRecreatesAVanishedFile_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode"); // of the file written anew
    QTest::newRow("umask 022") << 022 << 0644;
    QTest::newRow("umask 002") << 002 << 0664;
    QTest::newRow("umask 077") << 077 << 0600;
}

void SavestateTest::saveRecreatesAVanishedFile()
{
    QFETCH(int, umask);
    QFETCH(int, mode);
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    // The old file has 0600, so in the first two rows the expected mode can come from the umask
    // alone and not from a remembered mode.
    QCOMPARE(chmod(QFile::encodeName(path("level.gs0")).constData(), 0600), 0);
    const SavestateFile opened = open(path("level.gs0"));
    m_state->LevelLayout[4096] = 0x42;
    QVERIFY(QFile::remove(path("level.gs0")));

    QCOMPARE(LookAtSavestate(opened).kind, Kind::Missing);
    // A new file, as any program makes one: the user's umask decides its mode.
    const mode_t before = ::umask(mode_t(umask));
    // The call sits between setting and restoring the umask, which belongs to the whole process.
    // It is restored before the checks, because one that fails returns at once. The leading colons
    // reach the function past the local variable of the same name.
    const SaveOutcome outcome = save(opened);
    ::umask(before);
    QCOMPARE(outcome.result, Result::Saved);
    QByteArray expected = bytes;
    expected[46200] = 0x42;
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
    QCOMPARE(statusOf(path("level.gs0")).st_mode & 07777, mode_t(mode));
}

void SavestateTest::saveLengthensAShortenedFile()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    const SavestateFile opened = open(path("level.gs0"));
    // Cut down to 100 bytes, the file has nothing past byte 140408, so the save writes the image
    // from memory and adds no tail: 140408 bytes again.
    Fixtures::writeFile(path("level.gs0"), QByteArray(100, 'z'));

    QCOMPARE(save(opened).result, Result::Saved);
    QCOMPARE(Fixtures::readFile(path("level.gs0")), bytes);
}

void SavestateTest::savePutsTheImageBackOverForeignChanges()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    const SavestateFile opened = open(path("level.gs0"));
    m_state->LevelLayout[300] = 0x07;
    // The same length but other content, so the foreign bytes would show anywhere in the file if
    // they came through. Within the image the save takes everything from memory; it would keep
    // foreign bytes just in a tail, and this file has none.
    Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes(140408, 99));

    QCOMPARE(save(opened).result, Result::Saved);
    QByteArray expected = bytes;
    expected[42104 + 300] = 0x07;
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
}

// In these rows even accepting what stands at the name does not help: the save fails and does not
// offer another way.
void SavestateTest::saveFailures_data()
{
    QTest::addColumn<QString>("kind"); // what stands at the name at the save
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder at the name") << "folder" << "Is a directory";
    QTest::newRow("a FIFO at the name") << "fifo" << "it is not a regular file";
    QTest::newRow("folder gone") << "folder gone" << "No such file or directory";
}

void SavestateTest::saveFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QDir().mkdir(path("slots"));
    const QString file = path("slots/level.gs0");
    Fixtures::writeFile(file, Fixtures::savestateBytes());
    const SavestateFile opened = open(file);
    QVERIFY(QFile::remove(file));
    if (kind == "folder gone")
        QVERIFY(QDir().rmdir(path("slots")));
    else
        make(kind, file);
    // With the folder gone there is nothing to look at and both statuses are zero, so the
    // comparisons below hold for that row too.
    const struct stat before = statusOf(file);

    const SaveOutcome outcome = WriteState(*m_state, opened, LookAtSavestate(opened));
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error, QStringLiteral("Could not write %1: %2.").arg(file, reason));
    // Whatever stands at the name is left as it was.
    const struct stat after = statusOf(file);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(leftovers(path("slots")), QStringList());
}

// "Dangling" leads to a file that does not exist. Opening it for writing through the link would
// create that file, which the test checks did not happen.
void SavestateTest::nothingButWhatWasAcceptedIsWritten_data()
{
    QTest::addColumn<QString>("swap");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("a link to another file") << "link" << Kind::Link;
    QTest::newRow("a hard link to another file") << "hard link" << Kind::Replaced;
    QTest::newRow("a link to nothing") << "dangling" << Kind::Link;
}

void SavestateTest::nothingButWhatWasAcceptedIsWritten()
{
    QFETCH(QString, swap);
    QFETCH(Kind, kind);
    const QByteArray bytes = Fixtures::savestateBytes();
    const QByteArray victim = Fixtures::savestateBytes(150000, 3);
    QDir().mkdir(path("other"));
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, bytes);
    Fixtures::writeFile(path("other/victim.gs0"), victim);
    const SavestateFile opened = open(file);
    m_state->LevelLayout[5] ^= 0xFF;

    // The entry changes after the look that found the file opened, before
    // the save: the save finds it and writes nothing.
    const SavestateEntry looked = LookAtSavestate(opened);
    QCOMPARE(looked.kind, Kind::Opened);
    // The look above said Opened, and that entry is now out of date. The save is given it on
    // purpose, to show that WriteState compares it with what stands there at the time of writing.
    QVERIFY(QFile::remove(file));
    const QByteArray name = QFile::encodeName(file);
    if (swap == "hard link")
        QCOMPARE(link(QFile::encodeName(path("other/victim.gs0")).constData(), name.constData()), 0);
    else
        QCOMPARE(symlink(swap == "link" ? "other/victim.gs0" : "other/nothing.gs0", name.constData()), 0);

    const SaveOutcome refused = WriteState(*m_state, opened, looked);
    QCOMPARE(refused.result, Result::Changed);
    QCOMPARE(refused.entry.kind, kind);
    // The entry returned equals a fresh look, so a caller can show it to the user and pass it back
    // as the accepted one without looking again.
    QVERIFY(refused.entry == LookAtSavestate(opened));
    QCOMPARE(Fixtures::readFile(path("other/victim.gs0")), victim);
    QCOMPARE(QFileInfo(file).isSymLink(), swap != "hard link");
    QVERIFY(!QFileInfo::exists(path("other/nothing.gs0")));

    // Accepted, the entry itself is replaced; what it led to stays as it was.
    const SaveOutcome saved = WriteState(*m_state, opened, refused.entry);
    QVERIFY2(saved.result == Result::Saved, qPrintable(saved.error));
    // Layout byte 5 is file byte 42109. With the hard link, the victim's 150000 - 140408 = 9592
    // tail bytes follow the image; behind a symbolic link no tail is taken, so the result has
    // 140408 bytes.
    QByteArray expected = bytes;
    expected[42109] = char(expected[42109] ^ 0xFF);
    if (swap == "hard link") // its tail is the hard-linked file's
        expected += victim.mid(140408);
    QCOMPARE(Fixtures::readFile(file), expected);
    QVERIFY(!QFileInfo(file).isSymLink());
    QCOMPARE(Fixtures::readFile(path("other/victim.gs0")), victim);
    QVERIFY(!QFileInfo::exists(path("other/nothing.gs0")));
    QCOMPARE(leftovers(), QStringList());
}

// Includes the set-id and sticky bits, which the usual 0777 mask would drop. That is why the
// checks use 07777.
void SavestateTest::modeOwnerAndGroupAreKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0604") << 0604;
    QTest::newRow("setgid, 2664") << 02664;
    QTest::newRow("setuid, 4755") << 04755;
    QTest::newRow("sticky, 1644") << 01644;
}

void SavestateTest::modeOwnerAndGroupAreKept()
{
    QFETCH(int, mode);
    const QByteArray bytes = Fixtures::savestateBytes();
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, bytes);
    const QByteArray name = QFile::encodeName(file);
    // Only root can hand a file to someone else.
    const uid_t owner = geteuid() == 0 ? 4321 : geteuid();
    const gid_t group = geteuid() == 0 ? 8765 : getegid();
    QCOMPARE(chown(name.constData(), owner, group), 0);
    // After the owner: a change of owner takes the set-id bits away.
    QCOMPARE(chmod(name.constData(), mode_t(mode)), 0);
    QCOMPARE(statusOf(file).st_mode & 07777, mode_t(mode));
    // Keeps the old file alive under a second name. Its inode number therefore cannot be given to
    // the new file, and the comparison of inodes below is sound.
    QCOMPARE(link(name.constData(), QFile::encodeName(path("hard.gs0")).constData()), 0);
    const SavestateFile opened = open(file);
    m_state->LevelLayout[0] ^= 0xFF;

    QCOMPARE(save(opened).result, Result::Saved);
    const struct stat after = statusOf(file);
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_gid, group);
    // Another inode at the name means that a new file was put there, and owner, group and mode had
    // to be given to it rather than simply being kept.
    QVERIFY(after.st_ino != opened.stamp.inode);
    // A hard link to the savestate keeps the file as it was.
    QCOMPARE(Fixtures::readFile(path("hard.gs0")), bytes);
}

// Each row makes one step fail. NoNewFile is expected where the new copy is what cannot be had: no
// right to create it, no space or quota for it, or no right to give it the owner. Failed is for
// the other errors, such as EIO or a read-only file system. Errors for lack of space count as
// NoNewFile at whichever step they appear: reserving, writing, flushing or closing.
void SavestateTest::failedStepsLeaveTheSavestate_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("failure");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("passing"); // calls of that kind that go through first
    const Result failed = Result::Failed;
    const Result noNewFile = Result::NoNewFile;
    QTest::newRow("no right to create") << Call::CreateFile << EACCES << noNewFile << "Permission denied" << 0;
    QTest::newRow("read-only file system") << Call::CreateFile << EROFS << failed << "Read-only file system" << 0;
    QTest::newRow("busy creating") << Call::CreateFile << EAGAIN << failed << "Resource temporarily unavailable"
                                   << 0;
    QTest::newRow("no room") << Call::Reserve << ENOSPC << noNewFile << "No space left on device" << 0;
    QTest::newRow("quota") << Call::Reserve << EDQUOT << noNewFile << "Disk quota exceeded" << 0;
    QTest::newRow("reading the bytes after the image") << Call::Read << EIO << failed << "Input/output error" << 0;
    QTest::newRow("write EIO") << Call::Write << EIO << failed << "Input/output error" << 0;
    QTest::newRow("write ENOSPC") << Call::Write << ENOSPC << noNewFile << "No space left on device" << 0;
    // The image goes in; the bytes after it find the disk full.
    QTest::newRow("write after the image, ENOSPC") << Call::Write << ENOSPC << noNewFile << "No space left on device"
                                                   << 1;
    QTest::newRow("write after the image, EDQUOT") << Call::Write << EDQUOT << noNewFile << "Disk quota exceeded" << 1;
    QTest::newRow("write after the image, EIO") << Call::Write << EIO << failed << "Input/output error" << 1;
    QTest::newRow("owner") << Call::SetOwner << EPERM << noNewFile
                           << "it cannot be given the savestate's owner and group (Operation not permitted)" << 0;
    QTest::newRow("mode") << Call::SetMode << EIO << failed << "Input/output error" << 0;
    QTest::newRow("flush EIO") << Call::Flush << EIO << failed << "Input/output error" << 0;
    QTest::newRow("flush ENOSPC") << Call::Flush << ENOSPC << noNewFile << "No space left on device" << 0;
    QTest::newRow("close EIO") << Call::Close << EIO << failed << "Input/output error" << 0;
    QTest::newRow("close EDQUOT") << Call::Close << EDQUOT << noNewFile << "Disk quota exceeded" << 0;
    QTest::newRow("rename") << Call::Rename << EBUSY << failed << "Device or resource busy" << 0;
}

void SavestateTest::failedStepsLeaveTheSavestate()
{
    QFETCH(Call, call);
    QFETCH(int, failure);
    QFETCH(Result, result);
    QFETCH(QString, reason);
    QFETCH(int, passing);
    // 150000 bytes leave a tail of 9592, so there is a read to fail and a second write after the
    // image. The rows with one passing call need that second write.
    const QByteArray bytes = Fixtures::savestateBytes(150000);
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, bytes);
    SaveOutcome outcome;
    {
        // One call fails, after the given number have gone through: with passing 1, the write of
        // the image succeeds and the write of the tail gets the error.
        SystemCalls::Failure failing(call, failure, SystemCalls::On::Files, 1, passing);
        outcome = save(opened);
    }
    QCOMPARE(outcome.result, result);
    QCOMPARE(outcome.error, result == Result::Failed
                                ? QStringLiteral("Could not write %1: %2.").arg(file, reason)
                                : QStringLiteral("Could not write a new copy of %1 in its folder: %2.").arg(file, reason));
    // Nothing was put at the name, so there is no stamp to remember, and the caller goes on using
    // the one from the load.
    QVERIFY(!outcome.written);
    QCOMPARE(Fixtures::readFile(file), bytes);
    QCOMPARE(leftovers(), QStringList());
    // Nothing changed: the next save finds the file as it was opened.
    QCOMPARE(LookAtSavestate(opened).kind, Kind::Opened);
    // The error was used up by the one failing call, so this save runs normally and shows that the
    // failed one left nothing in its way.
    QCOMPARE(save(opened).result, Result::Saved);
}

void SavestateTest::aSizeLimitFailsTheSaveWithNoLeftover()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, bytes);
    SaveOutcome outcome;
    {
        // The image needs 140408 bytes and may have 45000. The new file is cut off part-way, and
        // the save has to remove it itself.
        FileSizeLimit full(45000);
        QVERIFY(full.isSet());
        outcome = save(opened);
    }
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error, QStringLiteral("Could not write %1: File too large.").arg(file));
    QCOMPARE(Fixtures::readFile(file), bytes);
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(LookAtSavestate(opened).kind, Kind::Opened);
}

// By the time the folder is flushed the new file is at its name. The save therefore counts as
// Saved, with a warning in error rather than a failure.
void SavestateTest::aFailedFolderFlushStillSaves()
{
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, Fixtures::savestateBytes());
    const SavestateFile opened = open(file);
    m_state->LevelLayout[0] = 0x33;
    SaveOutcome outcome;
    {
        // Limited to folders: the flush of the new file itself must go through, or the save would
        // stop before the name is touched.
        SystemCalls::Failure failing(Call::Flush, EIO, SystemCalls::On::Folders);
        outcome = save(opened);
    }
    QCOMPARE(outcome.result, Result::Saved);
    QCOMPARE(outcome.error, QStringLiteral("%1 was saved, but its folder could not be flushed to the disk: "
                                           "Input/output error. A power cut now may still undo the save.")
                                .arg(file));
    QCOMPARE(Fixtures::readFile(file).at(42104), char(0x33));
    QVERIFY(outcome.written);
    QCOMPARE(LookAtSavestate(*outcome.written).kind, Kind::Opened);
}

// One row for each point at which a process may die, with what must then be in the folder. The
// count says which call of that kind is meant: write 1 is the image, 2 and 3 are the two parts of
// the tail. Where saved is false the name must give the old bytes, or, once the file was moved
// aside and not yet replaced, the old bytes must stand whole under the visible aside name.
void SavestateTest::aKilledSaveLeavesOldOrNewBytes_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("after");
    QTest::addColumn<On>("on");
    QTest::addColumn<bool>("exchange"); // the file system takes the exchange
    QTest::addColumn<bool>("saved");    // the name holds the new bytes
    QTest::addColumn<bool>("aside");    // the old bytes are at level.gs0.mirvo-aside-XXXXXX
    QTest::addColumn<int>("leftovers");
    QTest::newRow("creating the new file") << Call::CreateFile << 1 << false << On::Any << true << false << false << 0;
    QTest::newRow("just after creating it") << Call::CreateFile << 1 << true << On::Any << true << false << false << 1;
    QTest::newRow("setting its space aside") << Call::Reserve << 1 << false << On::Files << true << false << false << 1;
    QTest::newRow("writing the image") << Call::Write << 1 << false << On::Files << true << false << false << 1;
    QTest::newRow("copying the tail") << Call::Write << 2 << false << On::Files << true << false << false << 1;
    QTest::newRow("after the tail's last write") << Call::Write << 3 << true << On::Files << true << false << false << 1;
    QTest::newRow("giving the owner") << Call::SetOwner << 1 << false << On::Files << true << false << false << 1;
    QTest::newRow("giving the mode") << Call::SetMode << 1 << false << On::Files << true << false << false << 1;
    QTest::newRow("flushing the new file") << Call::Flush << 1 << false << On::Files << true << false << false << 1;
    QTest::newRow("closing it") << Call::Close << 1 << false << On::Files << true << false << false << 1;
    QTest::newRow("exchanging it") << Call::Exchange << 1 << false << On::Any << true << false << false << 1;
    // The old file is left under the new one's hidden name.
    QTest::newRow("just after exchanging it") << Call::Exchange << 1 << true << On::Any << true << true << false << 1;
    // Without the exchange, the savestate is moved aside first: for that
    // moment no file stands at the name, and the old one is where the user
    // sees it.
    QTest::newRow("moving it aside") << Call::Rename << 1 << false << On::Any << false << false << false << 1;
    QTest::newRow("just after moving it aside") << Call::Rename << 1 << true << On::Any << false << false << true << 1;
    QTest::newRow("putting the new one at the name")
        << Call::RenameIfFree << 1 << false << On::Any << false << false << true << 1;
    QTest::newRow("just after putting it there")
        << Call::RenameIfFree << 1 << true << On::Any << false << true << true << 0;
    QTest::newRow("removing the old one") << Call::Remove << 1 << false << On::Any << false << true << true << 0;
    QTest::newRow("flushing the folder") << Call::Flush << 1 << false << On::Folders << true << true << false << 0;
}

void SavestateTest::aKilledSaveLeavesOldOrNewBytes()
{
    QFETCH(Call, call);
    QFETCH(int, count);
    QFETCH(bool, after);
    QFETCH(On, on);
    QFETCH(bool, exchange);
    QFETCH(bool, saved);
    QFETCH(bool, aside);
    QFETCH(int, leftovers);
    // A tail that takes two writes to copy.
    const QByteArray bytes = Fixtures::savestateBytes(140408 + 100000);
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, bytes);
    const SavestateFile opened = open(file);
    // A pattern that changes the layout block throughout: i * 7 kept to one byte, so index 37
    // gives 259 - 256 = 3. A file mixed from old and new bytes equals neither expected content.
    for (int i = 0; i < EditorState::LayoutSize; ++i)
        m_state->LevelLayout[i] = quint8(i * 7);
    QByteArray edited = bytes;
    for (int i = 0; i < EditorState::LayoutSize; ++i)
        edited[42104 + i] = char(quint8(i * 7));
    // Looked at before the child starts, so the look's own system calls are not among those the
    // kill is counted on.
    const SavestateEntry accepted = LookAtSavestate(opened);

    // The save runs in a child because it is to be killed. m_state and opened stay as they are in
    // this process and serve for the second save below.
    const ChildProcess::Ended ended = ChildProcess::Run([&] {
        std::optional<SystemCalls::Failure> refused;
        if (!exchange)
            refused.emplace(Call::Exchange, EINVAL, On::Any);
        // Set last, so that counting starts with the save. If the kill never comes, the child
        // returns the outcome and the check below prints it.
        SystemCalls::KillAt(call, count, after, on);
        return told(WriteState(*m_state, opened, accepted));
    });
    QVERIFY2(ended.killed, ended.output.constData());
    // The qualified call reaches the member function; the plain name here is the number fetched
    // from the row.
    const QStringList left = this->leftovers();
    QCOMPARE(left.size(), leftovers);
    // What is left has to bear the name pattern that a later save recognises, or it would stay in
    // the folder for good.
    for (const QString &name : left)
        QVERIFY2(name.startsWith(".level.gs0.mirvo-"), qPrintable(name));
    const QStringList asides = QDir(m_dir->path()).entryList(QStringList{"level.gs0.mirvo-aside-??????"});
    QCOMPARE(asides.size(), int(aside));
    if (aside) {
        QCOMPARE(Fixtures::readFile(path(asides[0])), bytes);
        // What the user does who finds no savestate at the name.
        if (!saved)
            QVERIFY(QFile::rename(path(asides[0]), file));
    }
    QCOMPARE(Fixtures::readFile(file), saved ? edited : bytes);

    // The next save that succeeds removes what the killed one left.
    QCOMPARE(save(opened).result, Result::Saved);
    QCOMPARE(Fixtures::readFile(file), edited);
    QCOMPARE(this->leftovers(), QStringList());
}

void SavestateTest::aFailedLookAtTheNewFileLeavesNothing()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, bytes);
    SaveOutcome outcome;
    {
        // The next look at a file is the one at the new file, just made.
        std::optional<SystemCalls::Failure> failing;
        // The failure is armed at the moment the new file is created, since earlier looks at files
        // in the same save would use it up otherwise. The optional is declared before the hold, so
        // it outlives the action that fills it.
        const SystemCalls::Hold creating(Call::CreateFile, [&] { failing.emplace(Call::Status, EIO, On::Files, 1); });
        outcome = save(opened);
        QVERIFY(creating.held());
    }
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error, QStringLiteral("Could not write %1: Input/output error.").arg(file));
    QCOMPARE(Fixtures::readFile(file), bytes);
    QCOMPARE(leftovers(), QStringList());
}

// The changes come at the last possible moment, when the save has made all its checks and is about
// to take the name. It can then notice them just by examining what it took out, and has to put
// that back.
void SavestateTest::aChangeAtTheExchangeIsPutBack_data()
{
    QTest::addColumn<QString>("change"); // what another program does at the moment the name is replaced
    QTest::addColumn<Kind>("kind");
    QTest::newRow("a newer savestate renamed over it") << "replaced" << Kind::Replaced;
    QTest::newRow("a link put in its place") << "link" << Kind::Link;
    QTest::newRow("rewritten in place") << "rewritten" << Kind::Rewritten;
    QTest::newRow("cut short") << "truncated" << Kind::Rewritten;
    QTest::newRow("a folder put in its place") << "folder" << Kind::Unusable;
    QTest::newRow("removed") << "removed" << Kind::Missing;
    QTest::newRow("a file made where none was") << "created" << Kind::Replaced;
}

void SavestateTest::aChangeAtTheExchangeIsPutBack()
{
    QFETCH(QString, change);
    QFETCH(Kind, kind);
    const QByteArray bytes = Fixtures::savestateBytes(150000);
    const QByteArray newer = Fixtures::savestateBytes(160000, 9);
    const QByteArray victim = Fixtures::savestateBytes(140408, 3);
    const QString file = path("level.gs0");
    const QByteArray name = QFile::encodeName(file);
    Fixtures::writeFile(file, bytes);
    // With the old time far in the past, a rewrite by another program gets a clearly different
    // time, however quickly the test runs.
    Fixtures::setModified(file, 1000000000, 5);
    Fixtures::writeFile(path("victim.gs0"), victim);
    const SavestateFile opened = open(file);
    m_state->LevelLayout[9] ^= 0xFF;
    // Moved away rather than removed: the file made later could otherwise get
    // its freed inode and pass for the same file rewritten.
    if (change == "created")
        QVERIFY(QFile::rename(file, path("moved away.gs0")));

    // Where the name is empty there is nothing to exchange with, and the save uses a rename that
    // fails if the name is taken. The row with a file made there has to wait for that call
    // instead.
    const SystemCalls::Hold other(change == "created" ? Call::RenameIfFree : Call::Exchange, [&] {
        if (change == "replaced")
            Fixtures::replaceFile(file, newer);
        else if (change == "rewritten" || change == "created")
            Fixtures::writeFile(file, newer);
        else if (change == "truncated")
            QFile::resize(file, 1000);
        else
            QFile::remove(file);
        // For a link, a folder and "removed" the file was taken away just above. The first two now
        // put something in its place, the third leaves the name empty.
        if (change == "link")
            symlink("victim.gs0", name.constData());
        else if (change == "folder")
            QDir().mkdir(file);
    });
    const SaveOutcome outcome = save(opened);
    QVERIFY(other.held());
    QCOMPARE(outcome.result, Result::Changed);
    QCOMPARE(outcome.entry.kind, kind);
    // The entry in the outcome describes what is at the name after it was put back, not the state
    // in the middle of the exchange.
    QVERIFY(outcome.entry == LookAtSavestate(opened));
    QVERIFY(!outcome.written);
    // What the other program left stands at the name as it left it.
    if (change == "replaced" || change == "rewritten" || change == "created")
        QCOMPARE(Fixtures::readFile(file), newer);
    else if (change == "truncated")
        QCOMPARE(Fixtures::readFile(file), bytes.left(1000));
    QCOMPARE(QFileInfo(file).isSymLink(), change == "link");
    QCOMPARE(QFileInfo(file).isDir(), change == "folder");
    QCOMPARE(QFileInfo::exists(file), change != "removed");
    QCOMPARE(Fixtures::readFile(path("victim.gs0")), victim);
    QCOMPARE(leftovers(), QStringList());

    // Accepted now, it is replaced, and a file there gives its bytes after
    // the image.
    const QByteArray there = QFileInfo(file).isSymLink() ? QByteArray() : Fixtures::readFile(file);
    const SaveOutcome accepted = WriteState(*m_state, opened, outcome.entry);
    // A folder can be reported as what stands there, but agreeing to it does not make it
    // replaceable.
    if (kind == Kind::Unusable) {
        QCOMPARE(accepted.result, Result::Failed);
        return;
    }
    QVERIFY2(accepted.result == Result::Saved, qPrintable(accepted.error));
    // The image comes from memory and the tail from the file now there. A newer file of 160000
    // bytes gives 19592 tail bytes; the one cut to 1000 gives none, and the result is 140408 bytes
    // long.
    QByteArray expected = bytes.left(140408) + there.mid(140408);
    expected[42113] = char(expected[42113] ^ 0xFF);
    QCOMPARE(Fixtures::readFile(file), expected);
    QCOMPARE(Fixtures::readFile(path("victim.gs0")), victim);
}

void SavestateTest::aTailChangedWhileCopiedIsNotWritten_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("change");
    // The tail takes two reads; the change comes before the first, between
    // them, or once the new file is written.
    QTest::newRow("rewritten before the tail is read") << Call::Read << 1 << "rewritten";
    QTest::newRow("rewritten between its two parts") << Call::Read << 2 << "rewritten";
    QTest::newRow("cut short between its two parts") << Call::Read << 2 << "truncated";
    QTest::newRow("rewritten while the new file is flushed") << Call::Flush << 1 << "rewritten";
}

// The tail comes from a file that another program may write meanwhile. If it changes at any time
// up to the end of the flush, the new copy may hold a mixture, so the save must drop it and report
// Changed.
void SavestateTest::aTailChangedWhileCopiedIsNotWritten()
{
    QFETCH(Call, call);
    QFETCH(int, count);
    QFETCH(QString, change);
    const QByteArray bytes = Fixtures::savestateBytes(140408 + 100000);
    // The same length as the old file and written into the same inode, so just the time of change
    // gives the rewrite away. The old time set below makes sure the two differ.
    const QByteArray newer = Fixtures::savestateBytes(140408 + 100000, 9);
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, bytes);
    Fixtures::setModified(file, 1000000000, 5);
    const SavestateFile opened = open(file);
    m_state->LevelLayout[0] ^= 0xFF;

    SaveOutcome outcome;
    {
        // The cut leaves 70000 of the 100000 tail bytes, more than 64 KiB, so it falls in the
        // second part, after the first was read in full.
        const SystemCalls::Hold other(
            call,
            [&] {
                if (change == "rewritten")
                    Fixtures::writeFile(file, newer);
                else
                    QFile::resize(file, 140408 + 70000);
            },
            count, On::Files);
        // The name is never touched: a rename would fail the save.
        const SystemCalls::Failure untouched(Call::Rename, EIO, On::Any);
        outcome = save(opened);
        QVERIFY(other.held());
    }
    QCOMPARE(outcome.result, Result::Changed);
    QCOMPARE(outcome.entry.kind, Kind::Rewritten);
    QVERIFY(outcome.entry == LookAtSavestate(opened));
    QCOMPARE(Fixtures::readFile(file), change == "rewritten" ? newer : bytes.left(140408 + 70000));
    QCOMPARE(leftovers(), QStringList());
}

// Three errors that say the exchange is not available here, as opposed to an error such as EBUSY,
// which fails the save. Each is paired with a quiet run and two kinds of interference.
void SavestateTest::withoutTheExchangeALookComesRightBeforeTheRename_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("change"); // what another program does while the new file is written
    QTest::addColumn<Result>("result");
    const std::pair<int, const char *> refusals[] = {{EINVAL, "EINVAL"}, {ENOSYS, "ENOSYS"}, {EOPNOTSUPP, "EOPNOTSUPP"}};
    for (const auto &[refusal, label] : refusals) {
        QTest::addRow("%s, nothing", label) << refusal << "none" << Result::Saved;
        QTest::addRow("%s, a newer savestate renamed over it", label) << refusal << "replaced" << Result::Changed;
        QTest::addRow("%s, a file made where none was", label) << refusal << "created" << Result::Changed;
    }
}

void SavestateTest::withoutTheExchangeALookComesRightBeforeTheRename()
{
    QFETCH(int, refusal);
    QFETCH(QString, change);
    QFETCH(Result, result);
    const QByteArray bytes = Fixtures::savestateBytes();
    const QByteArray newer = Fixtures::savestateBytes(150000, 9);
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, bytes);
    // Moved away rather than removed: a file made later could otherwise get
    // its freed inode and pass for the same file rewritten.
    if (change == "created")
        QVERIFY(QFile::rename(file, path("moved away.gs0")));
    // For "created" this look finds the name empty, and that emptiness is what was accepted. A
    // file appearing there afterwards is therefore a change like any other.
    const SavestateEntry accepted = LookAtSavestate(opened);

    SaveOutcome outcome;
    {
        // The file system refuses the exchange, and the rename only where nothing is.
        const SystemCalls::Failure refused(Call::Rename, refusal, On::Any, 1);
        // The flush of the new file comes after the first look and before the rename. A save that
        // relied on its first look would overwrite the file put there now.
        const SystemCalls::Hold other(
            Call::Flush,
            [&] {
                if (change != "none")
                    Fixtures::replaceFile(file, newer);
            },
            1, On::Files);
        outcome = WriteState(*m_state, opened, accepted);
        QVERIFY(other.held());
    }
    QCOMPARE(outcome.result, result);
    QCOMPARE(leftovers(), QStringList());
    if (result == Result::Changed) {
        QCOMPARE(outcome.entry.kind, Kind::Replaced);
        QCOMPARE(Fixtures::readFile(file), newer);
        return;
    }
    // The quiet row: the way without the exchange has to reach the same bytes and an equally
    // usable stamp.
    const QByteArray edited = withTheEdit(bytes);
    QCOMPARE(Fixtures::readFile(file), edited);
    QVERIFY(outcome.written);
    QCOMPARE(LookAtSavestate(*outcome.written).kind, Kind::Opened);
}

// A leftover is recognised by its whole name: a dot, the savestate's name, ".mirvo-" and exactly
// six letters or digits. AbC123 and zz9900 fit and go; AbC12, AbC1234 and AbC_23 do not, nor do
// names for other savestates or without the dot. Held00, Link00 and Fold00 fit by name but are
// locked, a link and a folder, and stay.
void SavestateTest::aSaveRemovesWhatSavesCutShortLeft()
{
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, Fixtures::savestateBytes());
    Fixtures::writeFile(path("victim.gs0"), "victim");
    const SavestateFile opened = open(file);
    m_state->LevelLayout[0] ^= 0xFF;
    for (const char *name : {".level.gs0.mirvo-AbC123", ".level.gs0.mirvo-zz9900", ".level.gs0.mirvo-Held00",
                             ".other.gs0.mirvo-AbC123", ".level.gs0.mirvo-AbC12", ".level.gs0.mirvo-AbC1234",
                             ".level.gs0.mirvo-AbC_23", "level.gs0.mirvo-AbC123", ".level.gs1.mirvo-AbC123"})
        Fixtures::writeFile(path(name), "left");
    QVERIFY(QFile::link("victim.gs0", path(".level.gs0.mirvo-Link00")));
    QVERIFY(QDir().mkdir(path(".level.gs0.mirvo-Fold00")));
    // Another save is writing this one, and holds its lock.
    const int held = ::open(QFile::encodeName(path(".level.gs0.mirvo-Held00")).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    // A flock lock belongs to the opened file, not to the process, so it keeps out the save even
    // though both run in the same process here.
    QCOMPARE(flock(held, LOCK_EX), 0);
    const QStringList before = entries();

    {
        // A save that fails must not clear up either: the folder has the same entries afterwards,
        // the two removable files among them.
        const SystemCalls::Failure failing(Call::Write, EIO, On::Files, 1);
        QCOMPARE(save(opened).result, Result::Failed);
    }
    QCOMPARE(entries(), before);

    const SaveOutcome outcome = save(opened);
    ::close(held);
    QCOMPARE(outcome.result, Result::Saved);
    QCOMPARE(entries(), (QStringList{".level.gs0.mirvo-AbC12", ".level.gs0.mirvo-AbC1234", ".level.gs0.mirvo-AbC_23",
                                     ".level.gs0.mirvo-Fold00", ".level.gs0.mirvo-Held00", ".level.gs0.mirvo-Link00",
                                     ".level.gs1.mirvo-AbC123", ".other.gs0.mirvo-AbC123", "level.gs0",
                                     "level.gs0.mirvo-AbC123", "victim.gs0"}));
    // Removing or opening through Link00 would have reached this file.
    QCOMPARE(Fixtures::readFile(path("victim.gs0")), QByteArray("victim"));
}

void SavestateTest::aSaveBesideLeavesTheOthersNewFile_data()
{
    QTest::addColumn<bool>("interrupted"); // a signal comes while the lock is taken
    QTest::newRow("locked at once") << false;
    QTest::newRow("the lock interrupted") << true;
}

// The save keeps a lock on its new file as long as it works on it, and a save beside it takes a
// locked file for one in use. In the second row the first try for the lock is interrupted; were it
// not tried again, the file would stand unlocked and the other save would remove it.
void SavestateTest::aSaveBesideLeavesTheOthersNewFile()
{
    QFETCH(bool, interrupted);
    std::optional<SystemCalls::Failure> interruption;
    if (interrupted)
        interruption.emplace(Call::Lock, EINTR, On::Files, 1);
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, Fixtures::savestateBytes());
    Fixtures::setModified(file, 1000000000, 5);
    const SavestateFile opened = open(file);
    m_state->LevelLayout[0] = 0x11;
    // A second state with the same content but another first layout byte, so the file at the name
    // tells which save wrote it: 0x11 or 0x22.
    const auto beside = std::make_unique<EditorState>(*m_state);
    beside->LevelLayout[0] = 0x22;

    // Another save of the same savestate starts and ends while this one
    // flushes its new file.
    SaveOutcome besideOutcome;
    QStringList leftDuring;
    // The other save runs to its end inside the first one's flush. The action is bound to the
    // first flush alone, so the flush of the inner save does not start it again.
    const SystemCalls::Hold other(
        Call::Flush,
        [&] {
            besideOutcome = WriteState(*beside, opened, LookAtSavestate(opened));
            leftDuring = leftovers();
        },
        1, On::Files);
    const SaveOutcome outcome = save(opened);
    QVERIFY(other.held());
    QCOMPARE(besideOutcome.result, Result::Saved);
    // The one file left is the new file of the outer save. The inner save has removed its own but
    // not this one.
    QCOMPARE(leftDuring.size(), 1);
    // This one then finds the other's savestate at the name, and leaves it.
    QCOMPARE(outcome.result, Result::Changed);
    QCOMPARE(outcome.entry.kind, Kind::Replaced);
    QCOMPARE(Fixtures::readFile(file).at(42104), char(0x22));
    QCOMPARE(leftovers(), QStringList());
}

void SavestateTest::withoutLocksNothingIsRemoved()
{
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, Fixtures::savestateBytes());
    Fixtures::writeFile(path(".level.gs0.mirvo-AbC123"), "left");
    SaveOutcome outcome;
    {
        // Applies to each lock asked for, since no count is given. Without locks nobody can tell
        // an abandoned file from one in use, so the save must go through and leave the old
        // leftover alone.
        const SystemCalls::Failure noLocks(Call::Lock, ENOLCK, On::Files);
        outcome = save(opened);
    }
    QCOMPARE(outcome.result, Result::Saved);
    QCOMPARE(quint8(Fixtures::readFile(file).at(42104)), m_state->LevelLayout[0]);
    QCOMPARE(leftovers(), QStringList{".level.gs0.mirvo-AbC123"});
}

void SavestateTest::aNewFileRemovedBeforeItsLockIsMadeAgain()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, bytes);

    // Another save, removing leftovers, takes the new file for one between
    // its making and its lock.
    std::optional<SystemCalls::Hold> removing;
    // Two steps: the creation of the new file arms the second hold, and the next look at a file
    // then finds the new one already removed. The save has to notice that its open file no longer
    // has a name, and make another, or it would have nothing to put at the name.
    const SystemCalls::Hold creating(Call::CreateFile, [&] {
        removing.emplace(
            Call::Status,
            [&] {
                for (const QString &name : leftovers())
                    QFile::remove(path(name));
            },
            1, On::Files);
    });
    const SaveOutcome outcome = save(opened);
    // The second hold exists just if the first ran, so both are checked before the outcome.
    QVERIFY(removing && removing->held());
    QVERIFY2(outcome.result == Result::Saved, qPrintable(outcome.error));
    const QByteArray edited = withTheEdit(bytes);
    QCOMPARE(Fixtures::readFile(file), edited);
    QCOMPARE(leftovers(), QStringList());
}

void SavestateTest::whatCameOutThatCannotGoBackIsNamed()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    const QByteArray newer = Fixtures::savestateBytes(150000, 9);
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, bytes);

    // A newer savestate comes at the exchange, and the exchange back fails.
    std::optional<SystemCalls::Failure> failing;
    // Two holds on the same kind of call, told apart by their count. At the first exchange the
    // newer file arrives; at the second, with which the save wants to put it back, an error is
    // armed for that very call.
    const SystemCalls::Hold other(Call::Exchange, [&] { Fixtures::replaceFile(file, newer); });
    const SystemCalls::Hold back(Call::Exchange, [&] { failing.emplace(Call::Exchange, EIO, On::Any, 1); }, 2);
    const SaveOutcome outcome = save(opened);
    QVERIFY(back.held());
    const QStringList left = leftovers();
    // The file that came out is now the single copy of the other program's savestate. It must stay
    // in the folder and be named in the message, or the user could not find it.
    QCOMPARE(left.size(), 1);
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error, QStringLiteral("Could not write %1: what stood at its name changed during the save and "
                                           "could not be put back (Input/output error); it is now %2.")
                                .arg(file, path(left[0])));
    QCOMPARE(Fixtures::readFile(path(left[0])), newer);
}

void SavestateTest::twoSavesAtOnceKeepEachOthersSavestate()
{
    // Bounds each wait, so a save that goes wrong ends the test with a message instead of hanging
    // it.
    constexpr int Wait = 30000; // ms: far more than either save takes
    const QByteArray bytes = Fixtures::savestateBytes();
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, bytes);
    const SavestateFile opened = open(file);
    // One look for both saves: each believes that it is overwriting the file loaded. The second to
    // reach the name has to discover that this is no longer so.
    const SavestateEntry accepted = LookAtSavestate(opened);
    m_state->LevelLayout[0] = 0x11;
    const auto beside = std::make_unique<EditorState>(*m_state);
    beside->LevelLayout[0] = 0x22;

    // Another MIRVO saves the same savestate on a thread of its own: it puts
    // its savestate at the name just before this one does, and clears up
    // its leftovers just after, before this one looks at what came out.
    QSemaphore besideNamed;
    QSemaphore besideGoesOn;
    QSemaphore besideDone;
    bool besideWaited = true;
    SaveOutcome besideOutcome;
    std::thread besideSave;
    std::optional<SystemCalls::Hold> cameOut;
    // The order is: this save stops before its exchange; the other runs until its file is at the
    // name and stops at the folder's flush; this save exchanges and takes that file out; at its
    // next look it lets the other finish and waits for it; then it examines what came out.
    const SystemCalls::Hold exchange(Call::Exchange, [&] {
        besideSave = std::thread([&] {
            const SystemCalls::Hold named(
                Call::Flush, [&] { besideNamed.release(), besideWaited = besideGoesOn.tryAcquire(1, Wait); }, 1,
                On::Folders);
            besideOutcome = WriteState(*beside, opened, accepted);
            besideDone.release();
        });
        QVERIFY2(besideNamed.tryAcquire(1, Wait), "the other save never put its savestate at the name");
        // A failed check inside this action leaves just the action, so the test still reaches the
        // join below.
        cameOut.emplace(Call::Status, [&] {
            besideGoesOn.release();
            QVERIFY2(besideDone.tryAcquire(1, Wait), "the other save never ended");
        });
    });
    const SaveOutcome outcome = WriteState(*m_state, opened, accepted);
    // Releases the other save in case the look that should do so never came. It is then joined
    // before any check, because a check that fails returns, and destroying a thread not yet joined
    // ends the program.
    besideGoesOn.release();
    if (besideSave.joinable())
        besideSave.join();
    QVERIFY(cameOut && cameOut->held());
    QVERIFY(besideWaited);

    // The other save is complete although its file was out of the name for a moment while it was
    // clearing up.
    QVERIFY2(besideOutcome.result == Result::Saved, qPrintable(besideOutcome.error));
    // This one took the other's savestate out of the name, and puts it back.
    QVERIFY2(outcome.result == Result::Changed, qPrintable(outcome.error));
    QCOMPARE(outcome.entry.kind, Kind::Replaced);
    QCOMPARE(Fixtures::readFile(file).at(42104), char(0x22));
    QCOMPARE(leftovers(), QStringList());
    // Accepted now, it is overwritten.
    QCOMPARE(WriteState(*m_state, opened, outcome.entry).result, Result::Saved);
    QCOMPARE(Fixtures::readFile(file).at(42104), char(0x11));
}

void SavestateTest::aLinkPutAtTheNameJustBeforeTheOpenIsNoFile()
{
    const QByteArray victim = Fixtures::savestateBytes(140408, 3);
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, Fixtures::savestateBytes());
    Fixtures::writeFile(path("victim.gs0"), victim);
    const SavestateFile opened = open(file);
    const SavestateEntry accepted = LookAtSavestate(opened);
    m_state->LevelLayout[0] ^= 0xFF;

    // The save's look finds the savestate; the link comes right after it,
    // before the file is opened.
    SaveOutcome outcome;
    {
        // The second look at a file within the save is the one the action is tied to, so the first
        // has already found the savestate as accepted when the link appears.
        const SystemCalls::Hold other(
            Call::Status,
            [&] {
                QVERIFY(QFile::remove(file));
                QVERIFY(QFile::link("victim.gs0", file));
            },
            2, On::Files);
        outcome = WriteState(*m_state, opened, accepted);
        QVERIFY(other.held());
    }
    // Asked about as the link it is, never taken for something that is not
    // a file, nor refused with what opening the link gives.
    QCOMPARE(outcome.result, Result::Changed);
    QCOMPARE(outcome.entry.kind, Kind::Link);
    QCOMPARE(outcome.entry.target, QStringLiteral("victim.gs0"));
    QVERIFY(QFileInfo(file).isSymLink());
    // The victim is a savestate of proper length, so writing or reading through the link would
    // have worked without an error. Just the comparison of its bytes shows that it was not
    // touched.
    QCOMPARE(Fixtures::readFile(path("victim.gs0")), victim);
    QCOMPARE(leftovers(), QStringList());
}

// Both errors mean that space cannot be set aside on this file system, which says nothing about
// whether there is enough. They differ from ENOSPC and EDQUOT, which end the save at this step.
void SavestateTest::aReservationTheFileSystemCannotMakeStillSaves_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<SaveMethod>("method");
    QTest::newRow("EINVAL, a new copy") << EINVAL << SaveMethod::Replace;
    QTest::newRow("EINVAL, in place") << EINVAL << SaveMethod::InPlace;
    QTest::newRow("EOPNOTSUPP, a new copy") << EOPNOTSUPP << SaveMethod::Replace;
    QTest::newRow("EOPNOTSUPP, in place") << EOPNOTSUPP << SaveMethod::InPlace;
}

void SavestateTest::aReservationTheFileSystemCannotMakeStillSaves()
{
    QFETCH(int, refusal);
    QFETCH(SaveMethod, method);
    const QByteArray bytes = Fixtures::savestateBytes(150000);
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, bytes);
    const SavestateFile opened = open(file);
    m_state->LevelLayout[7] ^= 0xFF;
    SaveOutcome outcome;
    {
        // Every attempt to reserve is refused, so the save has to go on and write without a
        // reservation, in either method.
        const SystemCalls::Failure refused(Call::Reserve, refusal, On::Files);
        outcome = save(opened, method);
    }
    QVERIFY2(outcome.result == Result::Saved, qPrintable(outcome.error));
    QCOMPARE(outcome.error, QString());
    QByteArray edited = bytes;
    // Layout byte 7 is file byte 42111. The 9592 bytes after the image are compared as well, since
    // a save without a reservation still has to carry them over.
    edited[42111] = char(edited[42111] ^ 0xFF);
    QCOMPARE(Fixtures::readFile(file), edited);
    QCOMPARE(leftovers(), QStringList());
}

// The exchange back can itself take out something new. The save then holds a file it did not write
// and nobody agreed to lose, so it keeps that under a visible name.
void SavestateTest::aSaveAfterTheExchangeIsKept()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    const QByteArray first = Fixtures::savestateBytes(150000, 9);
    const QByteArray second = Fixtures::savestateBytes(160000, 11);
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, bytes);

    // Another program saves twice, renaming its new file over the name each
    // time: just before the exchange, and just after it.
    std::optional<SystemCalls::Hold> after;
    // At the exchange, first lands at the name and is taken out for the save's own file. At the
    // next look, second is renamed over that file. The exchange back restores first and brings out
    // second, which becomes level.gs0.kept-1.
    const SystemCalls::Hold before(Call::Exchange, [&] {
        Fixtures::replaceFile(file, first);
        after.emplace(Call::Status, [&] { Fixtures::replaceFile(file, second); });
    });
    const SaveOutcome outcome = save(opened);
    QVERIFY(after && after->held());
    QCOMPARE(outcome.result, Result::Changed);
    QCOMPARE(outcome.entry.kind, Kind::Replaced);
    // The first is back at the name, the second beside it, and both say so.
    QCOMPARE(Fixtures::readFile(file), first);
    QCOMPARE(outcome.kept, path("level.gs0.kept-1"));
    QCOMPARE(Fixtures::readFile(path("level.gs0.kept-1")), second);
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(entries(), (QStringList{"level.gs0", "level.gs0.kept-1"}));
}

// Three levels of refusal with four moments each, twelve rows. Each level takes one more way of
// filling a free name without overwriting, and the result must be the same at all three.
void SavestateTest::withoutTheExchangeNothingIsReplacedUnasked_data()
{
    QTest::addColumn<int>("refused");   // 1: the exchange; 2: also the rename to a free name; 3: also hard links
    QTest::addColumn<QString>("moment"); // when another program renames its newer savestate over the name
    QTest::addColumn<QString>("atName"); // what the name holds after the save: old, new, first or second
    QTest::addColumn<QString>("kept");   // what level.gs0.kept-1 holds, if anything
    // Entry 0 is a filler, so that the number of refusals can serve as the index.
    const char *refusals[] = {"", "the exchange refused", "renames with flags refused",
                              "renames with flags and hard links refused"};
    for (int refused = 1; refused <= 3; ++refused) {
        const char *label = refusals[refused];
        QTest::addRow("%s, nothing", label) << refused << "none" << "new" << "";
        // In this row and the next, first ends at the name and nothing is kept: the old savestate
        // was accepted for overwriting, so it need not be saved from loss. In the last row second
        // has taken the name while first was out, and first goes to level.gs0.kept-1.
        QTest::addRow("%s, just before the move aside", label) << refused << "before" << "first" << "";
        QTest::addRow("%s, while the name is free", label) << refused << "free" << "first" << "";
        QTest::addRow("%s, again while the first goes back", label) << refused << "twice" << "second" << "first";
    }
}

void SavestateTest::withoutTheExchangeNothingIsReplacedUnasked()
{
    QFETCH(int, refused);
    QFETCH(QString, moment);
    QFETCH(QString, atName);
    QFETCH(QString, kept);
    const QByteArray bytes = Fixtures::savestateBytes(150000);
    const QByteArray first = Fixtures::savestateBytes(160000, 9);
    const QByteArray second = Fixtures::savestateBytes(170000, 11);
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, bytes);
    const SavestateEntry accepted = LookAtSavestate(opened);

    SaveOutcome outcome;
    {
        // In force for the whole save. The further refusals are added according to the row, so
        // level 3 has all three at once.
        const SystemCalls::Failure exchange(Call::Exchange, EINVAL, On::Any);
        std::optional<SystemCalls::Failure> ifFree, link;
        if (refused >= 2)
            ifFree.emplace(Call::RenameIfFree, EINVAL, On::Any);
        if (refused >= 3)
            link.emplace(Call::Link, EPERM, On::Any);
        // The refused exchange is the first rename, the move aside the second.
        std::optional<SystemCalls::Hold> other, again;
        // "Before" and "twice" start alike: the move aside takes out first instead of the accepted
        // file, so it must go back. "Twice" then adds a second file at the moment of its return.
        if (moment == "before" || moment == "twice")
            other.emplace(Call::Rename, [&] { Fixtures::replaceFile(file, first); }, 2);
        if (moment == "free")
            other.emplace(Call::RenameIfFree, [&] { Fixtures::replaceFile(file, first); });
        if (moment == "twice")
            again.emplace(Call::RenameIfFree, [&] { Fixtures::replaceFile(file, second); });
        outcome = WriteState(*m_state, opened, accepted);
        // Holds that were not set up for the row count as fulfilled; the others must have run, or
        // the row would have passed without its interference.
        QVERIFY(!other || other->held());
        QVERIFY(!again || again->held());
    }
    const QByteArray edited = withTheEdit(bytes);
    const QMap<QString, QByteArray> contents{{"new", edited}, {"first", first}, {"second", second}};
    QCOMPARE(Fixtures::readFile(file), contents[atName]);
    QCOMPARE(outcome.result, atName == "new" ? Result::Saved : Result::Changed);
    if (atName != "new")
        QCOMPARE(outcome.entry.kind, Kind::Replaced);
    QCOMPARE(outcome.kept, kept.isEmpty() ? QString() : path("level.gs0.kept-1"));
    QStringList expected{"level.gs0"};
    if (!kept.isEmpty()) {
        expected.append("level.gs0.kept-1");
        QCOMPARE(Fixtures::readFile(path("level.gs0.kept-1")), contents[kept]);
    }
    // Nothing aside, no copy left behind.
    QCOMPARE(entries(), expected);
}

// The old file ends up in a different place in each row: under the hidden name that the new file
// had before the exchange, or under the visible aside name.
void SavestateTest::anOldSavestateThatCannotBeRemovedIsNamed_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::newRow("after the exchange") << true;
    QTest::newRow("moved aside") << false;
}

void SavestateTest::anOldSavestateThatCannotBeRemovedIsNamed()
{
    QFETCH(bool, exchange);
    const QByteArray bytes = Fixtures::savestateBytes();
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, bytes);
    SaveOutcome outcome;
    {
        std::optional<SystemCalls::Failure> refused;
        if (!exchange)
            refused.emplace(Call::Exchange, EINVAL, On::Any);
        // One removal fails. The new savestate is at the name by then, so the save is still Saved
        // and the message tells where the old bytes are.
        const SystemCalls::Failure failing(Call::Remove, EIO, On::Any, 1);
        outcome = save(opened);
    }
    QCOMPARE(outcome.result, Result::Saved);
    const QByteArray edited = withTheEdit(bytes);
    QCOMPARE(Fixtures::readFile(file), edited);
    const QStringList old = QDir(m_dir->path())
                                .entryList(QStringList{exchange ? ".level.gs0.mirvo-??????" : "level.gs0.mirvo-aside-*"},
                                           QDir::Files | QDir::Hidden);
    QCOMPARE(old.size(), 1);
    QCOMPARE(Fixtures::readFile(path(old[0])), bytes);
    QCOMPARE(outcome.error, QStringLiteral("%1 was saved, but the old savestate could not be removed: it is %2 "
                                           "(Input/output error).")
                                .arg(file, path(old[0])));
}

// Writing in place has no old copy to fall back on, so space for the whole image has to be secured
// before the first byte is written.
void SavestateTest::inPlaceAFullDiskGetsNoByte()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    const SavestateFile loaded = open(path("level.gs0"));
    m_state->LevelLayout[0] ^= 0xFF;
    m_state->LevelLayout[4096] ^= 0xFF;

    // Now the file holds the first half of the layout block, then a hole up
    // to its end at 100000, and the disk has no room past the hole's start:
    // writing straight away would put the first edit on the disk, the second not.
    QFile file(path("level.gs0"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 44152 is 2048 bytes past the start of the layout block at 42104. The edit of byte 0 lies
    // before it and the edit of byte 4096, at 46200, lies in the hole that follows.
    QCOMPARE(file.write(bytes.left(44152)), qint64(44152));
    QVERIFY(file.resize(100000));
    file.close();
    // Read back from the disk, with the hole as zeros, because the save must leave precisely this.
    const QByteArray before = Fixtures::readFile(path("level.gs0"));
    QCOMPARE(before.size(), 100000);

    SaveOutcome outcome;
    {
        // The limit is where the written part ends. The first edit alone would fit below it, so a
        // save that wrote before reserving would leave that edit behind and fail the comparison.
        FileSizeLimit full(44152);
        QVERIFY(full.isSet());
        outcome = save(loaded, SaveMethod::InPlace);
    }
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error, QStringLiteral("Could not write %1: File too large.").arg(path("level.gs0")));
    QCOMPARE(Fixtures::readFile(path("level.gs0")), before);
}

void SavestateTest::inPlaceAShortWriteGoesOnToTheReason()
{
    // The space is there, but the file may not grow past 100000: the write
    // stops part-way, and the next one gives the reason.
    Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes());
    const SavestateFile opened = open(path("level.gs0"));
    m_state->LevelLayout[0] ^= 0xFF;
    SaveOutcome outcome;
    {
        // The file already has its 140408 bytes, so the reservation asks for nothing new and
        // passes. The limit then stops the write at 100000, past the layout block, and the edit is
        // on the disk.
        FileSizeLimit full(100000);
        QVERIFY(full.isSet());
        outcome = save(opened, SaveMethod::InPlace);
    }
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error, QStringLiteral("Could not write %1: File too large.").arg(path("level.gs0")));
    // The write in place is torn, as its offer says; what it left is its
    // own doing, so the next save does not take it for another program's.
    QCOMPARE(quint8(Fixtures::readFile(path("level.gs0")).at(42104)), m_state->LevelLayout[0]);
    // Unlike a failed save through a new file, this one did change the savestate, so the outcome
    // carries a new stamp even though the result is Failed.
    QVERIFY(outcome.written);
    QCOMPARE(LookAtSavestate(*outcome.written).kind, Kind::Opened);
}

// save() accepts whatever it finds, the hard link too, and for a new copy that is enough. In place
// the write would go into the other file itself, so this method demands the very file that was
// loaded.
void SavestateTest::inPlaceOnlyTheFileOpened()
{
    const QByteArray victim = Fixtures::savestateBytes(140408, 3);
    Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes());
    Fixtures::writeFile(path("victim.gs0"), victim);
    const SavestateFile opened = open(path("level.gs0"));
    QVERIFY(QFile::remove(path("level.gs0")));
    QCOMPARE(link(QFile::encodeName(path("victim.gs0")).constData(),
                  QFile::encodeName(path("level.gs0")).constData()),
             0);
    const SaveOutcome outcome = save(opened, SaveMethod::InPlace);
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error,
             QStringLiteral("Could not write %1: it is not the file that was opened.").arg(path("level.gs0")));
    QCOMPARE(Fixtures::readFile(path("victim.gs0")), victim);
}

// After the flush the save wants the stamp of what it wrote. It can look at the open file, and if
// that fails, at its name: one failure is made up for without a word, two leave no stamp and give
// a warning.
void SavestateTest::inPlaceALastLookThatFailsStillSaves_data()
{
    QTest::addColumn<int>("looks");  // how many looks after the flush fail
    QTest::addColumn<QString>("warning");
    QTest::newRow("at the file") << 1 << "";
    QTest::newRow("at the file and at its name")
        << 2
        << "%1 was saved, but what the save left could not be looked at: Input/output error. The next save may take "
           "it for another program's change and ask before writing.";
}

void SavestateTest::inPlaceALastLookThatFailsStillSaves()
{
    QFETCH(int, looks);
    QFETCH(QString, warning);
    const QByteArray bytes = Fixtures::savestateBytes();
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, bytes);
    // The old time makes the stamp from the load differ from the one after the write. Handing back
    // the old stamp would thus show as Rewritten in the last check.
    Fixtures::setModified(file, 1000000000, 5);
    const SavestateFile opened = open(file);
    m_state->LevelLayout[0] ^= 0xFF;
    SaveOutcome outcome;
    {
        std::optional<SystemCalls::Failure> failing;
        // Armed at the flush, so the looks before the write are not affected.
        const SystemCalls::Hold flushed(
            Call::Flush, [&] { failing.emplace(Call::Status, EIO, On::Any, looks); }, 1, On::Files);
        outcome = save(opened, SaveMethod::InPlace);
        QVERIFY(flushed.held());
    }
    // The bytes are on the disk.
    QCOMPARE(outcome.result, Result::Saved);
    QCOMPARE(outcome.error, warning.isEmpty() ? QString() : warning.arg(file));
    const QByteArray edited = withTheEdit(bytes);
    QCOMPARE(Fixtures::readFile(file), edited);
    QCOMPARE(bool(outcome.written), warning.isEmpty());
    if (outcome.written)
        QCOMPARE(LookAtSavestate(*outcome.written).kind, Kind::Opened);
}

void SavestateTest::inPlaceAnotherFileAtTheNameAfterAFailedLookIsAskedAbout()
{
    const QByteArray newer = Fixtures::savestateBytes(140408, 9);
    const QString file = path("level.gs0");
    const SavestateFile opened = openEdited(file, Fixtures::savestateBytes());
    SaveOutcome outcome;
    {
        // Another program renames its savestate over the name while the
        // bytes are flushed, and the look at the file written then fails.
        std::optional<SystemCalls::Failure> failing;
        // Just the look at the open file fails. The look at the name works but finds another file
        // there, and its stamp must not be passed off as that of the file written.
        const SystemCalls::Hold flushed(
            Call::Flush,
            [&] {
                Fixtures::replaceFile(file, newer);
                failing.emplace(Call::Status, EIO, On::Any, 1);
            },
            1, On::Files);
        outcome = save(opened, SaveMethod::InPlace);
        QVERIFY(flushed.held());
    }
    // The bytes did reach the disk in the file that was opened, which no longer has this name.
    // That is why the result is Saved while the name shows the newer content.
    QCOMPARE(outcome.result, Result::Saved);
    QCOMPARE(outcome.error, QStringLiteral("%1 was saved, but what the save left could not be looked at: Input/output "
                                           "error. The next save may take it for another program's change and ask "
                                           "before writing.")
                                .arg(file));
    // The other program's file is not taken for what this save left: the
    // next save asks about it.
    QVERIFY(!outcome.written);
    // With no new stamp the caller stays with the one from the load, and against that the file at
    // the name is another one.
    QCOMPARE(LookAtSavestate(outcome.written.value_or(opened)).kind, Kind::Replaced);
    QCOMPARE(Fixtures::readFile(file), newer);
}

void SavestateTest::inPlaceAFailedCloseAfterAFailedWriteGivesTheWritesReason()
{
    const QString file = path("level.gs0");
    Fixtures::writeFile(file, Fixtures::savestateBytes());
    const SavestateFile opened = open(file);
    const SavestateEntry accepted = LookAtSavestate(opened);
    m_state->LevelLayout[0] ^= 0xFF;
    SaveOutcome outcome;
    {
        // The file may not grow past 100000, and its close fails as well.
        FileSizeLimit full(100000);
        QVERIFY(full.isSet());
        std::optional<SystemCalls::Failure> closing;
        const SystemCalls::Hold closed(
            Call::Close, [&] { closing.emplace(Call::Close, EIO, On::Files, 1); }, 1, On::Files);
        // Two errors come in this save, first the write's and then the close's. The one that
        // explains why the bytes are missing has to be reported, not the one that came last.
        outcome = WriteState(*m_state, opened, accepted, SaveMethod::InPlace);
        QVERIFY(closed.held());
    }
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error, QStringLiteral("Could not write %1: File too large.").arg(file));
}

// The folder is the user's, so putting a new file at the name would be possible. It is the
// savestate's own mode 0444 that must stop the save, which therefore has to check the file and not
// rely on the rename failing.
void SavestateTest::aReadOnlySavestateIsRefused()
{
    const QString folder = userFolder("mine");
    const QString file = QDir(folder).filePath("level.gs0");
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(file, bytes);
    const QByteArray name = QFile::encodeName(file);
    chmod(name.constData(), 0444);
    if (geteuid() == 0)
        chown(name.constData(), ChildProcess::UnprivilegedUser, ChildProcess::UnprivilegedGroup);

    // Done in a child, since rights once given up are not taken back and root would not be stopped
    // by a mode. If they cannot be given up, the reason is returned instead of an outcome and
    // appears in the failed comparison.
    const ChildProcess::Ended ended = ChildProcess::Run([&]() -> QByteArray {
        QString problem;
        if (!ChildProcess::DropPrivileges(&problem))
            return problem.toUtf8();
        const SavestateFile opened = open(file);
        m_state->LevelLayout[0] ^= 0xFF;
        return told(save(opened));
    });
    QCOMPARE(ended.exitCode, 0);
    QCOMPARE(QString::fromUtf8(ended.output),
             QStringLiteral("%1\nCould not write %2: Permission denied.").arg(int(Result::Failed)).arg(file));
    QCOMPARE(Fixtures::readFile(file), bytes);
    QCOMPARE(leftovers(folder), QStringList());
}

void SavestateTest::aFolderThatCannotBeListed()
{
    // The user may enter the folder and write in it, not list it.
    const QString folder = userFolder("unlisted");
    const QString file = QDir(folder).filePath("level.gs0");
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(file, bytes);
    const QByteArray name = QFile::encodeName(file);
    if (geteuid() == 0)
        chown(name.constData(), ChildProcess::UnprivilegedUser, ChildProcess::UnprivilegedGroup);
    // 0311 lets the owner write and enter but not read. Creating, renaming and removing by name
    // still work; listing the folder and opening it for reading do not.
    chmod(QFile::encodeName(folder).constData(), 0311);

    const ChildProcess::Ended ended = ChildProcess::Run([&]() -> QByteArray {
        QString problem;
        if (!ChildProcess::DropPrivileges(&problem))
            return problem.toUtf8();
        QString error;
        const std::optional<SavestateFile> opened = LoadState(*m_state, file, &error);
        if (!opened)
            return error.toUtf8();
        m_state->LevelLayout[0] = 0x44;
        return told(save(*opened));
    });
    // Given back before the checks, because leftovers() has to list the folder and the temporary
    // folder has to be emptied even if a check fails.
    chmod(QFile::encodeName(folder).constData(), 0755);
    QCOMPARE(ended.exitCode, 0);
    // Saved; only the folder's flush, which needs to read the folder, fails.
    QCOMPARE(QString::fromUtf8(ended.output),
             QStringLiteral("%1\n%2 was saved, but its folder could not be flushed to the disk: Permission denied. A "
                            "power cut now may still undo the save.")
                 .arg(int(Result::Saved))
                 .arg(file));
    QByteArray expected = bytes;
    expected[42104] = 0x44;
    QCOMPARE(Fixtures::readFile(file), expected);
    QCOMPARE(leftovers(folder), QStringList());
}

void SavestateTest::opensAndSavesWithStandardInputClosed()
{
    // A program started with its standard input closed gets descriptor 0
    // for the first folder or file it opens.
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    // Needs standard input to be open when the test starts, since the copy is what it is restored
    // from.
    const int input = ::dup(0);
    QVERIFY(input > 0);
    ::close(0);
    QString error;
    const std::optional<SavestateFile> opened = LoadState(*m_state, path("level.gs0"), &error);
    m_state->LevelLayout[1] = 0x44;
    // Zero is a valid descriptor, and failure is -1. A load or save that took 0 for a failure, or
    // for "no file", would go wrong here.
    const SaveOutcome outcome = opened ? save(*opened) : SaveOutcome{};
    // Restored before the first check, so that a failure here does not leave the later tests
    // without standard input.
    QCOMPARE(::dup2(input, 0), 0);
    ::close(input);
    QVERIFY2(opened, qPrintable(error));
    QCOMPARE(outcome.result, Result::Saved);
    QByteArray expected = bytes;
    expected[42105] = 0x44;
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
}

// The path is the same but the folder is not. Neither the file now at the path nor the one in the
// moved folder may be written, and no temporary file may be left in either.
void SavestateTest::aFolderReplacedSinceTheOpening()
{
    QDir(m_dir->path()).mkdir("slot");
    const QString file = path("slot/level.gs0");
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(file, bytes);
    const SavestateFile opened = open(file);
    m_state->LevelLayout[0] = 0x44;

    // The folder moved away and another, holding a file of the same name,
    // put at its path: the save writes into neither.
    QVERIFY(QDir(m_dir->path()).rename("slot", "moved"));
    QDir(m_dir->path()).mkdir("slot");
    // 140500 bytes, long enough to be a savestate, so its length cannot be the reason for the
    // refusal.
    const QByteArray other = Fixtures::savestateBytes(140500);
    Fixtures::writeFile(file, other);
    const SaveOutcome outcome = save(opened);
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error,
             QStringLiteral("Could not write %1: its folder was replaced by another since it was opened.").arg(file));
    QCOMPARE(Fixtures::readFile(file), other);
    QCOMPARE(Fixtures::readFile(path("moved/level.gs0")), bytes);
    QCOMPARE(leftovers(path("slot")), QStringList());
    QCOMPARE(leftovers(path("moved")), QStringList());
}

// In both rows the savestate itself can be written and just a new file beside it cannot be made
// properly. That is the case for which NoNewFile exists.
void SavestateTest::aFolderThatCannotTakeAFile_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no right to write in the folder") << "folder" << "Permission denied";
    QTest::newRow("a group the user is not in") << "group"
                                                << "it cannot be given the savestate's owner and group (Operation "
                                                   "not permitted)";
}

void SavestateTest::aFolderThatCannotTakeAFile()
{
    QFETCH(QString, why);
    QFETCH(QString, reason);
    if (why == "group" && geteuid() != 0)
        QSKIP("Only root can give a file a group its user is not in");
    const QString folder = userFolder("mine");
    const QString file = QDir(folder).filePath("level.gs0");
    const QByteArray bytes = Fixtures::savestateBytes(150000);
    Fixtures::writeFile(file, bytes);
    const QByteArray name = QFile::encodeName(file);
    chmod(name.constData(), 0664);
    // Group 0 is one that the unprivileged user is not in. The user owns the file and may write
    // it, but could not give a new file that group.
    if (geteuid() == 0)
        chown(name.constData(), ChildProcess::UnprivilegedUser, why == "group" ? 0 : ChildProcess::UnprivilegedGroup);
    if (why == "folder")
        chmod(QFile::encodeName(folder).constData(), 0555);
    const struct stat before = statusOf(file);

    const ChildProcess::Ended ended = ChildProcess::Run([&]() -> QByteArray {
        QString problem;
        if (!ChildProcess::DropPrivileges(&problem))
            return problem.toUtf8();
        const SavestateFile opened = open(file);
        m_state->LevelLayout[0] = 0x44;
        // The same opened file serves for both saves, since the refused one changed nothing.
        const SaveOutcome offer = save(opened);
        // The offer taken: the file itself is written.
        return told(offer) + '\n' + told(save(opened, SaveMethod::InPlace));
    });
    QCOMPARE(ended.exitCode, 0);
    // Two outcomes joined by a line break. The second has no text, so after its number the string
    // ends in a line break.
    QCOMPARE(QString::fromUtf8(ended.output),
             QStringLiteral("%1\nCould not write a new copy of %2 in its folder: %3.\n%4\n")
                 .arg(int(Result::NoNewFile))
                 .arg(file, reason)
                 .arg(int(Result::Saved)));
    QByteArray expected = bytes;
    expected[42104] = 0x44;
    QCOMPARE(Fixtures::readFile(file), expected);
    const struct stat after = statusOf(file);
    // The same inode and group show that the file itself was written and not replaced, which is
    // the price and the point of the second method here.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(leftovers(folder), QStringList());
    chmod(QFile::encodeName(folder).constData(), 0755);
}

// Writing in place would meet the same read-only file system, so the result has to be Failed and
// not NoNewFile.
void SavestateTest::aReadOnlyFileSystemGetsNoOffer()
{
    const QString folder = path("mounted");
    QDir().mkdir(folder);
    const QString file = QDir(folder).filePath("level.gs0");
    const QByteArray bytes = Fixtures::savestateBytes();

    // The mount is made by the child for itself, so the file is written, saved and compared in
    // there, and just the text comes back.
    const ChildProcess::Ended ended = ChildProcess::Run([&]() -> QByteArray {
        QString problem;
        if (!ChildProcess::MountOwnFileSystem(folder, &problem))
            return "skip: " + problem.toUtf8();
        Fixtures::writeFile(file, bytes);
        const SavestateFile opened = open(file);
        if (!ChildProcess::MakeReadOnly(folder, &problem))
            return "skip: " + problem.toUtf8();
        m_state->LevelLayout[0] ^= 0xFF;
        const QByteArray outcome = told(save(opened));
        return outcome + '\n' + (Fixtures::readFile(file) == bytes ? "unchanged" : "changed");
    });
    QCOMPARE(ended.exitCode, 0);
    // The prefix "skip: " has six characters, hence mid(6). It tells a system that does not allow
    // the mount from a save that went wrong.
    if (ended.output.startsWith("skip: "))
        QSKIP(qPrintable("No file system of its own can be mounted here: " + QString::fromUtf8(ended.output.mid(6))));
    QCOMPARE(QString::fromUtf8(ended.output),
             QStringLiteral("%1\nCould not write %2: Read-only file system.\nunchanged").arg(int(Result::Failed)).arg(file));
}

void SavestateTest::loadGivesTheStampOfTheFileRead()
{
    Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes(150000));
    // Nanoseconds with nine different digits: a stamp that kept just micro- or milliseconds would
    // give 123456000 or 123000000 and fail.
    Fixtures::setModified(path("level.gs0"), 1000000000, 123456789);
    const struct stat status = statusOf(path("level.gs0"));

    QString error;
    const std::optional<SavestateFile> opened = LoadState(*m_state, path("level.gs0"), &error);
    QVERIFY2(opened, qPrintable(error));
    QCOMPARE(opened->path, path("level.gs0"));
    QCOMPARE(opened->stamp.device, quint64(status.st_dev));
    // Device and inode together identify the file, while size and time tell whether it was
    // rewritten. A look at the path depends on all of these.
    QCOMPARE(opened->stamp.inode, quint64(status.st_ino));
    QCOMPARE(opened->stamp.size, qint64(150000));
    QCOMPARE(opened->stamp.modifiedSeconds, qint64(1000000000));
    QCOMPARE(opened->stamp.modifiedNanoseconds, qint64(123456789));
    QCOMPARE(LookAtSavestate(*opened).kind, Kind::Opened);
}

// The size is that of the file after the save, not of the one loaded: a tail found at the save is
// kept, giving 150000, and a shortened or vanished file is brought to the image's 140408.
void SavestateTest::saveGivesTheStampOfTheFileWritten_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<SaveMethod>("method");
    QTest::newRow("the file loaded") << "none" << qint64(140408) << SaveMethod::Replace;
    QTest::newRow("a longer file") << "longer" << qint64(150000) << SaveMethod::Replace;
    QTest::newRow("a shortened file") << "shortened" << qint64(140408) << SaveMethod::Replace;
    QTest::newRow("a vanished file") << "vanished" << qint64(140408) << SaveMethod::Replace;
    QTest::newRow("in place") << "none" << qint64(140408) << SaveMethod::InPlace;
}

void SavestateTest::saveGivesTheStampOfTheFileWritten()
{
    QFETCH(QString, change);
    QFETCH(qint64, size);
    QFETCH(SaveMethod, method);
    Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes());
    const SavestateFile opened = open(path("level.gs0"));
    m_state->LevelLayout[7] ^= 0xFF;
    if (change == "longer")
        Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes(150000));
    else if (change == "shortened")
        Fixtures::writeFile(path("level.gs0"), QByteArray(100, 'z'));
    else if (change == "vanished")
        QVERIFY(QFile::remove(path("level.gs0")));

    const SaveOutcome outcome = save(opened, method);
    QVERIFY2(outcome.written, qPrintable(outcome.error));
    const SavestateFile written = *outcome.written;
    QCOMPARE(written.path, opened.path);
    QCOMPARE(written.stamp.size, size);
    EditorState again;
    const std::optional<SavestateFile> reloaded = LoadState(again, path("level.gs0"));
    // Loading the file anew gives the stamp independently, so a stamp taken too early, before the
    // last change of size or time, does not pass.
    QVERIFY(reloaded && reloaded->stamp == written.stamp);

    // The next save of the same file finds the file it left.
    QCOMPARE(LookAtSavestate(written).kind, Kind::Opened);
    // Saves with the stamp the first save returned, as an editor does that saves again and again.
    // Each outcome has to be usable as the opened file for the next one.
    const SaveOutcome next = save(written, method);
    QVERIFY(next.written);
    QCOMPARE(LookAtSavestate(*next.written).kind, Kind::Opened);
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the code moc makes for the Q_OBJECT class, which is needed here because the class is defined in
// a .cpp file.
QTEST_GUILESS_MAIN(SavestateTest)
#include "tst_savestate.moc"
