/*
 * Checks the way from a tileset description file to the names of its pictures.
 * ReadTilesetDescription yields the first item of the file, FirstItem does the same for a text in
 * memory, TilePrefixFromItem turns the item into a prefix, and TilePictureName joins folder,
 * prefix and tile number, with DeriveTileFolder taking the folder from a file name. Most tests run
 * over a table filled by the slot of the same name ending in _data. Tests that need files make
 * them in a QTemporaryDir of their own, which is removed when the test function ends.
 */
#include "support/fixtures.h"
#include "tileset/tilenames.h"
#include "tileset/tilesetdescription.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TilesetDescriptionTest : public QObject
{
    Q_OBJECT

private slots:
    void firstItem_data();
    void firstItem();
    void noItem_data();
    void noItem();
    void prefix_data();
    void prefix();
    void readsTheFile();
    void readsWithStandardInputClosed();
    void readFailures_data();
    void readFailures();
    void folder_data();
    void folder();
    void pictureName_data();
    void pictureName();
};

// An unquoted item ends at the first comma or line end and loses the blanks around it. A quoted
// one keeps its blanks, commas and line breaks.
void TilesetDescriptionTest::firstItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("item");

    QTest::newRow("plain word") << "gr" << "gr";
    QTest::newRow("word and newline") << "gr\nmore" << "gr";
    QTest::newRow("windows line end") << "gr\r\nmore" << "gr";
    QTest::newRow("up to the comma") << "gr,xyz" << "gr";
    QTest::newRow("leading blanks") << "   \tgr" << "gr";
    QTest::newRow("trailing blanks") << "gr  \n" << "gr";
    QTest::newRow("quoted with comma") << "\"a,b\",c" << "a,b";
    QTest::newRow("quoted keeps blanks") << "  \" sp \"" << " sp ";
    QTest::newRow("quoted across lines") << "\"a\nb\"" << "a\nb";
    // Without a closing quote the item stops at the line end, so "next" is left out. The row
    // before has its closing quote and keeps the line break.
    QTest::newRow("unclosed quote") << "\"abc\nnext" << "abc";
    // From here to the lone quote the item is found but empty, which is a different result from
    // having no item.
    QTest::newRow("empty first line") << "\ngr" << "";
    QTest::newRow("leading comma") << ",gr" << "";
    QTest::newRow("blank first line") << "  \t\nmore" << "";
    QTest::newRow("lone quote") << "\"" << "";
    QTest::newRow("sub-folder part") << "tiles/gr" << "tiles/gr";
    QTest::newRow("number-like") << "0012" << "0012";
}

void TilesetDescriptionTest::firstItem()
{
    QFETCH(QString, text);
    // QVERIFY leaves the function on failure, so the optional is not dereferenced when it holds
    // nothing.
    const std::optional<QString> item = FirstItem(text);
    QVERIFY(item.has_value());
    QTEST(*item, "item");
}

// Blanks with no line end after them give no item at all. The line end makes the difference:
// "blank first line" in firstItem_data gives an empty item.
void TilesetDescriptionTest::noItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces") << "   ";
    QTest::newRow("tabs") << "\t\t";
    QTest::newRow("both") << " \t ";
}

void TilesetDescriptionTest::noItem()
{
    QFETCH(QString, text);
    QVERIFY(!FirstItem(text).has_value());
}

// Only the exact lower-case word null stands for an empty prefix. NULL and Null are ordinary
// prefixes, and so is a longer word that begins with null.
void TilesetDescriptionTest::prefix_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("null") << "null" << "";
    QTest::newRow("NULL") << "NULL" << "NULL";
    QTest::newRow("Null") << "Null" << "Null";
    QTest::newRow("nulls") << "nulls" << "nulls";
    QTest::newRow("word") << "gr" << "gr";
    QTest::newRow("empty") << "" << "";
}

void TilesetDescriptionTest::prefix()
{
    QFETCH(QString, item);
    QTEST(TilePrefixFromItem(item), "prefix");
}

