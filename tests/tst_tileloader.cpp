/*
 * Runs the tile loader on GIF files made on the spot and checks the TilePicture it returns, pixel
 * by pixel or by the exact text of its problem. Most rows start from a Flavour that GifFlavours
 * writes out through giflib; their bytes are then patched, cut or lengthened at known offsets of
 * the GIF layout. Each `_data` slot builds the rows, and the slot it is named after writes the
 * bytes into a temporary folder, loads them and compares. For pictures that load, the yardstick is
 * mostly Qt's own GIF reader, shrunk as the loader shrinks. Tests of how files are opened run
 * twice, by path and through an opened folder.
 */
#include "files/folder.h"
#include "support/fixtures.h"
#include "support/gifflavours.h"
#ifndef Q_OS_WIN
#include "support/systemcalls.h"
#endif
#include "tileset/tileloader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>

using GifFlavours::Flavour;

Q_DECLARE_METATYPE(Flavour)

namespace {

// What the loader gave before it decoded with giflib: Qt's own reader, with
// transparent pictures premultiplied. Valid files must still look the same.
QImage qtReader(const QByteArray &bytes)
{
    QBuffer buffer;
    // The data has to be set before the buffer is opened, as QBuffer ignores setData while it is
    // open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    // The format named above picks the plugin, not the content of the bytes.
    reader.setDecideFormatFromContent(false);
    // A failed read gives a null image, which passes through the rest unchanged; sameAsQtReader
    // and withoutAnyColourTable check for it before they compare.
    QImage image = reader.read();
    // comparePictures compares formats too, so the reference needs the same premultiplied format
    // as the loader's transparent pictures.
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QByteArray flavourBytes(const Flavour &flavour)
{
    const QByteArray bytes = GifFlavours::write(flavour);
    // The helper returns a value, so QVERIFY, which leaves by a plain return, cannot be used here.
    // Going on with empty bytes would make the offsets patched later point at nothing.
    if (bytes.isEmpty())
        qFatal("giflib refused a test flavour");
    return bytes;
}

// The flavour the hostile files start from: a 16 x 16 frame in a 16 x 16
// screen, 256 colours, so that its image data spans several blocks.
Flavour plain(QSize size = {16, 16})
{
    Flavour flavour;
    flavour.screen = size;
    flavour.frame = QRect(QPoint(0, 0), size);
    flavour.colourBits = 8;
    return flavour;
}

// The picture as the editor keeps it: Qt's reader's, a side longer than a
// cell painted into the cell's size the way the cells paint (nearest
// neighbour).
QImage keptFromQtReader(const QByteArray &bytes)
{
    const QImage image = qtReader(bytes);
    // Each side is bounded by itself and the proportions are not kept: 300 x 200 becomes 128 x
    // 128, and 200 x 50 becomes 128 x 50.
    const QSize kept = image.size().boundedTo({128, 128});
    if (image.size() == kept)
        return image;
    QImage painted(kept, image.format());
    QPainter painter(&painted);
    // The new image's pixels are uninitialised. Source mode replaces them, alpha included; the
    // default mode would blend transparent pixels with whatever was in the memory.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(painted.rect(), image);
    return painted;
}

// The flavour's file without any colour table: the global one taken out, the
// screen's flags still giving its size.
QByteArray withoutColourTable(const Flavour &flavour)
{
    QByteArray bytes = flavourBytes(flavour);
    // The signature (6 bytes) and the screen descriptor (7) come first, so the global table starts
    // at byte 13. It holds three bytes for each of 1 << colourBits colours: 3 << 4 is 48 bytes for
    // 16 colours. The flavour must have a global table, or image bytes would go instead.
    bytes.remove(13, 3 << flavour.colourBits);
    // Bit 7 of the flags announces the table; the mask clears it alone, so 0xF3 would become 0x73.
    bytes[10] = char(quint8(bytes[10]) & 0x7F);
    return bytes;
}

// The file with records comment extensions put before its first frame, each
// with blocksEach data blocks of one byte.
QByteArray withComments(const Flavour &flavour, int records, int blocksEach)
{
    // The two bytes open a comment extension. Each data block after them is a length byte of 1 and
    // the letter x, and a zero length closes the record. The lengths are given in full because a
    // record may hold zero bytes.
    QByteArray record("\x21\xFE", 2);
    for (int block = 0; block < blocksEach; ++block)
        record.append("\x01x", 2);
    record.append('\0');
    QByteArray bytes = flavourBytes(flavour);
    // The records go right before the image descriptor. A flavour with a transparent index has its
    // control extension there, and the comments would then come between it and its frame.
    bytes.insert(GifFlavours::firstDescriptorAt(flavour), record.repeated(records));
    return bytes;
}

// A 2 x 2 picture of 256 colours whose image data is clears clear codes, then
// the four pixels, then the end code: all nine bits wide.
QByteArray withClearCodes(int clears)
{
    Flavour flavour;
    flavour.screen = {2, 2};
    flavour.frame = {0, 0, 2, 2};
    flavour.colourBits = 8;
    QByteArray bytes = flavourBytes(flavour);
    // The image descriptor takes 10 bytes and the code size one more. Both are kept from giflib's
    // file, so the codes below must suit a code size of 8.
    const int data = GifFlavours::firstDescriptorAt(flavour) + 11;
    // With a code size of 8, the values 0 to 255 are pixels, 256 is the clear code and 257 the end
    // code. With no clear codes asked for, the list starts straight with the pixels.
    QList<int> codes(clears, 256);
    // Each pixel is sent as its own code, never as a string of several. Four pixels add at most
    // three entries to the decoder's table, 258 to 260, far from the 512 at which codes would grow
    // to ten bits.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            codes.append(GifFlavours::pixelIndex(x, y, 0, 8));
    codes.append(257);
    QByteArray packed;
    quint32 pending = 0;
    int bits = 0;
    // Codes are packed from the lowest bit up. The first 256 (0x100) gives the byte 0x00 and
    // leaves one bit, 1; a second makes pending 0x201, gives 0x01 and leaves two bits. At most 7
    // bits are left over, so pending never holds more than 16.
    for (int code : codes) {
        pending |= quint32(code) << bits;
        for (bits += 9; bits >= 8; bits -= 8, pending >>= 8)
            packed.append(char(pending & 0xFF));
    }
    // The last bits go out in a byte filled up with zeros. Without clear codes, five codes make 45
    // bits and so 6 bytes; without this step the end code would lose its last bits.
    if (bits > 0)
        packed.append(char(pending & 0xFF));
    QByteArray blocks;
    // A block's length is one byte, so the data is split into blocks of at most 255. With 8192
    // clear codes there are 9222 bytes: 36 full blocks and one of 42.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks.append(char(block.size())).append(block);
    }
    bytes.truncate(data);
    // The zero byte ends the image data and the semicolon is the GIF trailer. The length 2 is
    // needed because the literal starts with a zero byte, at which a plain C string would end.
    return bytes + blocks + QByteArray("\0;", 2);
}

// Files a tile picture's name may stand for that are no pictures at all.
enum SpecialFile { Fifo, Directory, Device };

// How the loader finds a file: along its path, or by its name in its folder
// opened beforehand, as a redraw of the level view reads its files.
enum class Route { Path, InFolder };

// The rows of a test, once by each route.
void addRowsByRoute(const char *name, const std::function<void(QTestData &)> &values = {})
{
    // The route is streamed into the row first, so a test that uses this must add its "route"
    // column before the others, and values must stream the rest in column order.
    const std::pair<Route, const char *> routes[] = {{Route::Path, ", by path"}, {Route::InFolder, ", in its folder"}};
    for (const auto &[route, suffix] : routes) {
        QTestData &row = QTest::newRow((QByteArray(name) + suffix).constData()) << route;
        if (values)
            values(row);
    }
}

} // namespace

