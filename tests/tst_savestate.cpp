#include "savestate/savestate.h"
#include "support/fixtures.h"
#include "support/fsyncfailure.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Files may grow no further than limit while one of these lives: the disk is
// full from there on. The signal that would end the program is ignored, so a
// write past the limit fails with EFBIG.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit lowered = m_before;
        lowered.rlim_cur = limit;
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
    bool m_set = false;
};

struct stat statusOf(const QString &fileName)
{
    struct stat status {};
    stat(QFile::encodeName(fileName).constData(), &status);
    return status;
}

} // namespace

class SavestateTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loadTakesBothBlocksFromTheirOffsets();
    void unchangedSaveRewritesTheSameBytes();
    void oneLayoutByteChangesOneFileByte_data();
    void oneLayoutByteChangesOneFileByte();
    void longerFileKeepsItsTailAndLength();
    void anyContentLoads();
    void aLinkIsFollowed();

    void loadFailureLeavesStateAlone_data();
    void loadFailureLeavesStateAlone();

    void saveRecreatesAVanishedFile();
    void saveLengthensAShortenedFile();
    void savePutsTheImageBackOverForeignChanges();
    void saveFailures_data();
    void saveFailures();
    void aFullDiskGetsNoByte();
    void aShortWriteGoesOnToTheReason();
    void aFailedFlushFailsTheSave_data();
    void aFailedFlushFailsTheSave();

    void loadGivesTheStampOfTheFileRead();
    void stampShowsAChange_data();
    void stampShowsAChange();
    void saveGivesTheStampOfTheFileWritten_data();
    void saveGivesTheStampOfTheFileWritten();
    void noStampForAMissingFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Puts what kind names at name (in the folder, unless it is a full name)
    // and gives the file name to use.
    QString make(const QString &kind, const QString &name, int size = 0) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorState> m_state;
};

void SavestateTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = std::make_unique<EditorState>();
}

QString SavestateTest::make(const QString &kind, const QString &name, int size) const
{
    const QString fileName = name.startsWith('/') ? name : path(name);
    if (kind == "file")
        Fixtures::writeFile(fileName, Fixtures::savestateBytes(size));
    else if (kind == "folder")
        QDir().mkdir(fileName);
    else if (kind == "fifo")
        mkfifo(QFile::encodeName(fileName).constData(), 0600);
    else if (kind == "link to a device")
        QFile::link("/dev/null", fileName);
    return fileName;
}

void SavestateTest::loadTakesBothBlocksFromTheirOffsets()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);

    QString error;
    QVERIFY2(LoadState(*m_state, path("level.gs0"), &error), qPrintable(error));
    for (int i = 0; i < EditorState::ImageSize; ++i)
        QCOMPARE(m_state->StateImage[i], quint8(bytes[i]));
    for (int i = 0; i < EditorState::LayoutSize; ++i)
        QCOMPARE(m_state->LevelLayout[i], quint8(bytes[42104 + i]));
    QCOMPARE(m_state->LevelLayout[4096], quint8(bytes[46200]));
}

void SavestateTest::unchangedSaveRewritesTheSameBytes()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    QString error;
    QVERIFY(LoadState(*m_state, path("level.gs0"), &error));
    QVERIFY2(WriteState(*m_state, path("level.gs0"), &error), qPrintable(error));
    QCOMPARE(Fixtures::readFile(path("level.gs0")), bytes);
}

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
    QString error;
    QVERIFY(LoadState(*m_state, path("level.gs0"), &error));

    m_state->LevelLayout[index] ^= 0xFF;
    QVERIFY2(WriteState(*m_state, path("level.gs0"), &error), qPrintable(error));

    QByteArray expected = bytes;
    expected[offset] = char(expected[offset] ^ 0xFF);
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
}

void SavestateTest::longerFileKeepsItsTailAndLength()
{
    const QByteArray bytes = Fixtures::savestateBytes(150000);
    Fixtures::writeFile(path("long.gs1"), bytes);
    QString error;
    QVERIFY(LoadState(*m_state, path("long.gs1"), &error));
    QCOMPARE(m_state->StateImage[140407], quint8(bytes[140407]));

    m_state->LevelLayout[10] = 0xAB;
    QVERIFY(WriteState(*m_state, path("long.gs1"), &error));

    QByteArray expected = bytes;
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
    QCOMPARE(m_state->LevelLayout[0], quint8('x'));
}

