#include "overview/clipboardstamp.h"
#include "overview/cursorstatus.h"
#include "overview/overviewgeometry.h"
#include "overview/overviewpainter.h"
#include "overview/tilegrid.h"
#include "overview/tilethumbnails.h"
#ifndef _WIN32
#include "support/addressspacelimit.h"
#endif
#include "savestate/savestate.h"
#include "support/fixtures.h"
#include "tileset/tiledecoder.h"
#include "tileset/tileloader.h"
#include "tileset/tilenames.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <unistd.h>

using OverviewGeometry::Byte;
using OverviewGeometry::ViewPosition;
using Layout = std::array<quint8, EditorState::LayoutSize>;

// Test data columns travel in QVariant, so both structs must be known to the meta-type system
// before addColumn() and QFETCH can carry them.
Q_DECLARE_METATYPE(Byte)
Q_DECLARE_METATYPE(ViewPosition)

// The overview's geometry, the scaled pictures of a tileset and the
// overview's picture, without any window.
class OverviewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statusLineFollowsPointerOrCursor_data();
    void statusLineFollowsPointerOrCursor();

    void clickGoesTo_data();
    void clickGoesTo();
    void bytesUnderPixels_data();
    void bytesUnderPixels();
    void nearestByteToAPointerOutside_data();
    void nearestByteToAPointerOutside();
    void tilesOfTheChooser_data();
    void tilesOfTheChooser();

    void picturesOfAKnownLayout();
    void viewFrameAtTwoPositions();
    void changedBytesAreOutlined();
    void marksAtEveryZoom_data();
    void marksAtEveryZoom();
    void picturesBeforeTheyArrive();
    void finePatternsComeOutGrey();
    void anotherTilesetDropsWhatIsStillDecoding();
    void anotherTilesetWhileEveryDecoderIsBusyArrivesWhole();
    void missingPicturesEachArriveWithTheirReason();
    void readsOneFilePerTurnWithinTheBudget_data();
    void readsOneFilePerTurnWithinTheBudget();
    void memoryThatRunsOutFailsOneThing();

private:
    // The pictures of prefix's tileset in folder, the given tiles decoded.
    std::unique_ptr<TileThumbnails> decoded(const QString &folder, const QString &prefix,
                                            const QList<int> &tiles);
    // The bytes in which layout and saved differ get outlined, so passing one array twice gives a
    // picture without marks.
    QImage paint(const Layout &layout, const Layout &saved, const TileThumbnails &thumbnails, ViewPosition view);

    QTemporaryDir m_dir;
    // Both folders end in a slash, because file names are appended to them directly, as in m_a +
    // "a0.gif".
    QString m_a;
    QString m_b;
};

void OverviewTest::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the tests, so none runs against half-written
    // tilesets.
    QVERIFY(m_dir.isValid());
    m_a = m_dir.filePath("a/");
    m_b = m_dir.filePath("b/");
    // Tile 99 gets no picture, which gives picturesOfAKnownLayout() a tile that cannot be read.
    // The 0 is the colour variant the tests expect of this tileset.
    Fixtures::writeTileset(m_a, "a", 0, [](int tile) { return tile != 0x99; });
    // Pictures of the size tilesets have.
    QString error;
    QVERIFY2(Fixtures::writeTilePictures(m_b, "b",
                                         [](quint8 tile) {
                                             QImage image(128, 128, QImage::Format_RGB32);
                                             // Variant 1, where the other tileset has 0, so that a
                                             // picture delivered from the wrong tileset can be
                                             // told by its colour.
                                             image.fill(Fixtures::tileColour(tile, 1));
                                             return image;
                                         },
                                         &error),
             qPrintable(error));
}

// Steps: "pointer X,Y" (the pointer seen there on the screen), "over TEXT"
// (the text of what it is over), "cursor TEXT" (the keyboard cursor moved to
// a place of that text). told: for each text step, whether the status line
// changed; shown: what it shows at the end.
void OverviewTest::statusLineFollowsPointerOrCursor_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("told");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the pointer's text") << QStringList{"pointer 5,5", "over A"} << QList<bool>{true} << "A";
    QTest::newRow("the same text is told once")
        << QStringList{"pointer 5,5", "over A", "pointer 6,5", "over A"} << QList<bool>{true, false} << "A";
    QTest::newRow("the cursor takes the line")
        << QStringList{"pointer 5,5", "over A", "cursor B", "over C"} << QList<bool>{true, true, false} << "B";
    QTest::newRow("the window scrolled under the pointer")
        << QStringList{"pointer 5,5", "cursor B", "pointer 5,5", "over C"} << QList<bool>{true, false} << "B";
    QTest::newRow("the pointer moved gives the line back")
        << QStringList{"pointer 5,5", "cursor B", "pointer 5,6", "over C"} << QList<bool>{true, true} << "C";
    QTest::newRow("the pointer's first move")
        << QStringList{"cursor B", "pointer 0,0", "over C"} << QList<bool>{true, true} << "C";
    QTest::newRow("the cursor again at the same text")
        << QStringList{"cursor B", "cursor B", "cursor D"} << QList<bool>{true, false, true} << "D";
}

void OverviewTest::statusLineFollowsPointerOrCursor()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, told);
    QFETCH(QString, shown);
    CursorStatus status;
    QList<bool> changes;
    for (const QString &step : std::as_const(steps)) {
        const QString what = step.section(u' ', 0, 0);
        const QString argument = step.section(u' ', 1);
        if (what == "pointer")
            status.pointerAt(QPointF(argument.section(u',', 0, 0).toDouble(), argument.section(u',', 1).toDouble()));
        else if (what == "over")
            changes << status.pointerText(argument);
        else
            changes << status.cursorText(argument);
    }
    QCOMPARE(changes, told);
    QCOMPARE(status.text(), shown);
}