// Qt Test runs the private slots in the order declared here, each `_data` slot before the test of
// the same name, and the test once for every row. The rows share one folder and reuse file names
// in it, so a test must not count on a name being free.
class TileLoaderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsAGif();
    void sameAsQtReader_data();
    void sameAsQtReader();
    void withoutAnyColourTable_data();
    void withoutAnyColourTable();
    void interlacedShortFrames_data();
    void interlacedShortFrames();
    void notRegularFiles_data();
    void notRegularFiles();
    void followsLinksToPictures_data();
    void followsLinksToPictures();
    void missingFile_data();
    void missingFile();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void notGif_data();
    void notGif();
    void declaredSizes_data();
    void declaredSizes();
    void cutShort_data();
    void cutShort();
    void shrinksWhileRead_data();
    void shrinksWhileRead();
    void stopsWhenTheFrameIsFull_data();
    void stopsWhenTheFrameIsFull();
    void pictureBounds_data();
    void pictureBounds();

private:
    QString write(const QString &name, const QByteArray &bytes);
    TilePicture load(const QString &fileName, Route route = Route::Path);
    void expectUnreadable(const QByteArray &bytes, const QString &problem);
    // These helpers check with QCOMPARE, which on failure returns from the helper only. The caller
    // goes on, so a helper call is best the last thing a test does.
    static void comparePictures(const QImage &actual, const QImage &expected);

    // One folder for the whole run; it is deleted with its contents when the test object goes.
    QTemporaryDir m_dir;
};

void TileLoaderTest::initTestCase()
{
    // A failure here keeps Qt Test from running the other tests, which would have nowhere to
    // write.
    QVERIFY(m_dir.isValid());
}

QString TileLoaderTest::write(const QString &name, const QByteArray &bytes)
{
    const QString fileName = m_dir.filePath(name);
    Fixtures::writeFile(fileName, bytes);
    return fileName;
}