void TilesetDescriptionTest::readsTheFile()
{
    QTemporaryDir dir;
    QString error;
    // Quotes do not protect the word: the item comes out as null without them, and its prefix is
    // therefore empty.
    const QString quotedNull = Fixtures::writeDescription(dir.path(), "q.sts", "\"null\",whatever\n");
    const std::optional<QString> quoted = ReadTilesetDescription(quotedNull, &error);
    QVERIFY2(quoted.has_value(), qPrintable(error));
    QCOMPARE(*quoted, QStringLiteral("null"));
    QCOMPARE(TilePrefixFromItem(*quoted), QString());

    // The three bytes are the UTF-8 byte order mark. The escape \xBF ends before the g because g
    // is not a hexadecimal digit.
    const QString bom = Fixtures::writeDescription(dir.path(), "bom.sts", "\xEF\xBB\xBFgr\n");
    // value_or turns a failed read into a plain mismatch here instead of a dereference of an empty
    // optional.
    QCOMPARE(ReadTilesetDescription(bom, &error).value_or("failed"), QStringLiteral("gr"));
    const QString twoMarks = Fixtures::writeDescription(dir.path(), "bom2.sts", "\xEF\xBB\xBF\xEF\xBB\xBFgr\n");
    QCOMPARE(ReadTilesetDescription(twoMarks, &error).value_or("failed"), QStringLiteral("gr"));

    // A long first item is read whole.
    const QByteArray longPrefix(100, 'g');
    const QString longItem = Fixtures::writeDescription(dir.path(), "l.sts", longPrefix + ",x\nmore\n");
    QCOMPARE(ReadTilesetDescription(longItem, &error).value_or("failed"), QString(100, u'g'));

    // One line end is enough for a valid, empty item, while a file of zero bytes is refused in
    // readFailures.
    const QString emptyLine = Fixtures::writeDescription(dir.path(), "e.sts", "\n");
    QCOMPARE(ReadTilesetDescription(emptyLine, &error).value_or("failed"), QString());

    const QString blankLine = Fixtures::writeDescription(dir.path(), "b.sts", " \t \ngr\n");
    QCOMPARE(ReadTilesetDescription(blankLine, &error).value_or("failed"), QString());

    // With no line end the item runs to the end of the file, where the read stops.
    const QString noLineEnd = Fixtures::writeDescription(dir.path(), "n.sts", "gr");
    QCOMPARE(ReadTilesetDescription(noLineEnd, &error).value_or("failed"), QStringLiteral("gr"));

    // A tab inside the item is kept, although other control characters such as \x01 make the read
    // fail.
    const QString inner = Fixtures::writeDescription(dir.path(), "t.sts", "g\tr\n");
    QCOMPARE(ReadTilesetDescription(inner, &error).value_or("failed"), QStringLiteral("g\tr"));
    const QString space = Fixtures::writeDescription(dir.path(), "s.sts", "g r\n");
    QCOMPARE(ReadTilesetDescription(space, &error).value_or("failed"), QStringLiteral("g r"));

#ifndef Q_OS_WIN
    // On Windows QFile::link makes a shortcut, which no program follows.
    QVERIFY(QFile::link(quotedNull, dir.filePath("link.sts")));
    QCOMPARE(ReadTilesetDescription(dir.filePath("link.sts"), &error).value_or("failed"), QStringLiteral("null"));
#endif
}

// Started with its standard input closed, the program gets descriptor 0 for
// the first file it opens.
void TilesetDescriptionTest::readsWithStandardInputClosed()
{
    // The file is written while descriptor 0 is still taken, so that the read below is what gets
    // the freed number.
    QTemporaryDir dir;
    const QString fileName = Fixtures::writeDescription(dir.path(), "d.sts", "gr\n");
    // dup returns -1 if descriptor 0 is not open, and the check then ends the test before anything
    // is closed.
    const int input = ::dup(0);
    QVERIFY(input > 0);
    ::close(0);
    QString error;
    const std::optional<QString> item = ReadTilesetDescription(fileName, &error);
    // Standard input is put back before the item is compared, since a failed QCOMPARE would leave
    // the function with descriptor 0 still closed.
    QCOMPARE(::dup2(input, 0), 0);
    ::close(input);
    // If the read failed, value_or puts its error message into the test output.
    QCOMPARE(item.value_or(error), QStringLiteral("gr"));
}

