// What a save does with what Windows has in place of Linux's means: a
// program that holds the savestate open, the read-only attribute, names of
// any script and any length, a full disk, the locks that keep a running
// save's copy from another's clean-up, and the look that stands in for the
// exchange of two names.

#include "editor/editorstate.h"
#include "files/folder.h"
#include "files/regularfile.h"
#include "savestate/savestate.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <windows.h>

using Kind = SavestateEntry::Kind;
using Result = SaveOutcome::Result;

// The data tables carry Kind and SaveMethod values in QVariants, which needs them declared as
// metatypes. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Result)
Q_DECLARE_METATYPE(SaveMethod)

namespace {

// The pointer leads into the string's own buffer and is good only while that string lives
// unchanged. A temporary passed in lasts until the end of the full expression, enough for one
// call; paths used over several statements are kept in a std::wstring instead. wchar_t has 16 bits
// on Windows, so the UTF-16 text needs no conversion.
const wchar_t *wide(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

// Another program that holds the file open. As most programs open files, it
// lets others read and write it, but not delete or rename it.
class HeldOpen
{
public:
    // The default leaves out FILE_SHARE_DELETE, and this is what bars a rename or removal. A share
    // of 0 refuses all further opens for reading or writing. OPEN_EXISTING creates nothing, so a
    // missing file leaves the object holding nothing, and tests ask isHeld() before they rely on
    // it.
    explicit HeldOpen(const QString &fileName, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE)
        : m_handle(CreateFileW(wide(QDir::toNativeSeparators(fileName)), GENERIC_READ, share, nullptr,
                               OPEN_EXISTING, 0, nullptr))
    {
    }
    ~HeldOpen()
    {
        if (isHeld())
            CloseHandle(m_handle);
    }
    // The destructor closes the handle, so a copy would close it a second time.
    HeldOpen(const HeldOpen &) = delete;
    HeldOpen &operator=(const HeldOpen &) = delete;
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
    bool isHeld() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// Every entry of the folder, hidden ones too.
QStringList entries(const QString &folder)
{
    // A save's copy can carry the hidden attribute, so without QDir::Hidden a leftover would go
    // unnoticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class WindowsFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void aSaveWritesTheBytesUnderAnyName_data();
    void aSaveWritesTheBytesUnderAnyName();
    void aSavestateHeldOpenFailsTheSave();
    void aSavestateHeldWithoutSharingIsNotOpened();
    void aReadOnlySavestateIsRefused_data();
    void aReadOnlySavestateIsRefused();
    void whichFileStandsAtThePath_data();
    void whichFileStandsAtThePath();
    void theStampHoldsTheModificationTime_data();
    void theStampHoldsTheModificationTime();
    void aFullDiskFailsTheSaveWithNoLeftover();
    void aSaveRemovesTheCopiesNoRunningSaveHolds_data();
    void aSaveRemovesTheCopiesNoRunningSaveHolds();
    void aSavestateReplacedDuringTheSaveIsKept();
    void aRemovedSavestateIsWrittenAnew();

private:
    // One folder for the whole run, removed with the test object. The tests share it, so each
    // works under file names or a subfolder of its own, and checks made in its root filter the
    // entries by name.
    QTemporaryDir m_dir;
};

void WindowsFilesTest::aSaveWritesTheBytesUnderAnyName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QString() << QStringLiteral("level.gs0");
    // The name mixes accents, Japanese and a check mark, so a conversion through a single-byte
    // code page would lose part of it.
    QTest::newRow("any script") << QString() << QStringLiteral("Niveau été 関数 ✓.gs1");
    // Past the 260 characters that plain Windows paths are limited to.
    const QString long100 = QString(100, QLatin1Char('f'));
    // Three folders of 100 characters and two slashes make 302 characters before the name. Each
    // part stays below the 255 characters allowed for one name, so only the length of the whole
    // path is put to the test.
    QTest::newRow("long path") << long100 + QLatin1Char('/') + long100 + QLatin1Char('/') + long100
                               << QStringLiteral("level.gs2");
}

void WindowsFilesTest::aSaveWritesTheBytesUnderAnyName()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QVERIFY(m_dir.isValid());
    const QString dir = m_dir.filePath(QStringLiteral("any/") + QTest::currentDataTag() + QLatin1Char('/') + folder);
    QVERIFY(QDir().mkpath(dir));
    // Makes sure that the long row really is long; for the other rows the check is trivially true.
    QVERIFY(QDir(dir).absolutePath().size() > (folder.isEmpty() ? 0 : 300));
    const QString file = QDir(dir).filePath(name);
    // The 1000 bytes past 140408 are a tail that the save has to carry over from the old file,
    // since the comparison below covers the whole file.
    const QByteArray original = Fixtures::savestateBytes(140408 + 1000, 3);
    Fixtures::writeFile(file, original);

    EditorState state;
    QString error;
    const std::optional<SavestateFile> opened = LoadState(state, file, &error);
    QVERIFY2(opened, qPrintable(error));
    QCOMPARE(QFileInfo(opened->path).fileName(), name);
    // An exclusive or with a nonzero value changes the byte whatever it was: 0x10 becomes 0x4A.
    // The same operation on byte 42104 + 5 of the original gives the expected file.
    state.LevelLayout[5] = quint8(state.LevelLayout[5] ^ 0x5A);
    // The look is what the caller accepts as standing at the name. WriteState gets it so that it
    // can answer Changed when it finds something else there later.
    const SaveOutcome outcome = WriteState(state, *opened, LookAtSavestate(*opened));
    QCOMPARE(outcome.result, Result::Saved);
    QCOMPARE(outcome.error, QString());

    QByteArray expected = original;
    expected[42104 + 5] = char(quint8(expected[42104 + 5]) ^ 0x5A);
    QCOMPARE(Fixtures::readFile(file), expected);
    // Only the savestate, visible: the new file took its name.
    QCOMPARE(entries(dir), QStringList{name});
    // When the call fails it returns a value with all bits set, so a missing file fails this check
    // too.
    QVERIFY(!(GetFileAttributesW(wide(QDir::toNativeSeparators(file))) & FILE_ATTRIBUTE_HIDDEN));
    QVERIFY(outcome.written);
    // The outcome brings a record of the file just written. A look with that record finds it as
    // the opened file, so the next save can start from it.
    QCOMPARE(LookAtSavestate(*outcome.written).kind, Kind::Opened);
}

void WindowsFilesTest::aSavestateHeldOpenFailsTheSave()
{
    const QString file = m_dir.filePath(QStringLiteral("held.gs0"));
    const QByteArray original = Fixtures::savestateBytes(140408, 5);
    Fixtures::writeFile(file, original);
    EditorState state;
    const std::optional<SavestateFile> opened = LoadState(state, file);
    QVERIFY(opened);
    state.LevelLayout[0] = quint8(state.LevelLayout[0] + 1);
    {
        // The hold lasts until the closing brace. It shares reading, so the test can still read
        // the savestate meanwhile.
        const HeldOpen other(file);
        QVERIFY(other.isHeld());
        const SaveOutcome outcome = WriteState(state, *opened, LookAtSavestate(*opened));
        QCOMPARE(outcome.result, Result::Failed);
        QCOMPARE(outcome.error, QStringLiteral("Could not write %1: another program has the file open; close it there "
                                               "and save again.")
                                    .arg(QDir::toNativeSeparators(opened->path)));
        QCOMPARE(Fixtures::readFile(file), original);
        // A copy is named after its savestate, as in .held.gs0.mirvo-Ab12Cd, so the filter would
        // catch a leftover as well.
        QCOMPARE(entries(m_dir.path()).filter(QStringLiteral("held")), QStringList{QStringLiteral("held.gs0")});
    }
    // Once the other program lets go, the same save goes through.
    QCOMPARE(WriteState(state, *opened, LookAtSavestate(*opened)).result, Result::Saved);
    // The cast wraps both sums alike: a byte of 255 becomes 0 in the state and in the expected
    // value.
    QCOMPARE(quint8(Fixtures::readFile(file)[42104]), quint8(original[42104] + 1));
}

void WindowsFilesTest::aSavestateHeldWithoutSharingIsNotOpened()
{
    const QString file = m_dir.filePath(QStringLiteral("exclusive.gs0"));
    Fixtures::writeFile(file, Fixtures::savestateBytes(140408, 6));
    EditorState state;
    // A mark that a failed load must leave alone; it is checked after the refusal.
    state.LevelLayout[7] = 99;
    QString error;
    {
        const HeldOpen other(file, 0);
        QVERIFY(other.isHeld());
        QVERIFY(!LoadState(state, file, &error));
    }
    QCOMPARE(error, QStringLiteral("Could not read %1: another program is using the file; try again in a moment.")
                        .arg(QDir::toNativeSeparators(file)));
    QCOMPARE(state.LevelLayout[7], quint8(99));
    // With the handle closed the same load works, so it was the hold that made it fail before.
    QVERIFY(LoadState(state, file));
}

void WindowsFilesTest::aReadOnlySavestateIsRefused_data()
{
    QTest::addColumn<SaveMethod>("method");
    QTest::newRow("replace") << SaveMethod::Replace;
    QTest::newRow("in place") << SaveMethod::InPlace;
}

void WindowsFilesTest::aReadOnlySavestateIsRefused()
{
    QFETCH(SaveMethod, method);
    // The method's number keeps the two rows from meeting each other's file.
    const QString file = m_dir.filePath(QStringLiteral("readonly-%1.gs0").arg(int(method)));
    const QByteArray original = Fixtures::savestateBytes(140408, 9);
    Fixtures::writeFile(file, original);
    const std::wstring native = QDir::toNativeSeparators(file).toStdWString();
    EditorState state;
    const std::optional<SavestateFile> opened = LoadState(state, file);
    QVERIFY(opened);
    // The attribute is set only after the load, so it is the save that meets it.
    QVERIFY(SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_READONLY));
    state.LevelLayout[1] = quint8(state.LevelLayout[1] + 1);
    const SaveOutcome outcome = WriteState(state, *opened, LookAtSavestate(*opened), method);
    QCOMPARE(outcome.result, Result::Failed);
    QCOMPARE(outcome.error,
             QStringLiteral("Could not write %1: the file is marked read-only.").arg(QDir::toNativeSeparators(file)));
    // The attribute comes off again so that the file can be removed with the folder.
    QVERIFY(SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_NORMAL));
    QCOMPARE(Fixtures::readFile(file), original);
    QCOMPARE(entries(m_dir.path()).filter(QStringLiteral("readonly-%1").arg(int(method))).size(), 1);
}