void OverviewTest::clickGoesTo_data()
{
    QTest::addColumn<Byte>("byte");
    QTest::addColumn<ViewPosition>("view");
    // h = column - 1 and v = row - 2, each kept inside its bar's range 0..124, 0..13.
    QTest::newRow("top left corner") << Byte{1, 0} << ViewPosition{0, 0};
    QTest::newRow("top right corner") << Byte{1, 127} << ViewPosition{124, 0};
    QTest::newRow("bottom left corner") << Byte{16, 0} << ViewPosition{0, 13};
    QTest::newRow("bottom right corner") << Byte{16, 127} << ViewPosition{124, 13};
    // 64 - 1 = 63 and 8 - 2 = 6, both well inside their ranges.
    QTest::newRow("middle") << Byte{8, 64} << ViewPosition{63, 6};
    // 1 - 1 = 0 and 2 - 2 = 0 reach the lower ends without a clamp, while the top left corner gets
    // there from -1 and -1.
    QTest::newRow("second column, middle row") << Byte{2, 1} << ViewPosition{0, 0};
    // 125 - 1 = 124 and 15 - 2 = 13 land exactly on the upper ends, so a range one too short would
    // show here.
    QTest::newRow("last unclamped") << Byte{15, 125} << ViewPosition{124, 13};
    // Column 126 gives 125, cut to 124, while row 7 gives 5 and is left alone: the two directions
    // are clamped apart from each other.
    QTest::newRow("horizontal clamp only") << Byte{7, 126} << ViewPosition{124, 5};
    QTest::newRow("vertical clamp only") << Byte{16, 40} << ViewPosition{39, 13};
}

void OverviewTest::clickGoesTo()
{
    QFETCH(Byte, byte);
    QFETCH(ViewPosition, view);
    QCOMPARE(OverviewGeometry::ViewFor(byte), view);
}

void OverviewTest::bytesUnderPixels_data()
{
    // The index is row * 256 + column although the overview shows 128 columns, so neighbouring
    // rows lie 256 apart in the layout.
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<Byte>("byte");
    QTest::addColumn<int>("index");
    // 8 pixels a byte; the picture's top row is layout row 1.
    QTest::newRow("first pixel") << QPoint(0, 0) << true << Byte{1, 0} << 256;
    // 100 / 8 = 12, and 20 / 8 = 2 plus the first row 1 is 3. The index is then 3 * 256 + 12 =
    // 780.
    QTest::newRow("row 3, column 12") << QPoint(100, 20) << true << Byte{3, 12} << 780;
    // On the picture but not in the layout: 16 * 256 + 127 = 4223, and the last layout index is
    // 4096.
    QTest::newRow("last pixel") << QPoint(1023, 127) << true << Byte{16, 127} << 4223;
    QTest::newRow("right of the picture") << QPoint(1024, 0) << false << Byte{} << 0;
    QTest::newRow("below the picture") << QPoint(0, 128) << false << Byte{} << 0;
    // Integer division turns -1 / 8 into 0, so a range check made only after dividing would take
    // this pixel for column 0.
    QTest::newRow("left of the picture") << QPoint(-1, 5) << false << Byte{} << 0;
}

void OverviewTest::bytesUnderPixels()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, inside);
    QFETCH(Byte, byte);
    QFETCH(int, index);
    const std::optional<Byte> found = OverviewGeometry::ByteAt(pixel);
    QCOMPARE(found.has_value(), inside);
    // The byte and index of a row outside the picture are mere fillers, and dereferencing an empty
    // optional is undefined.
    if (!inside)
        return;
    QCOMPARE(*found, byte);
    QCOMPARE(OverviewGeometry::LayoutIndex(byte), index);
    // ByteRect() has to undo ByteAt(): the rectangle of the byte found must hold the pixel it was
    // found from.
    QVERIFY(OverviewGeometry::ByteRect(byte).contains(pixel));
    // Only column 0 of row 16 belongs to the layout, so a byte can be found under a pixel and
    // still have no place to be written.
    QCOMPARE(OverviewGeometry::InsideLayout(byte), index <= 4096);
}

void OverviewTest::nearestByteToAPointerOutside_data()
{
    // A drag let go outside the overview goes to the byte nearest the pointer:
    // the overview is 1024 by 128 pixels, 8 a byte, rows 1 to 16.
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<Byte>("byte");
    QTest::newRow("above and left") << QPoint(-5, -40) << Byte{1, 0};
    // x is held at 1023, and 1023 / 8 = 127. y stays as it is: 50 / 8 = 6, which is row 7.
    QTest::newRow("far right") << QPoint(2000, 50) << Byte{7, 127};
    QTest::newRow("just right") << QPoint(1024, 0) << Byte{1, 127};
    QTest::newRow("below") << QPoint(100, 500) << Byte{16, 12};
    QTest::newRow("just below") << QPoint(0, 128) << Byte{16, 0};
    // Nearest means nearest on the picture, not in the layout: the answer may be a byte past index
    // 4096, and a caller that writes has to check InsideLayout() itself.
    QTest::newRow("below and right") << QPoint(5000, 5000) << Byte{16, 127};
    QTest::newRow("last pixel, inside") << QPoint(1023, 127) << Byte{16, 127};
}

void OverviewTest::nearestByteToAPointerOutside()
{
    QFETCH(QPoint, pixel);
    QFETCH(Byte, byte);
    QCOMPARE(OverviewGeometry::NearestByte(pixel), byte);
}