void SavestateTest::aLinkIsFollowed()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    QVERIFY(QFile::link(path("level.gs0"), path("link.gs0")));
    QString error;
    QVERIFY2(LoadState(*m_state, path("link.gs0"), &error), qPrintable(error));
    m_state->LevelLayout[1] = 0x11;

    QVERIFY2(WriteState(*m_state, path("link.gs0"), &error), qPrintable(error));
    QByteArray expected = bytes;
    expected[42105] = 0x11;
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
    QVERIFY(QFileInfo(path("link.gs0")).isSymLink());
}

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

    m_state->StateImage.fill(0x5A);
    m_state->LevelLayout.fill(0xA5);
    QString error;
    QVERIFY(!LoadState(*m_state, fileName, &error));
    QCOMPARE(error, QStringLiteral("Could not read %1: %2.").arg(fileName, reason));
    QVERIFY(std::all_of(m_state->StateImage.begin(), m_state->StateImage.end(), [](quint8 b) { return b == 0x5A; }));
    QVERIFY(std::all_of(m_state->LevelLayout.begin(), m_state->LevelLayout.end(), [](quint8 b) { return b == 0xA5; }));
}

void SavestateTest::saveRecreatesAVanishedFile()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    QString error;
    QVERIFY(LoadState(*m_state, path("level.gs0"), &error));
    m_state->LevelLayout[4096] = 0x42;
    QVERIFY(QFile::remove(path("level.gs0")));

    QVERIFY2(WriteState(*m_state, path("level.gs0"), &error), qPrintable(error));
    QByteArray expected = bytes;
    expected[46200] = 0x42;
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
}

void SavestateTest::saveLengthensAShortenedFile()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    QString error;
    QVERIFY(LoadState(*m_state, path("level.gs0"), &error));
    Fixtures::writeFile(path("level.gs0"), QByteArray(100, 'z'));

    QVERIFY(WriteState(*m_state, path("level.gs0"), &error));
    QCOMPARE(Fixtures::readFile(path("level.gs0")), bytes);
}

void SavestateTest::savePutsTheImageBackOverForeignChanges()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    QString error;
    QVERIFY(LoadState(*m_state, path("level.gs0"), &error));
    m_state->LevelLayout[300] = 0x07;
    Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes(140408, 99));

    QVERIFY(WriteState(*m_state, path("level.gs0"), &error));
    QByteArray expected = bytes;
    expected[42104 + 300] = 0x07;
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
}

void SavestateTest::saveFailures_data()
{
    QTest::addColumn<QString>("kind"); // what make puts at the name
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder at the name") << "folder" << "folder" << "Is a directory";
    QTest::newRow("folder gone") << "nothing" << "gone/level.gs0" << "No such file or directory";
    QTest::newRow("FIFO") << "fifo" << "fifo.gs0" << "it is not a regular file";
    QTest::newRow("device") << "nothing" << "/dev/null" << "it is not a regular file";
    QTest::newRow("link to a device") << "link to a device" << "null.gs0" << "it is not a regular file";
}

void SavestateTest::saveFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString fileName = make(kind, name);
    const struct stat before = statusOf(fileName);

    QString error;
    QVERIFY(!WriteState(*m_state, fileName, &error));
    QCOMPARE(error, QStringLiteral("Could not write %1: %2.").arg(fileName, reason));
    // Whatever stands at the name is left as it was.
    const struct stat after = statusOf(fileName);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(QFileInfo(fileName).isSymLink(), kind == "link to a device");
}

void SavestateTest::aFullDiskGetsNoByte()
{
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    QString error;
    QVERIFY(LoadState(*m_state, path("level.gs0"), &error));
    m_state->LevelLayout[0] ^= 0xFF;
    m_state->LevelLayout[4096] ^= 0xFF;

    // Now the file holds the first half of the layout block, then a hole up
    // to its end at 100000, and the disk has no room past the hole's start:
    // writing straight away would put the first edit on the disk, the second not.
    QFile file(path("level.gs0"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes.left(44152)), qint64(44152));
    QVERIFY(file.resize(100000));
    file.close();
    const QByteArray before = Fixtures::readFile(path("level.gs0"));
    QCOMPARE(before.size(), 100000);

    {
        FileSizeLimit full(44152);
        QVERIFY(full.isSet());
        QVERIFY(!WriteState(*m_state, path("level.gs0"), &error));
    }
    QCOMPARE(error, QStringLiteral("Could not write %1: File too large.").arg(path("level.gs0")));
    QCOMPARE(Fixtures::readFile(path("level.gs0")), before);
}

void SavestateTest::aShortWriteGoesOnToTheReason()
{
    // The space is there, but the file may not grow past 100000: the write
    // stops part-way, and the next one gives the reason.
    Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes());
    QString error;
    QVERIFY(LoadState(*m_state, path("level.gs0"), &error));
    {
        FileSizeLimit full(100000);
        QVERIFY(full.isSet());
        QVERIFY(!WriteState(*m_state, path("level.gs0"), &error));
    }
    QCOMPARE(error, QStringLiteral("Could not write %1: File too large.").arg(path("level.gs0")));
}

void SavestateTest::aFailedFlushFailsTheSave_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("EIO") << EIO << "Input/output error";
    QTest::newRow("ENOSPC") << ENOSPC << "No space left on device";
}