void WindowsFilesTest::whichFileStandsAtThePath_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("untouched") << QString() << Kind::Opened;
    // The new file gets the very same bytes, so Replaced has to come from the file's identity and
    // not from its content.
    QTest::newRow("another file put in its place") << QStringLiteral("replace") << Kind::Replaced;
    QTest::newRow("the same file written") << QStringLiteral("write") << Kind::Rewritten;
    QTest::newRow("the same file, another time") << QStringLiteral("time") << Kind::Rewritten;
    QTest::newRow("removed") << QStringLiteral("remove") << Kind::Missing;
}

void WindowsFilesTest::whichFileStandsAtThePath()
{
    QFETCH(QString, change);
    QFETCH(Kind, kind);
    const QString file = m_dir.filePath(QStringLiteral("identity-%1.gs0").arg(QTest::currentDataTag()));
    const QByteArray original = Fixtures::savestateBytes(140408, 11);
    Fixtures::writeFile(file, original);
    EditorState state;
    const std::optional<SavestateFile> opened = LoadState(state, file);
    QVERIFY(opened);
    // The untouched row has an empty change and matches none of the branches.
    if (change == QLatin1String("replace")) {
        Fixtures::replaceFile(file, original);
    } else if (change == QLatin1String("write")) {
        // QFile buffers what is written. Its destructor closes the file at the end of this branch,
        // so the extra byte is on disk before the look below; the size is then 140409 instead of
        // 140408.
        QFile same(file);
        QVERIFY(same.open(QIODevice::Append));
        QCOMPARE(same.write("x", 1), qint64(1));
    } else if (change == QLatin1String("time")) {
        // The content stays as it was, so the modification time alone must be enough for
        // Rewritten.
        Fixtures::setModified(file, 1000000000, 5000000);
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(file));
    }
    QCOMPARE(LookAtSavestate(*opened).kind, kind);
}