void OverviewTest::tilesOfTheChooser_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("tile"); // -1: none
    // 28-pixel pictures on a 29-pixel pitch, a line before each.
    QTest::newRow("tile 0") << QPoint(1, 1) << 0;
    // Column n starts at pixel 1 + 29 * n and is 28 pixels wide, so tile 0 ends at 28 and pixel 29
    // is the next line.
    QTest::newRow("tile 0, last pixel") << QPoint(28, 28) << 0;
    QTest::newRow("line between 0 and 1") << QPoint(29, 10) << -1;
    QTest::newRow("tile 1") << QPoint(30, 10) << 1;
    // Column 1 and row 1, with 16 tiles to a row: 1 * 16 + 1 = 0x11.
    QTest::newRow("tile 11") << QPoint(30, 30) << 0x11;
    // The last column and row cover 1 + 29 * 15 = 436 to 463.
    QTest::newRow("tile FF") << QPoint(450, 450) << 0xFF;
    QTest::newRow("outer line") << QPoint(0, 0) << -1;
    // 465 = 1 + 29 * 16 would begin a seventeenth column. Without a limit it would count as tile
    // 16, the first of the next row.
    QTest::newRow("past the grid") << QPoint(465, 10) << -1;
}

void OverviewTest::tilesOfTheChooser()
{
    QFETCH(QPoint, pixel);
    QFETCH(int, tile);
    const std::optional<quint8> found = TileGrid::TileAt(pixel);
    // Widened to int, so that -1 for no tile stays apart from tile FF.
    QCOMPARE(found ? int(*found) : -1, tile);
}

std::unique_ptr<TileThumbnails> OverviewTest::decoded(const QString &folder, const QString &prefix,
                                                      const QList<int> &tiles)
{
    // The two sides, in pixels, at which pictures are kept: 8 for the overview, 28 for the
    // chooser. image() is asked for these same sizes below.
    auto thumbnails = std::make_unique<TileThumbnails>(std::vector<int>{8, 28});
    thumbnails->setTileset(folder, prefix);
    for (int tile : tiles)
        thumbnails->request(quint8(tile));
    // On a timeout QTRY_COMPARE returns without a value, which this function's return type
    // forbids, hence the lambda. A timeout is recorded as a failure, but the caller still gets its
    // object.
    [&] { QTRY_COMPARE(thumbnails->decoding(), 0); }();
    return thumbnails;
}

QImage OverviewTest::paint(const Layout &layout, const Layout &saved, const TileThumbnails &thumbnails,
                           ViewPosition view)
{
    QImage image(1024, 128, QImage::Format_RGB32);
    // A white ground makes a spot that PaintOverview() leaves out stand apart from the colours the
    // tests look for.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintOverview(painter, image.rect(), {layout, saved, thumbnails, view});
    return image;
}

void OverviewTest::picturesOfAKnownLayout()
{
    // The braces set the whole array to tile 0, so tile 0 has to be among the decoded ones as
    // well.
    Layout layout{};
    layout[780] = 0x2A;  // row 3, column 12
    layout[383] = 0x10;  // row 1, column 127
    layout[4096] = 0x77; // row 16, column 0, the layout's last byte
    layout[517] = 0x99;  // row 2, column 5: a tile without a picture
    // Tile 99 is requested too: a missing file also ends its decoding, and only then is its status
    // Unreadable and not NotRead.
    const auto thumbnails = decoded(m_a, "a", {0, 0x2A, 0x10, 0x77, 0x99});
    QCOMPARE(thumbnails->thumbnail(0x99).status, TileThumbnails::Status::Unreadable);
    // The view frame at (60, 0) covers columns 60 to 63 of rows 1 to 3, away from the bytes
    // compared below.
    const QImage image = paint(layout, layout, *thumbnails, {60, 0});

    // Byte (3, 12) is looked at in pixel (12 * 8 + 4, 2 * 8 + 4) = (100, 20).
    const auto centre = [&](int row, int column) { return QColor(image.pixel(column * 8 + 4, (row - 1) * 8 + 4)); };
    QCOMPARE(centre(3, 12), Fixtures::tileColour(0x2A));
    QCOMPARE(centre(1, 127), Fixtures::tileColour(0x10));
    QCOMPARE(centre(16, 0), Fixtures::tileColour(0x77));
    QCOMPARE(centre(2, 0), Fixtures::tileColour(0));
    // A picture that cannot be read shows as dark red, unlike the neutral grey outside the layout.
    QCOMPARE(centre(2, 5), QColor(48, 16, 16));
    // Row 16 past column 0 lies outside the layout.
    for (int column : {1, 2, 64, 127})
        QCOMPARE(centre(16, column), QColor(48, 48, 48));
    // The whole byte is its picture: no mark, no frame.
    QCOMPARE(QColor(image.pixel(12 * 8, 2 * 8)), Fixtures::tileColour(0x2A));
    // Pixel (103, 23), the corner opposite the one before. An outline or a frame would cover both
    // corners.
    QCOMPARE(QColor(image.pixel(12 * 8 + 7, 2 * 8 + 7)), Fixtures::tileColour(0x2A));
}