TilePicture TileLoaderTest::load(const QString &fileName, Route route)
{
    GifTileLoader loader;
    if (route == Route::Path)
        return loader.load(fileName, 0x5C);
    // The folder's part keeps its slash: "/tmp/d/t5C.gif" gives nameStart 7, the folder "/tmp/d/"
    // and the name "t5C.gif".
    const qsizetype nameStart = fileName.lastIndexOf(u'/') + 1;
    const Folder folder(fileName.left(nameStart));
    // This route works in two steps, reading from the opened folder and then decoding what was
    // read. The full name goes along as well, as the picture must report it just as it does by
    // path.
    return DecodeTileFile(loader.read(folder, fileName.sliced(nameStart), fileName, 0x5C));
}

void TileLoaderTest::expectUnreadable(const QByteArray &bytes, const QString &problem)
{
    const QString name = write(QStringLiteral("t5C.gif"), bytes);
    const TilePicture picture = load(name);
    // Besides the problem, the tile and the file's name must survive the failure. The tile is 0x5C
    // because load gives that number for any file, whatever its name.
    QCOMPARE(picture.kind, TilePicture::Kind::Unreadable);
    QCOMPARE(picture.tile, quint8(0x5C));
    QCOMPARE(picture.fileName, name);
    QCOMPARE(picture.problem, problem);
}

void TileLoaderTest::comparePictures(const QImage &actual, const QImage &expected)
{
    // Equal sizes have to be settled first, since the loops below read both images within the
    // bounds of the expected one.
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(actual.format(), expected.format());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // Stops at the first pixel that differs and gives its place and both values as eight
            // hex digits.
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(actual.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'))));
            }
        }
    }
}

void TileLoaderTest::loadsAGif()
{
    // The predicate holds for tile 0xA0 alone. The 2 here must match the one given to tileColour
    // below, which yields the colour expected at (5, 5).
    Fixtures::writeTileset(m_dir.path(), QStringLiteral("t"), 2, [](int tile) { return tile == 0xA0; });
    GifTileLoader loader;
    const TilePicture picture = loader.load(m_dir.filePath(QStringLiteral("tA0.gif")), 0xA0);
    QCOMPARE(picture.kind, TilePicture::Kind::Picture);
    QCOMPARE(picture.tile, quint8(0xA0));
    QCOMPARE(picture.image.size(), QSize(16, 16));
    QCOMPARE(picture.image.format(), QImage::Format_RGB32);
    QCOMPARE(QColor(picture.image.pixel(5, 5)), Fixtures::tileColour(0xA0, 2));
}

