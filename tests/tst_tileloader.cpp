#include "support/fixtures.h"
#include "support/gifflavours.h"
#include "tileset/tileloader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using GifFlavours::Flavour;

Q_DECLARE_METATYPE(Flavour)

namespace {

// What the loader gave before it decoded with giflib: Qt's own reader, with
// transparent pictures premultiplied. Valid files must still look the same.
QImage qtReader(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QByteArray flavourBytes(const Flavour &flavour)
{
    const QByteArray bytes = GifFlavours::write(flavour);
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

// Files a tile picture's name may stand for that are no pictures at all.
enum SpecialFile { Fifo, Directory, Device };

} // namespace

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
    void followsLinksToPictures();
    void missingFile();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void notGif_data();
    void notGif();
    void declaredSizes_data();
    void declaredSizes();
    void cutShort_data();
    void cutShort();
    void stopsWhenTheFrameIsFull_data();
    void stopsWhenTheFrameIsFull();

private:
    QString write(const QString &name, const QByteArray &bytes);
    TilePicture load(const QString &fileName);
    void expectUnreadable(const QByteArray &bytes, const QString &problem);
    static void comparePictures(const QImage &actual, const QImage &expected);

    QTemporaryDir m_dir;
};

void TileLoaderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TileLoaderTest::write(const QString &name, const QByteArray &bytes)
{
    const QString fileName = m_dir.filePath(name);
    Fixtures::writeFile(fileName, bytes);
    return fileName;
}

TilePicture TileLoaderTest::load(const QString &fileName)
{
    GifTileLoader loader;
    return loader.load(fileName, 0x5C);
}

void TileLoaderTest::expectUnreadable(const QByteArray &bytes, const QString &problem)
{
    const QString name = write(QStringLiteral("t5C.gif"), bytes);
    const TilePicture picture = load(name);
    QCOMPARE(picture.kind, TilePicture::Kind::Unreadable);
    QCOMPARE(picture.tile, quint8(0x5C));
    QCOMPARE(picture.fileName, name);
    QCOMPARE(picture.problem, problem);
}

void TileLoaderTest::comparePictures(const QImage &actual, const QImage &expected)
{
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(actual.format(), expected.format());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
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
    QTest::addColumn<Flavour>("flavour");

    const auto row = [](const char *name, auto change) {
        Flavour flavour;
        change(flavour);
        QTest::newRow(name) << flavour;
    };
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
    row("offset frame, interlaced", [](Flavour &f) {
        f.frame = {2, 3, 12, 11};
        f.interlaced = true;
    });
    row("frame past the screen's edges", [](Flavour &f) { f.frame = {10, 12, 9, 7}; });
    row("several frames", [](Flavour &f) { f.frames = 3; });
    row("several frames, transparent", [](Flavour &f) {
        f.frames = 3;
        f.transparent = 1;
    });
    row("1 x 1", [](Flavour &f) {
        f.screen = {1, 1};
        f.frame = {0, 0, 1, 1};
    });
    row("largest screen", [](Flavour &f) {
        f.screen = {2048, 2048};
        f.frame = {2000, 30, 16, 16};
    });
    row("largest frame, one row", [](Flavour &f) {
        f.screen = {2048, 1};
        f.frame = {0, 0, 2048, 1};
    });
}

void TileLoaderTest::sameAsQtReader()
{
    QFETCH(Flavour, flavour);
    const QByteArray bytes = flavourBytes(flavour);
    const QImage expected = qtReader(bytes);
    QVERIFY(!expected.isNull());
    const TilePicture picture = load(write(QStringLiteral("flavour.gif"), bytes));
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
    QCOMPARE(quint8(bytes[descriptor + 9]) & 0x80, 0x80);
    bytes[descriptor + 9] = char(quint8(bytes[descriptor + 9]) & 0x40);
    bytes.remove(descriptor + 10, 3 << colourBits);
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
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(picture.image.pixel(x, y), GifFlavours::globalColour(GifFlavours::pixelIndex(x, y, 0, 4)));
}

void TileLoaderTest::notRegularFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("throughALink");
    QTest::newRow("FIFO") << int(Fifo) << false;
    QTest::newRow("directory") << int(Directory) << false;
    QTest::newRow("device") << int(Device) << true;
    QTest::newRow("link to a FIFO") << int(Fifo) << true;
    QTest::newRow("link to a directory") << int(Directory) << true;
}