void OverviewTest::viewFrameAtTwoPositions()
{
    Layout layout{};
    const auto thumbnails = decoded(m_a, "a", {0});
    const QColor yellow(255, 255, 0);
    const QColor tile0 = Fixtures::tileColour(0);

    // (0, 0): columns 0..3, rows 1..3, that is pixels 0..31 by 0..23, a frame 2 pixels wide.
    QImage image = paint(layout, layout, *thumbnails, {0, 0});
    QCOMPARE(QColor(image.pixel(0, 0)), yellow);
    QCOMPARE(QColor(image.pixel(31, 23)), yellow);
    // x = 1 and x = 30 are the inner pixels of the frame's two sides, and (2, 2) and (29, 21) the
    // first ones it must leave free.
    QCOMPARE(QColor(image.pixel(1, 12)), yellow);
    QCOMPARE(QColor(image.pixel(30, 12)), yellow);
    QCOMPARE(QColor(image.pixel(2, 2)), tile0);
    QCOMPARE(QColor(image.pixel(29, 21)), tile0);
    // One pixel right of the frame, then one below it: neither may be touched.
    QCOMPARE(QColor(image.pixel(32, 0)), tile0);
    QCOMPARE(QColor(image.pixel(0, 24)), tile0);

    // (124, 13): columns 124..127, rows 14..16: pixels 992..1023 by 104..127.
    image = paint(layout, layout, *thumbnails, {124, 13});
    QCOMPARE(QColor(image.pixel(0, 0)), tile0);
    QCOMPARE(QColor(image.pixel(992, 104)), yellow);
    QCOMPARE(QColor(image.pixel(1023, 127)), yellow);
    QCOMPARE(QColor(image.pixel(991, 104)), tile0);
    QCOMPARE(QColor(image.pixel(1000, 103)), tile0);
    // y = 115 lies in row 115 / 8 + 1 = 15, in the open middle of the frame.
    QCOMPARE(QColor(image.pixel(1000, 115)), tile0);
    // The frame's lower bar takes y = 126 and 127 only, so 124 shows what lies beneath it.
    QCOMPARE(QColor(image.pixel(1000, 124)), QColor(48, 48, 48)); // row 16 inside the frame: outside
}

void OverviewTest::changedBytesAreOutlined()
{
    Layout saved{};
    Layout layout{};
    layout[780] = 0x2A;
    const auto thumbnails = decoded(m_a, "a", {0, 0x2A});
    const QImage image = paint(layout, saved, *thumbnails, {100, 10});
    const QColor magenta(255, 0, 255);
    const QColor black(0, 0, 0);
    const QColor tile = Fixtures::tileColour(0x2A);
    // A magenta corner at the top left of byte (3, 12), pixels 96..103 by
    // 16..23, three pixels along each edge, edged in black.
    QCOMPARE(QColor(image.pixel(96, 16)), magenta);
    QCOMPARE(QColor(image.pixel(98, 16)), magenta);
    QCOMPARE(QColor(image.pixel(99, 16)), black);
    QCOMPARE(QColor(image.pixel(97, 17)), magenta);
    QCOMPARE(QColor(image.pixel(98, 17)), black);
    QCOMPARE(QColor(image.pixel(96, 18)), magenta);
    QCOMPARE(QColor(image.pixel(96, 19)), black);
    // The rest of the byte is its picture.
    QCOMPARE(QColor(image.pixel(100, 16)), tile);
    QCOMPARE(QColor(image.pixel(97, 19)), tile);
    QCOMPARE(QColor(image.pixel(103, 23)), tile);
    QCOMPARE(QColor(image.pixel(96, 23)), tile);
    // Its neighbour is as saved.
    QCOMPARE(QColor(image.pixel(104, 16)), Fixtures::tileColour(0));
    QCOMPARE(QColor(image.pixel(95, 16)), Fixtures::tileColour(0));
}

void OverviewTest::marksAtEveryZoom_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("corner"); // the changed byte's corner along each edge
    QTest::addColumn<int>("ring"); // the cursor's cyan ring
    QTest::addColumn<int>("frame"); // the view frame's yellow
    QTest::addColumn<bool>("contrast"); // black edges on the corner and inside the frame

    QTest::newRow("4 pixels") << 4 << 2 << 1 << 1 << false;
    QTest::newRow("8 pixels") << 8 << 3 << 1 << 2 << false;
    QTest::newRow("16 pixels") << 16 << 5 << 2 << 2 << true;
    QTest::newRow("32 pixels") << 32 << 9 << 2 << 2 << true;
}