void WindowsFilesTest::theStampHoldsTheModificationTime_data()
{
    // Seconds need qint64, because long has 32 bits on Windows and the last row would not fit.
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<long>("nanoseconds");
    // Windows keeps 100 ns steps; the test sets milliseconds.
    QTest::newRow("2001") << qint64(1000000000) << 5000000L;
    // Windows counts file times from 1601, so second 0 is not zero there and the conversion has to
    // shift it.
    QTest::newRow("1970") << qint64(0) << 0L;
    // 4102444800 lies above 2147483647, the largest signed 32-bit number. 999000000 nanoseconds
    // are 999 ms, one step of the test short of the next second, so rounding up would show.
    QTest::newRow("2038 and later") << qint64(4102444800) << 999000000L;
}

void WindowsFilesTest::theStampHoldsTheModificationTime()
{
    QFETCH(qint64, seconds);
    QFETCH(long, nanoseconds);
    const QString file = m_dir.filePath(QStringLiteral("time-%1.gs0").arg(seconds));
    Fixtures::writeFile(file, Fixtures::savestateBytes(140408 + 3, 15));
    // The time is set after the write, which would otherwise overwrite it, and before the load,
    // which takes the stamp.
    Fixtures::setModified(file, seconds, nanoseconds);
    EditorState state;
    const std::optional<SavestateFile> opened = LoadState(state, file);
    QVERIFY(opened);
    QCOMPARE(opened->stamp.modifiedSeconds, seconds);
    QCOMPARE(opened->stamp.modifiedNanoseconds, qint64(nanoseconds));
    QCOMPARE(opened->stamp.size, qint64(140408 + 3));
    // Loading and looking must give equal stamps for an unchanged file, or it would seem
    // rewritten.
    QCOMPARE(LookAtSavestate(*opened).stamp, opened->stamp);
}

