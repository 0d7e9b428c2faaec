#include "savestate/savestate.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

    void loadFailureLeavesStateAlone_data();
    void loadFailureLeavesStateAlone();

    void saveRecreatesAVanishedFile();
    void saveLengthensAShortenedFile();
    void savePutsTheImageBackOverForeignChanges();
    void saveFailures_data();
    void saveFailures();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorState> m_state;
};

void SavestateTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = std::make_unique<EditorState>();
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

void SavestateTest::loadFailureLeavesStateAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size"); // -1: no file; -2: a folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing.gs0" << -1 << "No such file or directory";
    QTest::newRow("folder") << "folder.gs0" << -2 << "Is a directory";
    QTest::newRow("empty") << "empty.gs0" << 0 << "it holds 0 bytes, but a savestate has 140408 bytes";
    QTest::newRow("short") << "short.gs0" << 46201 << "it holds 46201 bytes, but a savestate has 140408 bytes";
    QTest::newRow("one short") << "almost.gs0" << 140407 << "it holds 140407 bytes, but a savestate has 140408 bytes";
}

void SavestateTest::loadFailureLeavesStateAlone()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, reason);
    if (size == -2)
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    else if (size >= 0)
        Fixtures::writeFile(path(name), Fixtures::savestateBytes(size));

    m_state->StateImage.fill(0x5A);
    m_state->LevelLayout.fill(0xA5);
    QString error;
    QVERIFY(!LoadState(*m_state, path(name), &error));
    QCOMPARE(error, QStringLiteral("Could not read %1: %2.").arg(path(name), reason));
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
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder at the name") << "folder" << "Is a directory";
    QTest::newRow("disk full") << "/dev/full" << "No space left on device";
    QTest::newRow("folder gone") << "gone/level.gs0" << "No such file or directory";
}

void SavestateTest::saveFailures()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    if (target == "folder")
        QVERIFY(QDir(m_dir->path()).mkdir(target));
    const QString fileName = target.startsWith('/') ? target : path(target);

    QString error;
    QVERIFY(!WriteState(*m_state, fileName, &error));
    QCOMPARE(error, QStringLiteral("Could not write %1: %2.").arg(fileName, reason));
    if (target == "folder")
        QVERIFY(QFileInfo(fileName).isDir());
}

QTEST_GUILESS_MAIN(SavestateTest)
#include "tst_savestate.moc"