void OverviewTest::marksAtEveryZoom()
{
    QFETCH(int, side);
    QFETCH(int, corner);
    QFETCH(int, ring);
    QFETCH(int, frame);
    QFETCH(bool, contrast);
    TileThumbnails thumbnails({4, 8, 16, 32});
    thumbnails.setTileset(m_a, "a");
    thumbnails.request(0);
    thumbnails.request(0x2A);
    QTRY_COMPARE(thumbnails.decoding(), 0);
    Layout saved{};
    Layout layout{};
    layout[3 * 256 + 12] = 0x2A; // changed
    layout[3 * 256 + 50] = 0x2A; // changed, along the view frame's left edge
    QImage image(128 * side, 16 * side, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        // The view at (50, 1): columns 50..53, rows 2..4.
        PaintOverview(painter, image.rect(), {layout, saved, thumbnails, {50, 1}, side});
        PaintCursorMark(painter, OverviewGeometry::ByteRect({6, 30}, side), side, image.rect());
        // Rows 9 and 10, columns 60 to 62.
        PaintSelectionMark(painter, OverviewGeometry::AreaRect(QRect(60, 9, 3, 2), side), side);
        // Every byte selected, rows 1 to 16, all columns, and the cursor at
        // the top left corner: the rings keep inside the picture.
        PaintSelectionMark(painter, OverviewGeometry::AreaRect(QRect(0, 1, 128, 16), side), side);
        PaintCursorMark(painter, OverviewGeometry::ByteRect({1, 0}, side), side, image.rect());
    }
    const QColor picture = Fixtures::tileColour(0);
    const QColor black(0, 0, 0);
    const auto at = [&](Byte byte, int x, int y) {
        const QRect rect = OverviewGeometry::ByteRect(byte, side);
        return QColor(image.pixel(rect.x() + x, rect.y() + y));
    };
    // The share of a byte's pixels that show its picture.
    const auto shown = [&](Byte byte, const QColor &colour) {
        int count = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                count += at(byte, x, y) == colour;
        }
        return double(count) / (side * side);
    };

    // The changed byte: its corner, then its picture.
    const Byte changed{3, 12};
    QCOMPARE(at(changed, 0, 0), QColor(255, 0, 255));
    QCOMPARE(at(changed, corner - 1, 0), QColor(255, 0, 255));
    QCOMPARE(at(changed, 0, corner - 1), QColor(255, 0, 255));
    QCOMPARE(at(changed, corner, 0), contrast || side == 8 ? black : Fixtures::tileColour(0x2A));
    QCOMPARE(at(changed, corner + 1, 0), Fixtures::tileColour(0x2A));
    QCOMPARE(at(changed, side - 1, side - 1), Fixtures::tileColour(0x2A));
    QVERIFY2(shown(changed, Fixtures::tileColour(0x2A)) >= 0.75, qPrintable(QString::number(shown(changed, Fixtures::tileColour(0x2A)))));

    // The cursor: rings around its byte, all of whose picture shows.
    const Byte cursor{6, 30};
    QCOMPARE(at(cursor, -1, -1), QColor(0, 255, 255));
    QCOMPARE(at(cursor, -ring, side / 2), QColor(0, 255, 255));
    QCOMPARE(at(cursor, side + ring - 1, side / 2), QColor(0, 255, 255));
    QCOMPARE(at(cursor, side / 2, -ring - 1), black);
    QCOMPARE(at(cursor, side / 2, side + ring), black);
    QCOMPARE(at(cursor, -ring - 2, side / 2), picture);
    QCOMPARE(shown(cursor, picture), 1.0);

    // The selection: a white outline along its edge, black inside it from
    // 16 pixels on; its corner bytes keep most of their picture.
    const Byte selected{9, 60};
    QCOMPARE(at(selected, 0, side / 2), QColor(255, 255, 255));
    QCOMPARE(at(selected, side / 2, 0), QColor(255, 255, 255));
    QCOMPARE(at(selected, 1, side / 2), contrast ? black : picture);
    QCOMPARE(at(selected, -1, side / 2), picture);
    QCOMPARE(at({10, 62}, side - 1, side - 1), QColor(255, 255, 255));
    QCOMPARE(at({10, 62}, side, side), picture);
    QCOMPARE(at({9, 61}, side / 2, side / 2), picture);
    QVERIFY(shown(selected, picture) > 0.5);

    // Along the picture's edges the selection's white; at the top left
    // corner the cursor's cyan, black just inside.
    QCOMPARE(at({1, 0}, 0, side / 2), QColor(0, 255, 255));
    QCOMPARE(at({1, 0}, side / 2, 0), QColor(0, 255, 255));
    QCOMPARE(at({1, 0}, ring - 1, side / 2), QColor(0, 255, 255));
    QCOMPARE(at({1, 0}, ring, side / 2), black);
    QCOMPARE(at({1, 0}, side / 2, ring), black);
    QCOMPARE(at({1, 0}, side / 2, side / 2), picture);
    QCOMPARE(at({3, 0}, 0, side / 2), QColor(255, 255, 255));
    QCOMPARE(at({1, 40}, side / 2, 0), QColor(255, 255, 255));
    QCOMPARE(at({16, 127}, side - 1, side / 2), QColor(255, 255, 255));
    QCOMPARE(at({16, 127}, side - 2, side / 2), contrast ? black : QColor(48, 48, 48));

    // The view frame: yellow along the edge of its 4 by 3 bytes, black
    // inside it from 16 pixels on; the corner byte keeps more than half its
    // picture.
    const Byte topLeft{2, 50};
    QCOMPARE(at(topLeft, 0, 0), QColor(255, 255, 0));
    QCOMPARE(at(topLeft, frame - 1, side / 2), QColor(255, 255, 0));
    QCOMPARE(at(topLeft, frame, side / 2), contrast ? black : picture);
    QCOMPARE(at(topLeft, frame + (contrast ? 1 : 0), side / 2), picture);
    QCOMPARE(at({4, 53}, side - 1, side - 1), QColor(255, 255, 0));
    QVERIFY(shown(topLeft, picture) > 0.5);
    QVERIFY(shown({3, 51}, picture) == 1.0);
    // A changed byte along the frame shows its corner over the frame.
    QCOMPARE(at({3, 50}, 0, 0), QColor(255, 0, 255));
    QCOMPARE(at({3, 50}, 0, side / 2), QColor(255, 255, 0));
}