void TileLoaderTest::sameAsQtReader_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Every row starts from a fresh default Flavour, so it differs from the plain case only in
    // what its lambda sets.
    const auto row = [](const char *name, auto change) {
        Flavour flavour;
        change(flavour);
        QTest::newRow(name) << flavourBytes(flavour);
    };
    Flavour tableless;
    QTest::newRow("no colour table") << withoutColourTable(tableless);
    // Both sides are longer than 128, so this row also goes through the shrinking in
    // keptFromQtReader.
    tableless.screen = {200, 160};
    tableless.frame = {0, 0, 200, 160};
    QTest::newRow("no colour table, 200 x 160") << withoutColourTable(tableless);
    row("GIF89a", [](Flavour &) {});
    row("GIF87a", [](Flavour &f) { f.gif89 = false; });
    row("two colours", [](Flavour &f) { f.colourBits = 1; });
    row("256 colours, 128 x 128", [](Flavour &f) {
        f.colourBits = 8;
        f.screen = {128, 128};
        f.frame = {0, 0, 128, 128};
    });
    row("interlaced", [](Flavour &f) { f.interlaced = true; });
    row("interlaced, 13 rows", [](Flavour &f) {
        f.interlaced = true;
        // 13 rows leave the interlacing passes uneven: rows 0 and 8, then 4 and 12, then 2, 6 and
        // 10, then the six odd rows from 1 to 11.
        f.screen = {16, 13};
        f.frame = {0, 0, 16, 13};
    });
    row("transparent index", [](Flavour &f) { f.transparent = 3; });
    row("transparent index past the table", [](Flavour &f) { f.transparent = 200; });
    row("local table", [](Flavour &f) { f.localMap = true; });
    row("local table only", [](Flavour &f) {
        f.localMap = true;
        f.globalMap = false;
    });
    row("local table, transparent", [](Flavour &f) {
        f.localMap = true;
        f.transparent = 5;
    });
    row("frame smaller than the screen", [](Flavour &f) { f.frame = {0, 0, 9, 7}; });
    row("full-width frame, shorter than the screen", [](Flavour &f) {
        f.frame = {0, 0, 16, 9};
        f.background = 6;
    });
    row("frame offset inside the screen", [](Flavour &f) {
        // The frame covers columns 4 to 12 and rows 5 to 11 of the 16 x 16 screen. The pixels
        // round it come from no image data, so the offset rows vary what may decide them: the
        // background, the tables and the transparent index.
        f.frame = {4, 5, 9, 7};
        f.background = 6;
    });
    row("offset frame, background past the table", [](Flavour &f) {
        f.frame = {4, 5, 9, 7};
        f.background = 16;
    });
    row("offset frame, no table for the screen", [](Flavour &f) {
        f.frame = {4, 5, 9, 7};
        f.globalMap = false;
        f.localMap = true;
    });
    row("offset frame, transparent", [](Flavour &f) {
        f.frame = {4, 5, 9, 7};
        f.transparent = 2;
    });
    row("offset frame, transparent index 0", [](Flavour &f) {
        f.frame = {4, 5, 9, 7};
        f.background = 6;
        f.transparent = 0;
    });
    row("offset frame, interlaced", [](Flavour &f) {
        f.frame = {2, 3, 12, 11};
        f.interlaced = true;
    });
    // Columns 10 to 18 and rows 12 to 18 pass the 16 x 16 screen, so only 6 x 4 pixels of the
    // frame lie on it.
    row("frame past the screen's edges", [](Flavour &f) { f.frame = {10, 12, 9, 7}; });
    // qtReader reads once, so the picture expected is the first frame, whatever follows it.
    row("several frames", [](Flavour &f) { f.frames = 3; });
    row("several frames, transparent", [](Flavour &f) {
        f.frames = 3;
        f.transparent = 1;
    });
    row("1 x 1", [](Flavour &f) {
        f.screen = {1, 1};
        f.frame = {0, 0, 1, 1};
    });
    row("full-width frame shorter than the screen", [](Flavour &f) { f.frame = {0, 0, 16, 9}; });
    row("full-width frame shorter than the screen, 300 x 200", [](Flavour &f) {
        f.screen = {300, 200};
        // Rows 120 to 199 lie below the frame, so both image data and background go through the
        // shrinking to 128 x 128.
        f.frame = {0, 0, 300, 120};
        f.background = 9;
    });
    row("largest screen", [](Flavour &f) {
        // 1024 is the longest side accepted; declaredSizes has 1025 refused. Shrinking takes one
        // pixel in eight here, so the 16 x 16 frame ends up as about 2 x 2.
        f.screen = {1024, 1024};
        f.frame = {1000, 30, 16, 16};
    });
    row("largest frame, one row", [](Flavour &f) {
        f.screen = {1024, 1};
        f.frame = {0, 0, 1024, 1};
    });
}

void TileLoaderTest::sameAsQtReader()
{
    QFETCH(QByteArray, bytes);
    const QImage expected = keptFromQtReader(bytes);
    // Without this check, bytes that Qt cannot read would give a null reference and a misleading
    // failure further down.
    QVERIFY(!expected.isNull());
    const TilePicture picture = load(write(QStringLiteral("flavour.gif"), bytes));
    // Compared before the kind, so that a failure shows the loader's reason.
    QCOMPARE(picture.problem, QString());
    QCOMPARE(picture.kind, TilePicture::Kind::Picture);
    comparePictures(picture.image, expected);
}

void TileLoaderTest::withoutAnyColourTable_data()
{
    QTest::addColumn<int>("sizeBits"); // the screen's flags declare a table of 2 << sizeBits colours
    QTest::addColumn<int>("colourBits");
    // Pixels up to 15 and 63: some past the declared size, one just at it.
    QTest::newRow("declared 2 colours") << 0 << 4;
    QTest::newRow("declared 16 colours") << 3 << 6;
}

// giflib writes no such file: the local table of one is taken out again.
void TileLoaderTest::withoutAnyColourTable()
{
    QFETCH(int, sizeBits);
    QFETCH(int, colourBits);
    Flavour flavour;
    flavour.globalMap = false;
    flavour.localMap = true;
    flavour.colourBits = colourBits;
    QByteArray bytes = flavourBytes(flavour);
    const int descriptor = GifFlavours::firstDescriptorAt(flavour);
    // Makes sure that the local table is there before its bytes are removed; otherwise the remove
    // below would eat into the image data.
    QCOMPARE(quint8(bytes[descriptor + 9]) & 0x80, 0x80);
    // In the descriptor's flags, 0x80 announces a local table and the low bits give its size. Only
    // 0x40, the interlace bit, is kept.
    bytes[descriptor + 9] = char(quint8(bytes[descriptor + 9]) & 0x40);
    // The table follows the 10 bytes of the descriptor. For 4 colour bits that is 3 << 4, or 48
    // bytes.
    bytes.remove(descriptor + 10, 3 << colourBits);
    // Keeps bits 4 to 6 and clears the global table's flag in bit 7, then puts the declared size
    // into the low three bits. Byte 10 lies before the descriptor and changes no length, so the
    // offsets used above still hold.
    bytes[10] = char((quint8(bytes[10]) & 0x70) | sizeBits);

    const QImage expected = qtReader(bytes);
    QVERIFY(!expected.isNull());
    const TilePicture picture = load(write(QStringLiteral("notable.gif"), bytes));
    QCOMPARE(picture.problem, QString());
    comparePictures(picture.image, expected);
}