void WindowsFilesTest::aFullDiskFailsTheSaveWithNoLeftover()
{
    // A folder on a small file system of its own, where a second copy of the
    // savestate does not fit; Linux's file-size limit has no Windows twin.
    const QString small = qEnvironmentVariable("MIRVO_TEST_SMALL_FOLDER");
    if (small.isEmpty())
        QSKIP("no small file system: MIRVO_TEST_SMALL_FOLDER names none");
    const QString file = QDir(small).filePath(QStringLiteral("full.gs0"));
    const QByteArray original = Fixtures::savestateBytes(140408, 13);
    Fixtures::writeFile(file, original);
    EditorState state;
    const std::optional<SavestateFile> opened = LoadState(state, file);
    QVERIFY(opened);
    state.LevelLayout[2] = quint8(state.LevelLayout[2] + 1);
    const SaveOutcome outcome = WriteState(state, *opened, LookAtSavestate(*opened));
    // NoNewFile, not Failed, tells that the copy could not be made; the savestate itself is still
    // whole.
    QCOMPARE(outcome.result, Result::NoNewFile);
    QCOMPARE(outcome.error, QStringLiteral("Could not write a new copy of %1 in its folder: No space left on device.")
                                .arg(QDir::toNativeSeparators(opened->path)));
    QCOMPARE(Fixtures::readFile(file), original);
    // The whole folder is listed, so it must be empty when the test starts.
    QCOMPARE(entries(small), QStringList{QStringLiteral("full.gs0")});
    // This folder outlives the test, unlike m_dir, so the file is removed by hand.
    QVERIFY(QFile::remove(file));
}