void OverviewTest::picturesBeforeTheyArrive()
{
    TileThumbnails thumbnails({8, 28});
    QList<quint8> arrived;
    // Connected before the first request, so that no delivery can slip by uncounted.
    connect(&thumbnails, &TileThumbnails::pictureArrived, this, [&](quint8 tile) { arrived.append(tile); });
    Layout layout{};
    // No tileset yet: a request reads nothing.
    thumbnails.request(0);
    QCOMPARE(thumbnails.thumbnail(0).status, TileThumbnails::Status::NotRead);
    thumbnails.setTileset(m_a, "a");
    thumbnails.request(0);
    // The status changes within request() itself, before the file is read, so a painter can tell a
    // picture on its way from one nobody asked for.
    QCOMPARE(thumbnails.thumbnail(0).status, TileThumbnails::Status::Decoding);
    QCOMPARE(thumbnails.thumbnail(0).fileName, m_a + "a0.gif");
    // Asked for again while it decodes, it is not read again: it arrives once.
    thumbnails.request(0);
    // Until the decoded picture is delivered, a plain square; in the
    // chooser's size, with the tile's number on it in a lighter grey.
    const QImage image = paint(layout, layout, thumbnails, {100, 10});
    QCOMPARE(QColor(image.pixel(4, 4)), QColor(112, 112, 112));
    QImage chooser(28, 28, QImage::Format_RGB32);
    {
        QPainter painter(&chooser);
        PaintThumbnail(painter, chooser.rect(), thumbnails, 0, 28);
    }
    QCOMPARE(QColor(chooser.pixel(1, 1)), QColor(112, 112, 112));
    // The plain square has a grey value of 112, so only strokes of the number can exceed 160.
    // Asking for just 6 such pixels leaves room for different fonts.
    int lighter = 0;
    for (int y = 0; y < 28; ++y) {
        for (int x = 0; x < 28; ++x)
            lighter += qGray(chooser.pixel(x, y)) > 160 ? 1 : 0;
    }
    QVERIFY2(lighter >= 6, qPrintable(QString::number(lighter)));
    QTRY_COMPARE(thumbnails.thumbnail(0).status, TileThumbnails::Status::Ready);
    QTRY_COMPARE(thumbnails.decoding(), 0);
    // One more turn lets a second delivery come in, had the repeated request caused one, before
    // the list is compared.
    QCoreApplication::processEvents();
    QCOMPARE(arrived, QList<quint8>{0});
    QCOMPARE(thumbnails.image(0, 8).size(), QSize(8, 8));
    QCOMPARE(thumbnails.image(0, 28).size(), QSize(28, 28));
    // The last pixel of the larger picture: the scaled image has to be filled up to its edge.
    QCOMPARE(QColor(thumbnails.image(0, 28).pixel(27, 27)), Fixtures::tileColour(0));
}

void OverviewTest::finePatternsComeOutGrey()
{
    // Black and white pixels in turn, as fine as a picture can be.
    const QString folder = m_dir.filePath("fine/");
    QString error;
    QVERIFY2(Fixtures::writeTilePictures(folder, "f",
                                         [](quint8 tile) {
                                             if (tile != 0x10)
                                                 return QImage();
                                             QImage image(128, 128, QImage::Format_RGB32);
                                             for (int y = 0; y < 128; ++y)
                                                 for (int x = 0; x < 128; ++x)
                                                     image.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
                                             return image;
                                         },
                                         &error),
             qPrintable(error));
    const std::unique_ptr<TileThumbnails> thumbnails = decoded(folder, "f", {0x10});
    const auto grey = [](QColor colour) {
        return colour.red() > 96 && colour.red() < 160 && colour.green() > 96 && colour.green() < 160
               && colour.blue() > 96 && colour.blue() < 160;
    };
    // The overview's 8 pixels and the chooser's 28, each pixel of them grey.
    for (int side : {8, 28}) {
        const QImage image = thumbnails->image(0x10, side);
        QCOMPARE(image.size(), QSize(side, side));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                QVERIFY2(grey(image.pixelColor(x, y)), qPrintable(QStringLiteral("side %1, pixel (%2, %3) is %4")
                                                                       .arg(side)
                                                                       .arg(x)
                                                                       .arg(y)
                                                                       .arg(image.pixelColor(x, y).name())));
    }
    // So it shows in the overview, away from the view's frame.
    Layout layout;
    layout.fill(0x10);
    const QImage overview = paint(layout, layout, *thumbnails, {0, 0});
    for (const QPoint at : {QPoint(400, 100), QPoint(803, 61), QPoint(1019, 110)})
        QVERIFY2(grey(overview.pixelColor(at)), qPrintable(overview.pixelColor(at).name()));
}

void OverviewTest::anotherTilesetDropsWhatIsStillDecoding()
{
    TileThumbnails thumbnails({8, 28});
    QList<quint8> arrived;
    connect(&thumbnails, &TileThumbnails::pictureArrived, this, [&](quint8 tile) { arrived.append(tile); });
    thumbnails.setTileset(m_b, "b");
    for (int tile = 0; tile < 256; ++tile)
        thumbnails.request(quint8(tile));
    // The count covers what was asked for, whether read yet or not.
    QCOMPARE(thumbnails.decoding(), 256); // nothing is delivered before the event loop runs

    thumbnails.setTileset(m_a, "a");
    QCOMPARE(thumbnails.decoding(), 0);
    for (int tile = 0; tile < 256; ++tile)
        QCOMPARE(thumbnails.thumbnail(quint8(tile)).status, TileThumbnails::Status::NotRead);
    // The same numbers were asked for in the first tileset, so a late picture from there would
    // arrive under a valid number.
    for (int tile : {1, 2})
        thumbnails.request(quint8(tile));
    QTRY_COMPARE(thumbnails.decoding(), 0);
    // Time for dropped pictures to turn up. If one got through, the list would hold more than two
    // tiles.
    QTest::qWait(50);
    // Pictures may finish in a different order from that of the requests.
    std::sort(arrived.begin(), arrived.end());
    QCOMPARE(arrived, (QList<quint8>{1, 2}));
    // Variant 0 proves that the picture comes from the second tileset set here, not from the
    // first.
    QCOMPARE(QColor(thumbnails.image(1, 8).pixel(0, 0)), Fixtures::tileColour(1, 0));
    QCOMPARE(thumbnails.thumbnail(3).status, TileThumbnails::Status::NotRead);
}