// Qt's reader puts the rows of an interlaced frame of 3 or 4 rows in the wrong
// places; these follow the rows' order in the file.
void TileLoaderTest::interlacedShortFrames_data()
{
    QTest::addColumn<int>("height");
    // With so few rows some passes are empty. Three rows lie in the file as 0, 2, 1 and four as 0,
    // 2, 1, 3.
    for (int height = 1; height <= 4; ++height)
        QTest::addRow("%d rows", height) << height;
}

void TileLoaderTest::interlacedShortFrames()
{
    QFETCH(int, height);
    Flavour flavour;
    flavour.screen = {3, height};
    flavour.frame = {0, 0, 3, height};
    flavour.interlaced = true;
    const TilePicture picture = load(write(QStringLiteral("interlaced.gif"), flavourBytes(flavour)));
    QCOMPARE(picture.kind, TilePicture::Kind::Picture);
    QCOMPARE(picture.image.size(), QSize(3, height));
    // The expected colours come from the pattern the flavour was written with, not from Qt's
    // reader.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(picture.image.pixel(x, y), GifFlavours::globalColour(GifFlavours::pixelIndex(x, y, 0, 4)));
}

void TileLoaderTest::notRegularFiles_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("throughALink");
    const auto rows = [](const char *name, int kind, bool throughALink) {
        addRowsByRoute(name, [=](QTestData &row) { row << kind << throughALink; });
    };
    rows("FIFO", Fifo, false);
    rows("directory", Directory, false);
    // A device needs the link: the test makes nothing at the picture's own name for it, it only
    // points the target at /dev/zero.
    rows("device", Device, true);
    rows("link to a FIFO", Fifo, true);
    rows("link to a directory", Directory, true);
}

void TileLoaderTest::notRegularFiles()
{
    QFETCH(Route, route);
    QFETCH(int, kind);
    QFETCH(bool, throughALink);
#ifdef Q_OS_WIN
    if (kind != Directory || throughALink)
        QSKIP("Windows has no FIFOs or devices in a folder, and links need rights a test does not have");
#endif
    // A folder of its own for each row, because mkdir, mkfifo and link all fail on a name that is
    // taken, and t5C.gif may be left in the shared folder by other tests.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t5C.gif"));
    QString target = throughALink ? dir.filePath(QStringLiteral("target")) : name;
    // The else branches of this chain are inside the #ifndef below, so on Windows the directory
    // case stands alone. No statement may come between them.
    if (kind == Directory)
        QVERIFY(QDir().mkdir(target));
#ifndef Q_OS_WIN
    else if (kind == Fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    else
        target = QStringLiteral("/dev/zero");
#endif
    if (throughALink)
        QVERIFY(QFile::link(target, name));

    // A FIFO nobody writes to would block a plain open for ever.
    const TilePicture picture = load(name, route);
    QCOMPARE(picture.kind, TilePicture::Kind::Unreadable);
    // Through a link too, the name reported is the one asked for, not the target's.
    QCOMPARE(picture.fileName, name);
    QCOMPARE(picture.problem, QStringLiteral("it is not a regular file"));
}

void TileLoaderTest::followsLinksToPictures_data()
{
    QTest::addColumn<Route>("route");
    addRowsByRoute("link");
}

void TileLoaderTest::followsLinksToPictures()
{
    QFETCH(Route, route);
#ifdef Q_OS_WIN
    QSKIP("On Windows QFile::link makes a shortcut, and a symbolic link needs rights a test does not have");
#endif
    const QString target = write(QStringLiteral("picture.gif"), flavourBytes(Flavour()));
    const QString link = m_dir.filePath(QStringLiteral("t1.gif"));
    // The test runs once for each route in the same folder, and QFile::link fails if the name
    // exists. In the first run there may be nothing to remove, so the result is not checked.
    QFile::remove(link);
    QVERIFY(QFile::link(target, link));
    const TilePicture picture = load(link, route);
    QCOMPARE(picture.kind, TilePicture::Kind::Picture);
    QCOMPARE(picture.image.size(), QSize(16, 16));
}

void TileLoaderTest::missingFile_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("name");
    addRowsByRoute("file", [](QTestData &row) { row << QStringLiteral("none.gif"); });
    // The folder does not open, so the file is looked for along its path.
    addRowsByRoute("folder", [](QTestData &row) { row << QStringLiteral("nowhere/none.gif"); });
}