void WindowsFilesTest::aSaveRemovesTheCopiesNoRunningSaveHolds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("kept");
    // A copy's name is a dot, the savestate's name, .mirvo- and six letters or digits. Only this
    // row's file is removed: its name fits and nobody holds it. The next row fits too and is kept
    // for its lock alone; the others miss one part of the pattern.
    QTest::newRow("a save cut short left it") << ".slot.gs0.mirvo-Ab12Cd" << false << false;
    QTest::newRow("a running save writes it") << ".slot.gs0.mirvo-Zz98Yx" << true << true;
    QTest::newRow("another savestate's") << ".other.gs0.mirvo-Ab12Cd" << false << true;
    QTest::newRow("five letters") << ".slot.gs0.mirvo-Ab12C" << false << true;
    QTest::newRow("a letter no save uses") << ".slot.gs0.mirvo-Ab12C_" << false << true;
}

void WindowsFilesTest::aSaveRemovesTheCopiesNoRunningSaveHolds()
{
    QFETCH(QString, name);
    QFETCH(bool, held);
    QFETCH(bool, kept);
    const QString dir = m_dir.filePath(QStringLiteral("leftovers/") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(dir));
    const QString file = QDir(dir).filePath(QStringLiteral("slot.gs0"));
    Fixtures::writeFile(file, Fixtures::savestateBytes(140408, 17));
    const QString other = QDir(dir).filePath(name);
    Fixtures::writeFile(other, QByteArray(1000, 'x'));
    EditorState state;
    const std::optional<SavestateFile> opened = LoadState(state, file);
    QVERIFY(opened);
    state.LevelLayout[3] = quint8(state.LevelLayout[3] + 1);

    // Another save of the same savestate, still writing its copy, holds it
    // locked as every save does.
    const Folder folder(dir);
    QVERIFY(folder.isOpen());
    // Empty unless the row asks for a lock. It must live until WriteState has returned, or the
    // clean-up would find the copy unlocked and remove it.
    std::optional<RegularFile> running;
    if (held) {
        running.emplace(folder, Folder::entryName(name), RegularFile::Access::Read);
        QVERIFY(running->isOpen());
        running->lock();
    }
    const SaveOutcome outcome = WriteState(state, *opened, LookAtSavestate(*opened));
    QCOMPARE(outcome.result, Result::Saved);
    running.reset();
    QCOMPARE(quint8(Fixtures::readFile(file)[42104 + 3]), quint8(state.LevelLayout[3]));
    QStringList expected{QStringLiteral("slot.gs0")};
    if (kept)
        expected.append(name);
    // Both lists are sorted by the same rule, because QDir's order ignores case and QStringList's
    // does not.
    expected.sort();
    QStringList found = entries(dir);
    found.sort();
    QCOMPARE(found, expected);
}