void OverviewTest::anotherTilesetWhileEveryDecoderIsBusyArrivesWhole()
{
    // Decoders held until let go, so that every one is busy and as many
    // files again wait for one: then no further file is read.
    QSemaphore go;
    std::atomic<int> started = 0;
    TileThumbnails thumbnails({8}, [&](const QByteArray &bytes, QString *error) {
        ++started;
        go.tryAcquire(1, 10000);
        return DecodeTileGif(bytes, error);
    });
    thumbnails.setTileset(m_a, "a");
    for (int tile = 0; tile < 256; ++tile)
        thumbnails.request(quint8(tile));
    QTRY_COMPARE(started.load(), QThread::idealThreadCount());
    QTRY_COMPARE(thumbnails.filesInDecoding(), 2 * QThread::idealThreadCount());
    QTest::qWait(50);
    QCOMPARE(thumbnails.filesInDecoding(), 2 * QThread::idealThreadCount());
    QCOMPARE(started.load(), QThread::idealThreadCount());

    // They end, and the other tileset comes before their pictures do.
    go.release(1 << 20);
    thumbnails.setTileset(m_b, "b");
    for (int tile = 0; tile < 256; ++tile)
        thumbnails.request(quint8(tile));
    QTRY_COMPARE_WITH_TIMEOUT(thumbnails.decoding(), 0, 10000);
    for (int tile = 0; tile < 256; ++tile) {
        QCOMPARE(thumbnails.thumbnail(quint8(tile)).status, TileThumbnails::Status::Ready);
        QCOMPARE(thumbnails.image(quint8(tile), 8).pixelColor(4, 4), Fixtures::tileColour(quint8(tile), 1));
    }
}

void OverviewTest::missingPicturesEachArriveWithTheirReason()
{
    // Nothing is left decoding to bring the next read: each missing file
    // is followed by the next one's read all the same.
    TileThumbnails thumbnails({8, 28});
    // This folder is never created, so opening fails for each tile with the system's own message.
    thumbnails.setTileset(m_dir.filePath("none/"), "n");
    for (int tile : {0, 1, 2, 3})
        thumbnails.request(quint8(tile));
    QTRY_COMPARE(thumbnails.decoding(), 0);
    for (int tile : {0, 1, 2, 3}) {
        QCOMPARE(thumbnails.thumbnail(quint8(tile)).status, TileThumbnails::Status::Unreadable);
        QCOMPARE(thumbnails.thumbnail(quint8(tile)).problem, QStringLiteral("No such file or directory"));
    }
}

void OverviewTest::readsOneFilePerTurnWithinTheBudget_data()
{
    QTest::addColumn<qint64>("fileSize"); // 0: the picture as written
    QTest::addColumn<int>("atOnce");      // the most files read whose pictures have not arrived
    // The other limit, independent of file size. Each row expects the smaller of the two, so the
    // table also holds on a machine with few threads.
    const int perThreads = 2 * QThread::idealThreadCount();
    // A file is read while the bytes in decoding and a 16 MiB file more fit into 32 MiB.
    QTest::newRow("small pictures: two files a thread") << qint64(0) << perThreads;
    // With 16 MiB in decoding, 16 more fit exactly and a third file is read. With 24 the sum is
    // 40, over 32.
    QTest::newRow("8 MiB: three files") << qint64(8 << 20) << qMin(perThreads, 3);
    // 11 << 19 bytes are 5.5 MiB. Two files hold 11, and 11 + 16 = 27 fits. Three hold 16.5, and
    // 32.5 does not.
    QTest::newRow("5.5 MiB: three files, a fourth would leave less than 16 MiB")
        << qint64(11 << 19) << qMin(perThreads, 3);
    // One file in decoding leaves exactly 16 MiB, which is still enough. After the second nothing
    // is left.
    QTest::newRow("16 MiB: two files") << qint64(16 << 20) << qMin(perThreads, 2);
}

void OverviewTest::readsOneFilePerTurnWithinTheBudget()
{
#ifdef Q_OS_WIN
    QSKIP("256 hard links to one large picture, made with link()");
#else
    QFETCH(qint64, fileSize);
    QFETCH(int, atOnce);
    // 256 names of one file: a 16 x 16 picture, padded with zeros to fileSize.
    const QString folder = m_dir.filePath(QStringLiteral("padded%1/").arg(fileSize));
    QVERIFY(QDir().mkpath(folder));
    // The picture of tile 5 stands behind each of the 256 names, which is why the last loop
    // expects tile 5's colour for each number.
    QByteArray bytes = Fixtures::readFile(m_a + "a5.gif");
    // The size is taken before the zeros are added, so the file comes to exactly fileSize bytes.
    if (fileSize > 0)
        bytes.append(QByteArray(qsizetype(fileSize) - bytes.size(), '\0'));
    Fixtures::writeFile(folder + "picture.gif", bytes);
    // Hard links share one copy on disk. At 16 MiB, 256 separate files would need 4 GiB.
    for (int tile = 0; tile < 256; ++tile)
        QCOMPARE(::link(QFile::encodeName(folder + "picture.gif").constData(),
                        QFile::encodeName(TilePictureName(folder, "p", quint8(tile))).constData()),
                 0);

    // Each picture's decoding waits for a turn of the gate.
    QSemaphore gate;
    TileThumbnails thumbnails({8, 28}, [&gate](const QByteArray &file, QString *error) {
        gate.acquire();
        return DecodeTileGif(file, error);
    });
    // Declared after thumbnails and therefore run before its destructor: even when a check fails
    // early, decodings blocked at the gate are let go first.
    const auto open = qScopeGuard([&] { gate.release(1 << 20); });
    thumbnails.setTileset(folder, "p");
    for (int tile = 0; tile < 256; ++tile)
        thumbnails.request(quint8(tile));
    thumbnails.request(7); // asked for again while waiting: not read twice
    QCOMPARE(thumbnails.decoding(), 256);
    QCOMPARE(thumbnails.filesInDecoding(), 0); // nothing is read while asked for

    // With a limit of 3 the count runs 1, 2, 3, 3, 3, 3: one file more in each turn, then a
    // standstill however often the loop runs.
    for (int turn = 1; turn <= atOnce + 3; ++turn) {
        QCoreApplication::processEvents();
        QCOMPARE(thumbnails.filesInDecoding(), qMin(turn, atOnce));
        QCOMPARE(thumbnails.bytesInDecoding(), qMin(turn, atOnce) * bytes.size());
    }
    // One picture decoded: one file more is read, and no more.
    gate.release();
    QTRY_COMPARE(thumbnails.decoding(), 255);
    QTRY_COMPARE(thumbnails.filesInDecoding(), atOnce);
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCOMPARE(thumbnails.filesInDecoding(), atOnce);
    }
    int ready = 0;
    // Which decoding gets the single permit is up to the threads, so the ready tiles are counted
    // and no particular one is named.
    for (int tile = 0; tile < 256; ++tile)
        ready += thumbnails.thumbnail(quint8(tile)).status == TileThumbnails::Status::Ready ? 1 : 0;
    QCOMPARE(ready, 1);
    // Decoding the remaining large files would mean reading up to 4 GiB. The guard above opens the
    // gate on the way out.
    if (fileSize > 0)
        return;
    // Every picture arrives, each once.
    QList<quint8> arrived;
    // Connected after the first picture has come, so 255 deliveries are left to count.
    connect(&thumbnails, &TileThumbnails::pictureArrived, this, [&](quint8 tile) { arrived.append(tile); });
    gate.release(1 << 20);
    QTRY_COMPARE(thumbnails.decoding(), 0);
    QCOMPARE(arrived.size(), 255);
    // Both counters must come back to zero: anything left over would shrink the budget for later
    // files.
    QCOMPARE(thumbnails.filesInDecoding(), 0);
    QCOMPARE(thumbnails.bytesInDecoding(), 0);
    for (int tile = 0; tile < 256; ++tile)
        QCOMPARE(QColor(thumbnails.image(quint8(tile), 8).pixel(4, 4)), Fixtures::tileColour(5));
