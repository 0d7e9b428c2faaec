#include "support/fixtures.h"
#include "tileset/tileloader.h"

#include "gifwriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TileLoaderTest : public QObject
{
    Q_OBJECT

private slots:
    void loadsAGif();
    void failures_data();
    void failures();
    void refusesHugeDeclaredSize_data();
    void refusesHugeDeclaredSize();
};

void TileLoaderTest::loadsAGif()
{
    QTemporaryDir dir;
    Fixtures::writeTileset(dir.path(), "t", 2, [](int tile) { return tile == 0xA0; });
    GifTileLoader loader;
    const TilePicture picture = loader.load(dir.filePath("tA0.gif"), 0xA0);
    QCOMPARE(picture.kind, TilePicture::Kind::Picture);
    QCOMPARE(picture.tile, quint8(0xA0));
    QCOMPARE(picture.image.size(), QSize(16, 16));
    QCOMPARE(QColor(picture.image.pixel(5, 5)), Fixtures::tileColour(0xA0, 2));
}

void TileLoaderTest::failures_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("this is text, not a GIF");
    QTest::newRow("cut short") << QByteArray("GIF89a\x10\x00\x10\x00", 10);
}

void TileLoaderTest::failures()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString name = dir.filePath("t5.gif");
    if (!content.isEmpty())
        Fixtures::writeFile(name, content);
    GifTileLoader loader;
    const TilePicture picture = loader.load(name, 5);
    QCOMPARE(picture.kind, TilePicture::Kind::Unreadable);
    QCOMPARE(picture.fileName, name);
    QCOMPARE(picture.tile, quint8(5));
    QVERIFY(!picture.problem.isEmpty());
}

void TileLoaderTest::refusesHugeDeclaredSize_data()
{
    QTest::addColumn<bool>("hugeScreen");
    QTest::addColumn<bool>("hugeFrame");
    QTest::newRow("screen and frame") << true << true;
    QTest::newRow("screen only, tiny frame") << true << false;
    QTest::newRow("frame in a screen declared empty") << false << true;
}

void TileLoaderTest::refusesHugeDeclaredSize()
{
    // A real GIF whose header then claims 60000 x 60000 pixels.
    QFETCH(bool, hugeScreen);
    QFETCH(bool, hugeFrame);
    QTemporaryDir dir;
    const QString name = dir.filePath("huge.gif");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QString error;
    QVERIFY2(WriteGif(name, image, &error), qPrintable(error));
    QByteArray bytes = Fixtures::readFile(name);
    const int descriptor = bytes.indexOf(',', 13 + 3 * 2); // image separator after the colour map
    QVERIFY(descriptor > 0);
    // Width and height, little endian: of the screen at 6, of the frame after its position.
    const auto patch = [&](int at, char low, char high) {
        bytes[at] = low;
        bytes[at + 1] = high;
        bytes[at + 2] = low;
        bytes[at + 3] = high;
    };
    patch(6, hugeScreen ? char(0x60) : char(0), hugeScreen ? char(0xEA) : char(0));
    if (hugeFrame)
        patch(descriptor + 5, char(0x60), char(0xEA));
    Fixtures::writeFile(name, bytes);

    GifTileLoader loader;
    const TilePicture picture = loader.load(name, 1);
    QCOMPARE(picture.kind, TilePicture::Kind::Unreadable);
    QCOMPARE(picture.problem, QStringLiteral("it declares 60000 x 60000 pixels, more than a tile picture may have"));
}

QTEST_GUILESS_MAIN(TileLoaderTest)
#include "tst_tileloader.moc"