void TileLoaderTest::missingFile()
{
    QFETCH(Route, route);
    QFETCH(QString, name);
    const TilePicture picture = load(m_dir.filePath(name), route);
    QCOMPARE(picture.kind, TilePicture::Kind::Unreadable);
    // The system's own error text is passed on as it is, and it must be the same by both routes.
    QCOMPARE(picture.problem, QStringLiteral("No such file or directory"));
}

void TileLoaderTest::fileSizeLimit_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("problem");
    // The limit is inclusive: 16777216 bytes still load, and one byte more is refused.
    addRowsByRoute("16 MiB", [](QTestData &row) { row << qint64(16 * 1024 * 1024) << QString(); });
    addRowsByRoute("one byte more", [](QTestData &row) {
        row << qint64(16 * 1024 * 1024 + 1)
            << QStringLiteral("it is larger than 16 MiB, more than a tile picture may have");
    });
}

void TileLoaderTest::fileSizeLimit()
{
    // A picture followed by zeros, as a sparse file.
    QFETCH(Route, route);
    QFETCH(qint64, size);
    QFETCH(QString, problem);
    const QString name = write(QStringLiteral("big.gif"), flavourBytes(Flavour()));
    QVERIFY(QFile::resize(name, size));
    const TilePicture picture = load(name, route);
    // The row that loads also shows that bytes after the end of the GIF do no harm to the picture.
    QCOMPARE(picture.problem, problem);
    QCOMPARE(picture.kind, problem.isEmpty() ? TilePicture::Kind::Picture : TilePicture::Kind::Unreadable);
}

void TileLoaderTest::notGif_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // One byte is changed in an otherwise valid file, so nothing but the signature can be the
    // reason for refusing it.
    QByteArray xif = flavourBytes(Flavour());
    xif[0] = 'X';
    QByteArray gif88 = flavourBytes(Flavour());
    gif88[4] = '8';
    QTest::newRow("XIF89a") << xif;
    QTest::newRow("GIF88a") << gif88;
    // Five of the signature's six bytes: a file that ends this early counts as no GIF, not as one
    // cut short. The same goes for the empty file.
    QTest::newRow("signature cut short") << QByteArray("GIF89");
    QTest::newRow("text") << QByteArray("this is text, not a GIF");
    QTest::newRow("empty") << QByteArray();
}

void TileLoaderTest::notGif()
{
    QFETCH(QByteArray, bytes);
    expectUnreadable(bytes, QStringLiteral("it is not a GIF file"));
}

void TileLoaderTest::declaredSizes_data()
{
    QTest::addColumn<bool>("frame");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("endsAfterSize"); // the file stops right after the height
    const auto rows = [](bool frame, const char *what) {
        // Each pair has at least one side outside 1 to 1024. A zero side is refused with the same
        // words as one that is too long.
        const std::pair<int, int> sizes[] = {{0, 65535}, {0, 16}, {16, 0}, {1025, 16}, {16, 1025}, {65535, 65535}};
        for (const auto &[width, height] : sizes)
            QTest::addRow("%s %d x %d", what, width, height) << frame << width << height << false;
    };
    rows(false, "screen");
    rows(true, "frame");
    // The size is read before anything that follows it.
    QTest::newRow("frame 65535 x 65535, nothing after it") << true << 65535 << 65535 << true;
}

void TileLoaderTest::declaredSizes()
{
    QFETCH(bool, frame);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, endsAfterSize);
    const Flavour flavour = plain();
    QByteArray bytes = flavourBytes(flavour);
    // The screen's width follows the 6 bytes of the signature. In the image descriptor the
    // separator takes one byte and the left and top edges two each, so the frame's width is at 5.
    // The height comes two bytes after the width in both.
    const int at = frame ? GifFlavours::firstDescriptorAt(flavour) + 5 : 6;
    GifFlavours::patchWord(bytes, at, width);
    GifFlavours::patchWord(bytes, at + 2, height);
    if (endsAfterSize)
        bytes.truncate(at + 4);
    // The problem repeats the declared numbers, so the sides have to be read as unsigned words:
    // 65535 must not turn into -1.
    expectUnreadable(bytes, QStringLiteral("it declares a %1 x %2 picture, more than a tile picture may have")
                                .arg(width)
                                .arg(height));
}