#endif
}

void OverviewTest::memoryThatRunsOutFailsOneThing()
{
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("an address-space limit: Linux's, and a sanitizer reserves more than any limit leaves");
#else
    if (!qgetenv("GLIBC_TUNABLES").contains("glibc.malloc.arena_max=1"))
        QSKIP("needs GLIBC_TUNABLES=glibc.malloc.arena_max=1 from the start, as CTest runs it");
    QTemporaryDir dir;
    // Pictures as large as a tile picture may be: 16 MiB each, the GIF then
    // a hole, which takes no disk.
    const QString big = dir.filePath("big/");
    Fixtures::writeTileset(big, "b", 1, [](int tile) { return tile < 8; });
    for (int tile = 0; tile < 8; ++tile)
        QVERIFY(QFile::resize(TilePictureName(big, "b", quint8(tile)), 16 * 1024 * 1024));
    const QString small = dir.filePath("small/");
    Fixtures::writeTileset(small, "s", 2, [](int tile) { return tile < 8; });
    const QString file = dir.filePath("level.gs0");
    const QByteArray bytes = Fixtures::savestateBytes(140408 + 300000);
    Fixtures::writeFile(file, bytes);
    EditorState state;
    QString error;
    const std::optional<SavestateFile> opened = LoadState(state, file, &error);
    QVERIFY2(opened, qPrintable(error));
    state.LevelLayout[7] = 0x42;
    // The decoders' threads started, as the overview starts them; 100 MB of
    // text on the clipboard.
    TileThumbnails thumbnails({8, 28});
    thumbnails.setTileset(small, "s");
    for (int tile = 0; tile < 8; ++tile)
        thumbnails.request(quint8(tile));
    QTRY_COMPARE_WITH_TIMEOUT(thumbnails.decoding(), 0, 20000);
    QMimeData clipboard;
    clipboard.setText(QString(QStringLiteral("00 ")).repeated(35000000));

    SaveOutcome saved;
    {
        // Room for the work, none for one such picture.
        const AddressSpaceLimit limit(8 * 1024 * 1024);
        QVERIFY(limit.isSet());

        // Read for a cell or the palette: the tile's unreadable mark, and why.
        GifTileLoader loader;
        const TilePicture cell = loader.load(TilePictureName(big, "b", 3), 3);
        QCOMPARE(cell.problem, QStringLiteral("there is not enough memory to read it"));

        // Read for the overview and the chooser, one after another on a timer.
        thumbnails.setTileset(big, "b");
        for (int tile = 0; tile < 8; ++tile)
            thumbnails.request(quint8(tile));
        QTRY_COMPARE_WITH_TIMEOUT(thumbnails.decoding(), 0, 20000);
        for (int tile = 0; tile < 8; ++tile) {
            QCOMPARE(thumbnails.thumbnail(quint8(tile)).status, TileThumbnails::Status::Unreadable);
            QCOMPARE(thumbnails.thumbnail(quint8(tile)).problem, QStringLiteral("there is not enough memory to read it"));
        }

        // A paste of it all is refused by its length alone.
        QString reason;
        QCOMPARE(StampTextOf(&clipboard, &reason), std::nullopt);
        QCOMPARE(reason, QStringLiteral("Nothing pasted: the clipboard holds 105000000 characters of text, more than "
                                        "the 65536 a stamp is read from."));

        saved = WriteState(state, *opened, LookAtSavestate(*opened));
    }
    QVERIFY2(saved.result == SaveOutcome::Result::Saved, qPrintable(saved.error));
    QByteArray expected = bytes;
    expected[42104 + 7] = char(0x42);
    QCOMPARE(Fixtures::readFile(file), expected);
#endif
}

// Supplies main() with an application object, whose event loop the deliveries need. The .moc file
// included next holds the meta-object code of a Q_OBJECT class defined in a source file.
QTEST_MAIN(OverviewTest)
#include "tst_overview.moc"