void TileLoaderTest::notRegularFiles()
{
    QFETCH(int, kind);
    QFETCH(bool, throughALink);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t5C.gif"));
    QString target = throughALink ? dir.filePath(QStringLiteral("target")) : name;
    if (kind == Fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    else if (kind == Directory)
        QVERIFY(QDir().mkdir(target));
    else
        target = QStringLiteral("/dev/zero");
    if (throughALink)
        QVERIFY(QFile::link(target, name));

    // A FIFO nobody writes to would block a plain open for ever.
    const TilePicture picture = load(name);
    QCOMPARE(picture.kind, TilePicture::Kind::Unreadable);
    QCOMPARE(picture.fileName, name);
    QCOMPARE(picture.problem, QStringLiteral("it is not a regular file"));
}

void TileLoaderTest::followsLinksToPictures()
{
    const QString target = write(QStringLiteral("picture.gif"), flavourBytes(Flavour()));
    const QString link = m_dir.filePath(QStringLiteral("t1.gif"));
    QVERIFY(QFile::link(target, link));
    const TilePicture picture = load(link);
    QCOMPARE(picture.kind, TilePicture::Kind::Picture);
    QCOMPARE(picture.image.size(), QSize(16, 16));
}

void TileLoaderTest::missingFile()
{
    const TilePicture picture = load(m_dir.filePath(QStringLiteral("none.gif")));
    QCOMPARE(picture.kind, TilePicture::Kind::Unreadable);
    QCOMPARE(picture.problem, QStringLiteral("No such file or directory"));
}

void TileLoaderTest::fileSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("problem");
    QTest::newRow("16 MiB") << qint64(16 * 1024 * 1024) << QString();
    QTest::newRow("one byte more") << qint64(16 * 1024 * 1024 + 1)
                                   << QStringLiteral("it is larger than 16 MiB, more than a tile picture may have");
}

void TileLoaderTest::fileSizeLimit()
{
    // A picture followed by zeros, as a sparse file.
    QFETCH(qint64, size);
    QFETCH(QString, problem);
    const QString name = write(QStringLiteral("big.gif"), flavourBytes(Flavour()));
    QVERIFY(QFile::resize(name, size));
    const TilePicture picture = load(name);
    QCOMPARE(picture.problem, problem);
    QCOMPARE(picture.kind, problem.isEmpty() ? TilePicture::Kind::Picture : TilePicture::Kind::Unreadable);
}

void TileLoaderTest::notGif_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray xif = flavourBytes(Flavour());
    xif[0] = 'X';
    QByteArray gif88 = flavourBytes(Flavour());
    gif88[4] = '8';
    QTest::newRow("XIF89a") << xif;
    QTest::newRow("GIF88a") << gif88;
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
        const std::pair<int, int> sizes[] = {{0, 65535}, {0, 16}, {16, 0}, {2049, 16}, {16, 2049}, {65535, 65535}};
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
    const int at = frame ? GifFlavours::firstDescriptorAt(flavour) + 5 : 6;
    GifFlavours::patchWord(bytes, at, width);
    GifFlavours::patchWord(bytes, at + 2, height);
    if (endsAfterSize)
        bytes.truncate(at + 4);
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
    QVERIFY(whole.size() > data + 2 * 256);
    const auto cut = [&](const char *name, int length) { QTest::newRow(name) << whole.left(length); };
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

void TileLoaderTest::stopsWhenTheFrameIsFull_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reference"); // what Qt's reader makes of the same picture

    // Image data for 16 x 40000 pixels behind a 16 x 16 frame: what comes
    // after the frame's 256 pixels is never needed, so cutting it off or
    // spoiling it changes nothing.
    Flavour tall = plain({16, 40000});
    tall.screen = {16, 16};
    QByteArray longStream = flavourBytes(tall);
    const int descriptor = GifFlavours::firstDescriptorAt(tall);
    GifFlavours::patchWord(longStream, descriptor + 7, 16);
    QVERIFY(longStream.size() > 300 * 1024);
    const QByteArray reference = flavourBytes(plain());
    QTest::newRow("image data for 40000 rows") << longStream << reference;
    QTest::newRow("the same, cut after 2 KB") << longStream.left(2048) << reference;
    QByteArray spoiled = longStream;
    spoiled.replace(2048, spoiled.size() - 2048, QByteArray(spoiled.size() - 2048, '\xFF'));
    QTest::newRow("the same, spoiled after 2 KB") << spoiled << reference;

    Flavour frames = plain();
    frames.frames = 2;
    const QByteArray two = flavourBytes(frames);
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

QTEST_GUILESS_MAIN(TileLoaderTest)
#include "tst_tileloader.moc"