void TilesetDescriptionTest::readFailures_data()
{
    QTest::addColumn<QString>("kind"); // what stands at the name: file (of text), folder, fifo, nothing
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "nothing" << "missing.sts" << QByteArray() << "No such file or directory";
    QTest::newRow("empty") << "file" << "empty.sts" << QByteArray() << "the file is empty";
    QTest::newRow("blanks only") << "file" << "blank.sts" << QByteArray(" \t  \t") << "it holds nothing but blanks";
    QTest::newRow("folder") << "folder" << "folder.sts" << QByteArray() << "it is a folder";
    QTest::newRow("FIFO") << "fifo" << "fifo.sts" << QByteArray() << "it is not a regular file";
    QTest::newRow("device") << "nothing" << "/dev/zero" << QByteArray() << "it is not a regular file";
    // A regular file whose reads fail, as on a failing disk: its first bytes
    // are the process's memory at address 0, which is never mapped.
    QTest::newRow("read error") << "nothing" << "/proc/self/mem" << QByteArray() << "Input/output error";
    QTest::newRow("NUL bytes") << "file" << "zero.sts" << QByteArray(64, '\0') << "it is not a text file";
    // The length is given because QByteArray would otherwise stop at the first NUL, here after the
    // g.
    QTest::newRow("UTF-16 little-endian") << "file" << "le.sts" << QByteArray("\xFF\xFEg\0r\0\n\0", 8)
                                          << "it is not a text file";
    QTest::newRow("UTF-16 big-endian") << "file" << "be.sts" << QByteArray("\xFE\xFF\0g\0r\0\n", 8)
                                       << "it is not a text file";
    QTest::newRow("UTF-16 without mark") << "file" << "nomark.sts" << QByteArray("g\0r\0", 4)
                                         << "it is not a text file";
    QTest::newRow("control character") << "file" << "ctrl.sts" << QByteArray("g\x01r\n") << "it is not a text file";
    QTest::newRow("escape") << "file" << "esc.sts" << QByteArray("\x1B[31mgr\n") << "it is not a text file";
    QTest::newRow("unit separator") << "file" << "us.sts" << QByteArray("g\x1Fr\n") << "it is not a text file";
    QTest::newRow("DEL") << "file" << "del.sts" << QByteArray("gr\x7F,x\n") << "it is not a text file";
    // FirstItem accepts a quoted line break, but reading such an item from a file fails.
    QTest::newRow("quoted line break") << "file" << "q.sts" << QByteArray("\"g\nr\"\n") << "it is not a text file";
}

void TilesetDescriptionTest::readFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // Absolute names such as /dev/zero are used as they stand; the others go into the temporary
    // folder.
    const QString fileName = name.startsWith('/') ? name : dir.filePath(name);
    // The kind "nothing" matches no branch, so the name is left as it is: missing, or a file of
    // the system.
    if (kind == "file")
        Fixtures::writeDescription(dir.path(), name, text);
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir(name));
#ifdef Q_OS_WIN
    else if (kind == "fifo")
        QSKIP("Windows has no FIFOs");
#else
    else if (kind == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(fileName).constData(), 0600), 0);
#endif

    QString error;
    QVERIFY(!ReadTilesetDescription(fileName, &error).has_value());
    // Passing both strings to one arg call replaces them in a single pass, so a percent sign in
    // the file name is not taken for a place marker.
    QCOMPARE(error, QStringLiteral("Could not read the tileset description %1: %2.").arg(QDir::toNativeSeparators(fileName), reason));
}

// The folder runs up to and including the last separator. A name without one gives no folder, and
// the folder column is not compared for it.
void TilesetDescriptionTest::folder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("derived");
    QTest::addColumn<QString>("folder");
    QTest::newRow("full name") << "/sets/grass/grass.sts" << true << "/sets/grass/";
    QTest::newRow("ends in separator") << "/sets/grass/" << true << "/sets/grass/";
    QTest::newRow("root") << "/grass.sts" << true << "/";
    QTest::newRow("no separator") << "*.sts" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TilesetDescriptionTest::folder()
{
    QFETCH(QString, name);
    QFETCH(bool, derived);
    const std::optional<QString> folder = DeriveTileFolder(name);
    QCOMPARE(folder.has_value(), derived);
    if (derived)
        QTEST(*folder, "folder");
}

// The tile number is written in upper-case hexadecimal without leading zeros: 31 is 1 * 16 + 15,
// hence 1F. The parts are joined as they are, so the folder has to bring its own closing
// separator.
void TilesetDescriptionTest::pictureName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("tile");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << "" << "" << 0 << "0.gif";
    QTest::newRow("9") << "" << "" << 9 << "9.gif";
    QTest::newRow("10") << "" << "" << 10 << "A.gif";
    QTest::newRow("15") << "" << "" << 15 << "F.gif";
    QTest::newRow("16") << "" << "" << 16 << "10.gif";
    QTest::newRow("31 with folder and prefix") << "/sets/grass/" << "gr" << 31 << "/sets/grass/gr1F.gif";
    QTest::newRow("31 with NULL prefix") << "/s/" << "NULL" << 31 << "/s/NULL1F.gif";
    QTest::newRow("160") << "" << "" << 160 << "A0.gif";
    QTest::newRow("255") << "" << "p" << 255 << "pFF.gif";
}

void TilesetDescriptionTest::pictureName()
{
    QFETCH(QString, folder);
    QFETCH(QString, prefix);
    QFETCH(int, tile);
    // The column is an int, and the rows stay within 0 to 255 because quint8 would wrap 256 to 0.
    QTEST(TilePictureName(folder, prefix, quint8(tile)), "name");
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TilesetDescriptionTest)
#include "tst_tilesetdescription.moc"