void SavestateTest::aFailedFlushFailsTheSave()
{
    QFETCH(int, failure);
    QFETCH(QString, reason);
    Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes());
    QString error;
    QVERIFY(LoadState(*m_state, path("level.gs0"), &error));
    {
        FsyncFailure failing(failure);
        QVERIFY(!WriteState(*m_state, path("level.gs0"), &error));
    }
    QCOMPARE(error, QStringLiteral("Could not write %1: %2.").arg(path("level.gs0"), reason));
    QVERIFY2(WriteState(*m_state, path("level.gs0"), &error), qPrintable(error));
}

void SavestateTest::loadGivesTheStampOfTheFileRead()
{
    Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes(150000));
    Fixtures::setModified(path("level.gs0"), 1000000000, 123456789);
    const struct stat status = statusOf(path("level.gs0"));

    QString error;
    const std::optional<FileStamp> stamp = LoadState(*m_state, path("level.gs0"), &error);
    QVERIFY2(stamp, qPrintable(error));
    QCOMPARE(stamp->device, quint64(status.st_dev));
    QCOMPARE(stamp->inode, quint64(status.st_ino));
    QCOMPARE(stamp->size, qint64(150000));
    QCOMPARE(stamp->modifiedSeconds, qint64(1000000000));
    QCOMPARE(stamp->modifiedNanoseconds, qint64(123456789));
    QVERIFY(ReadFileStamp(path("level.gs0")) == stamp);
}

void SavestateTest::stampShowsAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("shows");
    QTest::newRow("untouched") << "none" << false;
    QTest::newRow("one byte longer, same time") << "longer" << true;
    QTest::newRow("one nanosecond later") << "later" << true;
    QTest::newRow("replaced by a copy of the same time") << "replaced" << true;
}

void SavestateTest::stampShowsAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, shows);
    const QByteArray bytes = Fixtures::savestateBytes();
    Fixtures::writeFile(path("level.gs0"), bytes);
    Fixtures::setModified(path("level.gs0"), 1000000000, 5);
    QString error;
    const std::optional<FileStamp> loaded = LoadState(*m_state, path("level.gs0"), &error);
    QVERIFY2(loaded, qPrintable(error));

    if (change == "longer") {
        Fixtures::writeFile(path("level.gs0"), bytes + 'x');
        Fixtures::setModified(path("level.gs0"), 1000000000, 5);
    } else if (change == "later") {
        Fixtures::setModified(path("level.gs0"), 1000000000, 6);
    } else if (change == "replaced") {
        Fixtures::replaceFile(path("level.gs0"), bytes);
        Fixtures::setModified(path("level.gs0"), 1000000000, 5);
    }
    const std::optional<FileStamp> now = ReadFileStamp(path("level.gs0"), &error);
    QVERIFY2(now, qPrintable(error));
    QCOMPARE(*now != *loaded, shows);
}

void SavestateTest::saveGivesTheStampOfTheFileWritten_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("size");
    QTest::newRow("the file loaded") << "none" << qint64(140408);
    QTest::newRow("a longer file") << "longer" << qint64(150000);
    QTest::newRow("a shortened file") << "shortened" << qint64(140408);
    QTest::newRow("a vanished file") << "vanished" << qint64(140408);
}

void SavestateTest::saveGivesTheStampOfTheFileWritten()
{
    QFETCH(QString, change);
    QFETCH(qint64, size);
    Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes());
    QString error;
    QVERIFY(LoadState(*m_state, path("level.gs0"), &error));
    m_state->LevelLayout[7] ^= 0xFF;
    if (change == "longer")
        Fixtures::writeFile(path("level.gs0"), Fixtures::savestateBytes(150000));
    else if (change == "shortened")
        Fixtures::writeFile(path("level.gs0"), QByteArray(100, 'z'));
    else if (change == "vanished")
        QVERIFY(QFile::remove(path("level.gs0")));

    const std::optional<FileStamp> written = WriteState(*m_state, path("level.gs0"), &error);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(written->size, size);
    QVERIFY(ReadFileStamp(path("level.gs0")) == written);
    EditorState again;
    QVERIFY(LoadState(again, path("level.gs0")) == written);

    // The next save of the same file finds the stamp it left.
    const std::optional<FileStamp> rewritten = WriteState(*m_state, path("level.gs0"), &error);
    QVERIFY2(rewritten, qPrintable(error));
    QCOMPARE(rewritten->inode, written->inode);
    QVERIFY(ReadFileStamp(path("level.gs0")) == rewritten);
}

void SavestateTest::noStampForAMissingFile()
{
    QString error;
    QVERIFY(!ReadFileStamp(path("missing.gs0"), &error));
    QCOMPARE(error, QStringLiteral("Could not read %1: No such file or directory.").arg(path("missing.gs0")));
}

QTEST_GUILESS_MAIN(SavestateTest)
#include "tst_savestate.moc"