void TileLoaderTest::cutShort_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // 32 x 32, 256 colours, transparent: header, table, extension, descriptor,
    // then more than one block of image data.
    Flavour flavour = plain({32, 32});
    flavour.transparent = 1;
    const QByteArray whole = flavourBytes(flavour);
    const int descriptor = GifFlavours::firstDescriptorAt(flavour);
    const int data = descriptor + 10 + 1; // after the code size
    // A full block is a length byte and 255 bytes of data, 256 in all. The image data must be
    // longer than two of them for the cuts below to fall where their names say.
    QVERIFY(whole.size() > data + 2 * 256);
    const auto cut = [&](const char *name, int length) { QTest::newRow(name) << whole.left(length); };
    // The screen descriptor ends at byte 13 and the table of 256 colours takes the next 768, so 8
    // and 13 + 100 fall inside them. The control extension is 8 bytes long and ends at the
    // descriptor, which puts descriptor - 4 in its middle.
    cut("inside the screen descriptor", 8);
    cut("before the colour table", 13);
    cut("inside the colour table", 13 + 100);
    cut("inside the control extension", descriptor - 4);
    cut("inside the image descriptor", descriptor + 5);
    cut("before the code size", descriptor + 10);
    cut("before the image data", data);
    cut("after a block's length", data + 1);
    cut("inside the first block", data + 100);
    cut("between two blocks", data + 256);
    cut("halfway through the image data", (data + int(whole.size())) / 2);

    // The frame's data ends on its own, half-way: a 32 x 16 frame declared 32 x 32.
    Flavour half = plain({32, 32});
    half.frame = {0, 0, 32, 16};
    QByteArray early = flavourBytes(half);
    // The height is at byte 7 of the descriptor. The frame now asks for 1024 pixels, while its
    // data reaches the end code after 512.
    GifFlavours::patchWord(early, GifFlavours::firstDescriptorAt(half) + 7, 32);
    QTest::newRow("image data for half the frame") << early;

    // The blocks of image data end after the first, without an end code, and
    // the file goes on properly closed.
    const int firstBlock = quint8(whole[data]);
    QTest::newRow("image data closed after its first block") << whole.left(data + 1 + firstBlock) + QByteArray("\0;", 2);
}

void TileLoaderTest::cutShort()
{
    QFETCH(QByteArray, bytes);
    expectUnreadable(bytes, QStringLiteral("it is cut short"));
}

void TileLoaderTest::shrinksWhileRead_data()
{
    QTest::addColumn<Route>("route");
    addRowsByRoute("to half its length");
}

void TileLoaderTest::shrinksWhileRead()
{
#ifdef Q_OS_WIN
    QSKIP("the system-call interposer, which is Linux's");
#else
    QFETCH(Route, route);
    const QByteArray whole = flavourBytes(plain({32, 32}));
    const QString name = write(QStringLiteral("t5C.gif"), whole);
    // Another program cuts the file after the loader looked at its length,
    // before its bytes are read.
    const SystemCalls::Hold other(
        SystemCalls::Call::Read, [&] { QVERIFY(QFile::resize(name, whole.size() / 2)); }, 1,
        SystemCalls::On::Files);
    const TilePicture picture = load(name, route);
    // Shows that the read was held and the file cut during the load. Without it, a loader whose
    // reads pass by the interposer would fail below for no visible reason.
    QVERIFY(other.held());
    QCOMPARE(picture.kind, TilePicture::Kind::Unreadable);
    QCOMPARE(picture.fileName, name);
    QCOMPARE(picture.problem, QStringLiteral("it is cut short"));
#endif
}

void TileLoaderTest::stopsWhenTheFrameIsFull_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reference"); // what Qt's reader makes of the same picture

    // Image data for 16 x 40000 pixels behind a 16 x 16 frame: what comes
    // after the frame's 256 pixels is never needed, so cutting it off or
    // spoiling it changes nothing.
    Flavour tall = plain({16, 40000});
    // Only the frame is 40000 rows high when giflib writes the file. Its height is then patched to
    // 16 below, which leaves all 640000 pixels of image data behind a frame that needs 256.
    tall.screen = {16, 16};
    QByteArray longStream = flavourBytes(tall);
    const int descriptor = GifFlavours::firstDescriptorAt(tall);
    GifFlavours::patchWord(longStream, descriptor + 7, 16);
    QVERIFY(longStream.size() > 300 * 1024);
    const QByteArray reference = flavourBytes(plain());
    QTest::newRow("image data for 40000 rows") << longStream << reference;
    // 2048 bytes hold the whole frame: headers, table and descriptor take about 800, and 256
    // pixels at no more than 12 bits a code need some 400 at most.
    QTest::newRow("the same, cut after 2 KB") << longStream.left(2048) << reference;
    QByteArray spoiled = longStream;
    // As many bytes go in as come out, so the file keeps its length and only the content after 2
    // KB changes.
    spoiled.replace(2048, spoiled.size() - 2048, QByteArray(spoiled.size() - 2048, '\xFF'));
    QTest::newRow("the same, spoiled after 2 KB") << spoiled << reference;

    Flavour frames = plain();
    frames.frames = 2;
    const QByteArray two = flavourBytes(frames);
    // The trailer is the last byte. In this row and the next the first frame is whole, and it is
    // the only one either reader is asked for.
    QTest::newRow("without its trailer") << two.left(two.size() - 1) << two;
    QTest::newRow("cut inside the second frame") << two.left(two.size() - 40) << two;
}

void TileLoaderTest::stopsWhenTheFrameIsFull()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reference);
    const TilePicture picture = load(write(QStringLiteral("long.gif"), bytes));
    QCOMPARE(picture.problem, QString());
    QCOMPARE(picture.kind, TilePicture::Kind::Picture);
    comparePictures(picture.image, qtReader(reference));
}