void WindowsFilesTest::aSavestateReplacedDuringTheSaveIsKept()
{
    // Windows cannot exchange two names: the save looks at the name once
    // more right before its rename. Another program saves the same slot while
    // the copy, with a long tail to copy, is written: it moves the old file
    // away and writes its own at the name.
    const QString dir = m_dir.filePath(QStringLiteral("during"));
    QVERIFY(QDir().mkpath(dir));
    const QString file = QDir(dir).filePath(QStringLiteral("slot.gs0"));
    const QByteArray original = Fixtures::savestateBytes(140408 + 32 * 1024 * 1024, 19);
    const QByteArray newer = Fixtures::savestateBytes(140408, 23);
    Fixtures::writeFile(file, original);
    EditorState state;
    const std::optional<SavestateFile> opened = LoadState(state, file);
    QVERIFY(opened);
    state.LevelLayout[4] = quint8(state.LevelLayout[4] + 1);
    // Looked at before the other thread starts, so the save begins with the original file as the
    // accepted one.
    const SavestateEntry accepted = LookAtSavestate(*opened);

    // saving ends the thread's search if it never sees a copy; changed tells the test whether the
    // swap was carried out in full.
    std::atomic<bool> saving = true;
    std::atomic<bool> changed = false;
    const std::wstring pattern = QDir::toNativeSeparators(QDir(dir).filePath(".slot.gs0.mirvo-*")).toStdWString();
    const std::wstring native = QDir::toNativeSeparators(file).toStdWString();
    const std::wstring moved = QDir::toNativeSeparators(QDir(dir).filePath("moved.gs0")).toStdWString();
    std::thread otherProgram([&] {
        // Once the save's copy is there, the save has looked at the name.
        while (saving) {
            WIN32_FIND_DATAW found;
            const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
            if (search == INVALID_HANDLE_VALUE) {
                Sleep(0);
                continue;
            }
            FindClose(search);
            // Without flags the move does not overwrite an existing target. If it fails, changed
            // stays false and the test fails below.
            if (!MoveFileExW(native.c_str(), moved.c_str(), 0))
                return;
            // CREATE_NEW fails if anything already stands at the name, so this thread cannot
            // overwrite a file that the save put there first.
            const HANDLE handle = CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            DWORD written = 0;
            const bool wrote = handle != INVALID_HANDLE_VALUE
                               && WriteFile(handle, newer.constData(), DWORD(newer.size()), &written, nullptr)
                               && written == DWORD(newer.size());
            if (handle != INVALID_HANDLE_VALUE)
                CloseHandle(handle);
            changed = wrote;
            return;
        }
    });
    const SaveOutcome outcome = WriteState(state, *opened, accepted);
    // Cleared before the join, or a thread still searching would never end. No QVERIFY may stand
    // between the thread's start and the join: it returns on failure, and destroying a joinable
    // std::thread terminates the program.
    saving = false;
    otherProgram.join();
    // A swap that came too late or failed counts as a failure, so the test cannot pass without the
    // race it is about.
    QVERIFY(changed);
    QCOMPARE(outcome.result, Result::Changed);
    // The outcome also tells what stands at the name now, here a different file.
    QCOMPARE(outcome.entry.kind, Kind::Replaced);
    QCOMPARE(Fixtures::readFile(file), newer);
    QCOMPARE(Fixtures::readFile(QDir(dir).filePath("moved.gs0")), original);
    QStringList found = entries(dir);
    found.sort();
    QCOMPARE(found, (QStringList{QStringLiteral("moved.gs0"), QStringLiteral("slot.gs0")}));
}

void WindowsFilesTest::aRemovedSavestateIsWrittenAnew()
{
    // Nothing at the name: the copy takes it only while nothing is there.
    const QString dir = m_dir.filePath(QStringLiteral("anew"));
    QVERIFY(QDir().mkpath(dir));
    const QString file = QDir(dir).filePath(QStringLiteral("slot.gs0"));
    // The 100 bytes past 140408 exist only in this file. Once it is removed there is nowhere to
    // copy them from, so the new file has exactly 140408 bytes.
    Fixtures::writeFile(file, Fixtures::savestateBytes(140408 + 100, 29));
    EditorState state;
    const std::optional<SavestateFile> opened = LoadState(state, file);
    QVERIFY(opened);
    state.LevelLayout[6] = quint8(state.LevelLayout[6] + 1);
    QVERIFY(QFile::remove(file));
    // The look comes after the removal, so the save is told that an empty name is accepted and
    // answers Saved rather than Changed.
    const SavestateEntry accepted = LookAtSavestate(*opened);
    QCOMPARE(accepted.kind, Kind::Missing);
    const SaveOutcome outcome = WriteState(state, *opened, accepted);
    QCOMPARE(outcome.result, Result::Saved);
    const QByteArray written = Fixtures::readFile(file);
    QCOMPARE(written.size(), qsizetype(140408));
    QCOMPARE(quint8(written[42104 + 6]), quint8(state.LevelLayout[6]));
    QCOMPARE(entries(dir), QStringList{QStringLiteral("slot.gs0")});
    QVERIFY(!(GetFileAttributesW(wide(QDir::toNativeSeparators(file))) & FILE_ATTRIBUTE_HIDDEN));
}

QTEST_GUILESS_MAIN(WindowsFilesTest)
#include "tst_windowsfiles.moc"