// What a picture may cost has bounds whatever its bytes: a cap on what comes
// before its frame, on its sides, on its clear codes, and on the picture kept.
void TileLoaderTest::pictureBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem"); // none: it decodes
    QTest::addColumn<QSize>("kept");
    QTest::addColumn<QByteArray>("reference"); // the same picture in a plain file

    const QString damaged = QStringLiteral("it is damaged");
    const Flavour small = plain();
    const QByteArray smallBytes = flavourBytes(small);
    const auto records = [&](const char *name, int count, int blocksEach, const QString &problem) {
        // Rows that expect a problem fill the last two columns as well, but pictureBounds returns
        // before it looks at them.
        QTest::newRow(name) << withComments(small, count, blocksEach) << problem << QSize(16, 16) << smallBytes;
    };
    // These rows pin down one budget of 4096, in which a record costs one and each of its data
    // blocks one more. 2048 records of one block cost 4096 and pass; one record of 4096 blocks
    // costs 4097 and is refused.
    records("4096 empty records", 4096, 0, QString());
    records("4097 empty records", 4097, 0, damaged);
    records("2048 records of one block", 2048, 1, QString());
    records("2049 records of one block", 2049, 1, damaged);
    records("one record of 4095 blocks", 1, 4095, QString());
    records("one record of 4096 blocks", 1, 4096, damaged);

    // The same four pixels without a single clear code, since clear codes must not change the
    // picture.
    const QByteArray clearsReference = withClearCodes(0);
    QTest::newRow("8192 clear codes") << withClearCodes(8192) << QString() << QSize(2, 2) << clearsReference;
    QTest::newRow("8193 clear codes") << withClearCodes(8193) << damaged << QSize() << clearsReference;

    const auto sized = [](const char *name, QSize screen, QSize kept) {
        // The frame fills the screen and the file is its own reference, so these rows test nothing
        // but the shrinking. A side of 128 stays as it is; 129 is the first to shrink.
        const QByteArray bytes = flavourBytes(plain(screen));
        QTest::newRow(name) << bytes << QString() << kept << bytes;
    };
    sized("1024 x 1024", {1024, 1024}, {128, 128});
    sized("1024 x 1", {1024, 1}, {128, 1});
    sized("300 x 200", {300, 200}, {128, 128});
    sized("200 x 50", {200, 50}, {128, 50});
    sized("50 x 129", {50, 129}, {50, 128});
    sized("1000 x 777", {1000, 777}, {128, 128});
    sized("129 x 255", {129, 255}, {128, 128});
    sized("128 x 128, unchanged", {128, 128}, {128, 128});
    sized("100 x 128, unchanged", {100, 128}, {100, 128});
    sized("1 x 1, unchanged", {1, 1}, {1, 1});

    Flavour offset = plain({700, 300});
    // The sides shrink by about 5.47 and 2.34, no whole numbers, and the frame's edges fall
    // between kept pixels. Row order, transparency and the uncovered border all have to agree with
    // Qt's picture after shrinking.
    offset.frame = {101, 33, 411, 207};
    offset.transparent = 4;
    offset.interlaced = true;
    const QByteArray offsetBytes = flavourBytes(offset);
    QTest::newRow("700 x 300, transparent, interlaced, offset frame")
        << offsetBytes << QString() << QSize(128, 128) << offsetBytes;

    Flavour tooWide = plain({1024, 16});
    QByteArray wide = flavourBytes(tooWide);
    // Only the screen's width is patched, to one past the limit; the frame stays 1024 wide.
    GifFlavours::patchWord(wide, 6, 1025);
    QTest::newRow("1025 x 16") << wide << QStringLiteral("it declares a 1025 x 16 picture, more than a tile picture may have")
                               << QSize() << QByteArray();
}

void TileLoaderTest::pictureBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QFETCH(QSize, kept);
    QFETCH(QByteArray, reference);
    const TilePicture picture = load(write(QStringLiteral("bounded.gif"), bytes));
    QCOMPARE(picture.problem, problem);
    if (!problem.isEmpty()) {
        QCOMPARE(picture.kind, TilePicture::Kind::Unreadable);
        return;
    }
    QCOMPARE(picture.kind, TilePicture::Kind::Picture);
    QCOMPARE(picture.image.size(), kept);
    // The reference goes through the same shrinking, so a picture with sides of up to 128 is
    // compared as Qt read it.
    comparePictures(picture.image, keptFromQtReader(reference));
}

// The guiless main starts no GUI application, and none is needed: QImage, and a QPainter drawing
// on one, work without a display. The moc file is included below because the Q_OBJECT class is
// declared in this source and not in a header.
QTEST_GUILESS_MAIN(TileLoaderTest)
#include "tst_tileloader.moc"
