/*
 * Checks the code that turns pixels, drags and stamps into indexes of the tile layout, and the
 * code that reads and writes stamps as clipboard text. Slots ending in `_data` fill a table of
 * named rows, and the slot of the same name without that ending runs once per row and fetches the
 * columns by name. Expected places are given as row and column and compared as layout indexes.
 * Many rows sit on the edges of the reachable part: rows 1 to 15 with columns 0 to 127, plus index
 * 4096, which is row 16, column 0.
 */
#include "overview/clipboardstamp.h"
#include "overview/stamptext.h"
#include "overview/toolgeometry.h"

#include <QMimeData>
#include <QTest>

#include <algorithm>

using OverviewGeometry::Byte;
using ToolGeometry::Layout;
using ToolGeometry::Stamp;

// Byte and Stamp travel through the test-data columns as Qt metatypes. The macro has to stay at
// global scope, outside the namespace below.
Q_DECLARE_METATYPE(Byte)
Q_DECLARE_METATYPE(Stamp)

namespace {

// The layout is 256 indexes wide per row, though the tests expect just columns 0 to 127 to be
// touched. For example at(3, 5) is 773, and at(16, 0) is 4096. The arguments are not checked, so a
// wrong column silently runs on into another row.
constexpr int at(int row, int column)
{
    return row * 256 + column;
}

// Copies a returned vector into the list type of the expected columns, keeping its order, so that
// a comparison also checks the order of the bytes.
QList<int> list(const std::vector<int> &bytes)
{
    return QList<int>(bytes.begin(), bytes.end());
}

// Splits the index and tile pairs of a stamp into one plain list: the tiles if `tiles` is true,
// otherwise the indexes. Two calls on the same pairs give lists whose positions correspond.
QList<int> listOf(const std::vector<std::pair<int, quint8>> &bytes, bool tiles)
{
    QList<int> out;
    for (const auto &[index, tile] : bytes)
        out << (tiles ? int(tile) : index);
    return out;
}

// The layout as the fill tests draw it: tile 0 everywhere, then tile 5 on
// the given bytes.
Layout drawn(const QList<int> &fives)
{
    // The empty braces zero every entry. That includes row 0 and the columns past 127, so a fill
    // that strayed there would find matching tiles and the test would see it.
    Layout layout{};
    for (int index : fives)
        layout[index] = 5;
    return layout;
}

// Clipboard data as another program's comes: bytes, turned into text only
// when text is asked for, which it counts.
class ForeignData : public QMimeData
{
    Q_OBJECT

public:
    explicit ForeignData(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    // Mutable because retrieveData() is const in QMimeData and still has to count.
    mutable int textsMade = 0;

protected:
    // QMimeData's own readers end up here: data() asks for a QByteArray, text() for a QString. The
    // type asked for therefore tells whether the caller wanted raw bytes or a conversion. The
    // format name is ignored, as there is just one content.
    QVariant retrieveData(const QString &, QMetaType type) const override
    {
        if (type.id() != QMetaType::QByteArray) {
            ++textsMade;
            return QString::fromUtf8(m_bytes);
        }
        return m_bytes;
    }

private:
    QByteArray m_bytes;
};

} // namespace

// Which bytes the overview's tools touch, without any window.
class ToolGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its table by name alone, so a test and its `_data` slot must be
    // renamed together.
    void bytesAtEachZoom_data();
    void bytesAtEachZoom();
    void brushLine_data();
    void brushLine();
    void longLinesLeaveNoGaps();
    void rectangle_data();
    void rectangle();
    void fillRegion_data();
    void fillRegion();
    void stampClipped_data();
    void stampClipped();
    void stampHeldByItsMiddle();
    void stampCopiedAtRow16();
    void clipboardTextAccepted_data();
    void clipboardTextAccepted();
    void clipboardTextRefused_data();
    void clipboardTextRefused();
    void clipboardTextWritten();
    void clipboardTextOfAnyLength_data();
    void clipboardTextOfAnyLength();
};

void ToolGeometryTest::bytesAtEachZoom_data()
{
    // Every row below must stream its values in the order of these columns and with exactly these
    // types; Qt Test checks the types at run time. That is why bytes are spelled out as Byte{row,
    // column}.
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<Byte>("nearest");
    QTest::addColumn<bool>("inside");
    // With 4 pixels to a byte, x 511 / 4 is column 127 and y 63 / 4 is 15. Pixel rows start at
    // layout row 1, so that makes row 16.
    QTest::newRow("4: last pixel") << 4 << QPoint(511, 63) << Byte{16, 127} << true;
    QTest::newRow("4: past the corner") << 4 << QPoint(512, 64) << Byte{16, 127} << false;
    QTest::newRow("16: middle") << 16 << QPoint(100 * 16 + 15, 8 * 16) << Byte{9, 100} << true;
    QTest::newRow("32: last pixel") << 32 << QPoint(4095, 511) << Byte{16, 127} << true;
    QTest::newRow("32: far right and below") << 32 << QPoint(9000, 900) << Byte{16, 127} << false;
    // Negative pixels are clamped to the first byte, row 1, column 0, by NearestByte, while ByteAt
    // gives no byte for them.
    QTest::newRow("32: above and left") << 32 << QPoint(-3, -40) << Byte{1, 0} << false;
}

void ToolGeometryTest::bytesAtEachZoom()
{
    QFETCH(int, side);
    QFETCH(QPoint, pixel);
    QFETCH(Byte, nearest);
    QFETCH(bool, inside);
    QCOMPARE(OverviewGeometry::NearestByte(pixel, side), nearest);
    // The two lookups differ just outside the picture: one still answers with the closest byte,
    // the other has no value.
    QCOMPARE(OverviewGeometry::ByteAt(pixel, side).has_value(), inside);
    // The way back must agree: the rectangle of the byte found has to cover the pixel it was found
    // from.
    if (inside)
        QVERIFY(OverviewGeometry::ByteRect(nearest, side).contains(pixel));
}

void ToolGeometryTest::brushLine_data()
{
    QTest::addColumn<Byte>("from");
    QTest::addColumn<Byte>("to");
    QTest::addColumn<QList<int>>("bytes");
    QTest::newRow("one byte") << Byte{3, 5} << Byte{3, 5} << QList<int>{at(3, 5)};
    QTest::newRow("along a row") << Byte{2, 0} << Byte{2, 3} << QList<int>{at(2, 0), at(2, 1), at(2, 2), at(2, 3)};
    // The bytes come in the order of the stroke, not sorted by index, so this is the reverse of
    // the row above.
    QTest::newRow("back along a row") << Byte{2, 3} << Byte{2, 0}
                                      << QList<int>{at(2, 3), at(2, 2), at(2, 1), at(2, 0)};
    QTest::newRow("down a column") << Byte{1, 127} << Byte{4, 127}
                                   << QList<int>{at(1, 127), at(2, 127), at(3, 127), at(4, 127)};
    QTest::newRow("diagonal") << Byte{1, 0} << Byte{4, 3} << QList<int>{at(1, 0), at(2, 1), at(3, 2), at(4, 3)};
    QTest::newRow("diagonal up and left") << Byte{4, 3} << Byte{1, 0}
                                          << QList<int>{at(4, 3), at(3, 2), at(2, 1), at(1, 0)};
    // Of row 16 only column 0 is a byte of the layout: nothing past 4096.
    QTest::newRow("along row 16") << Byte{16, 0} << Byte{16, 3} << QList<int>{4096};
    // The line has three steps, and its middle one lies halfway between rows 15 and 16. The
    // expected list fixes that it counts as row 16, column 1, which is dropped like the end at
    // column 2. Rounding to row 15 would add at(15, 1).
    QTest::newRow("into row 16") << Byte{15, 0} << Byte{16, 2} << QList<int>{at(15, 0)};
    QTest::newRow("down to row 16, column 0") << Byte{14, 0} << Byte{16, 0}
                                              << QList<int>{at(14, 0), at(15, 0), 4096};
}

void ToolGeometryTest::brushLine()
{
    QFETCH(Byte, from);
    QFETCH(Byte, to);
    QFETCH(QList<int>, bytes);
    QCOMPARE(list(ToolGeometry::LineBytes(from, to)), bytes);
}

void ToolGeometryTest::longLinesLeaveNoGaps()
{
    // Corner to corner and steeply: every byte next to the one before, one per
    // column of a flat line and one per row of a steep one.
    for (const auto &[from, to] : {std::pair{Byte{1, 0}, Byte{15, 127}}, std::pair{Byte{15, 127}, Byte{1, 0}},
                                   std::pair{Byte{1, 10}, Byte{15, 13}}}) {
        // The ends all lie in rows 1 to 15. A line touching row 16 could lose bytes there, and the
        // checks of its last byte and its length would not hold.
        const std::vector<int> bytes = ToolGeometry::LineBytes(from, to);
        QCOMPARE(bytes.front(), OverviewGeometry::LayoutIndex(from));
        QCOMPARE(bytes.back(), OverviewGeometry::LayoutIndex(to));
        // The longer of the two distances sets the number of bytes: max(14, 127) + 1 = 128 corner
        // to corner, and max(14, 3) + 1 = 15 for the steep line.
        QCOMPARE(int(bytes.size()), std::max(std::abs(to.row - from.row), std::abs(to.column - from.column)) + 1);
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            // Division by 256 gives the row and the remainder gives the column, undoing at(). Each
            // may change by at most one per step, so diagonal neighbours count as joined.
            QVERIFY(std::abs(bytes[i] / 256 - bytes[i - 1] / 256) <= 1);
            QVERIFY(std::abs(bytes[i] % 256 - bytes[i - 1] % 256) <= 1);
        }
    }
}

void ToolGeometryTest::rectangle_data()
{
    QTest::addColumn<Byte>("corner");
    QTest::addColumn<Byte>("other");
    QTest::addColumn<QList<int>>("bytes");
    QTest::newRow("one byte") << Byte{7, 7} << Byte{7, 7} << QList<int>{at(7, 7)};
    // The corners may be given in any order. Unlike a line, the result runs row by row from the
    // top left, whichever way the drag went.
    QTest::newRow("dragged up and left") << Byte{2, 3} << Byte{1, 1}
                                         << QList<int>{at(1, 1), at(1, 2), at(1, 3), at(2, 1), at(2, 2), at(2, 3)};
    // Row 16 adds just its column 0, so a 2 by 2 area gives three bytes.
    QTest::newRow("over row 16") << Byte{15, 0} << Byte{16, 1} << QList<int>{at(15, 0), at(15, 1), 4096};
    QTest::newRow("at column 127") << Byte{3, 126} << Byte{4, 127}
                                   << QList<int>{at(3, 126), at(3, 127), at(4, 126), at(4, 127)};
}

void ToolGeometryTest::rectangle()
{
    QFETCH(Byte, corner);
    QFETCH(Byte, other);
    QFETCH(QList<int>, bytes);
    QCOMPARE(list(ToolGeometry::AreaBytes(ToolGeometry::Area(corner, other))), bytes);

    // The whole reachable layout: 15 rows of 128 and index 4096.
    const std::vector<int> whole = ToolGeometry::AreaBytes(ToolGeometry::Area({1, 0}, {16, 127}));
    // 15 * 128 + 1 = 1921 bytes. Columns 1 to 127 of row 16 are in the area but must not be in the
    // result.
    QCOMPARE(int(whole.size()), 15 * 128 + 1);
    QCOMPARE(whole.front(), 256);
    QCOMPARE(whole.back(), 4096);
}

void ToolGeometryTest::fillRegion_data()
{
    QTest::addColumn<QList<int>>("fives");
    QTest::addColumn<Byte>("start");
    QTest::addColumn<QList<int>>("region"); // empty: give the size instead
    QTest::addColumn<int>("size");

    // A ring of 5 around (4, 4), which holds 0 like the rest.
    const QList<int> ring{at(3, 3), at(3, 4), at(3, 5), at(4, 3), at(4, 5), at(5, 3), at(5, 4), at(5, 5)};
    QTest::newRow("inside a ring") << ring << Byte{4, 4} << QList<int>{at(4, 4)} << 1;
    QTest::newRow("the ring") << ring << Byte{3, 3} << ring << 8;
    // 1921 reachable bytes less 9: the 8 of the ring and the one it encloses, which holds the same
    // tile but cannot be reached from outside.
    QTest::newRow("around the ring") << ring << Byte{1, 0} << QList<int>() << 15 * 128 + 1 - 9;

    // Column 127 and row 15 of 5, with 4096 below row 15's column 0.
    QList<int> edge;
    for (int row = 1; row <= 15; ++row)
        edge << at(row, 127);
    // Stops before column 127, because the loop above has already added at(15, 127). A duplicate
    // would make the expected list one longer than the region.
    for (int column = 0; column < 127; ++column)
        edge << at(15, column);
    edge << 4096;
    // The region is expected in ascending order, while the loops put at(15, 127) ahead of at(15,
    // 0).
    std::sort(edge.begin(), edge.end());
    QTest::newRow("row 16 and column 127") << edge << Byte{1, 127} << edge << 15 + 127 + 1;
    // Index 4096 lies 256 past at(15, 0), which is 3840, so the fill has to climb from row 16 into
    // row 15 and then along to column 127.
    QTest::newRow("from index 4096") << edge << Byte{16, 0} << edge << 15 + 127 + 1;

    QTest::newRow("a single byte") << QList<int>{at(9, 60)} << Byte{9, 60} << QList<int>{at(9, 60)} << 1;
    QTest::newRow("the whole layout") << QList<int>() << Byte{8, 64} << QList<int>() << 15 * 128 + 1;
    // An expected region of size 0: the start is no byte of the layout, so there is nothing to
    // fill.
    QTest::newRow("row 16 past column 0") << QList<int>() << Byte{16, 1} << QList<int>() << 0;
}

void ToolGeometryTest::fillRegion()
{
    QFETCH(QList<int>, fives);
    QFETCH(Byte, start);
    QFETCH(QList<int>, region);
    QFETCH(int, size);
    Layout layout = drawn(fives);
    // Row 0 and the columns past 127 hold the same tile, but lie out of reach.
    const QList<int> found = list(ToolGeometry::FillRegion(layout, start));
    // An empty list stands for "not given", so for those rows the size and the checks in the loop
    // below have to do.
    if (!region.isEmpty())
        QCOMPARE(found, region);
    QCOMPARE(found.size(), size);
    for (int index : found) {
        QVERIFY(index >= 256 && index <= 4096);
        QVERIFY(index % 256 < 128);
        // Each byte found must hold the tile of the start. With an empty result the loop does not
        // run, so a start outside the layout is not looked up here.
        QCOMPARE(layout[index], layout[OverviewGeometry::LayoutIndex(start)]);
    }
}

void ToolGeometryTest::stampClipped_data()
{
    QTest::addColumn<Byte>("origin");
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QList<int>>("tiles");
    // The stamp: 3 by 3, tiles 1 to 9 row by row.
    QTest::newRow("inside") << Byte{2, 2}
                            << QList<int>{at(2, 2), at(2, 3), at(2, 4), at(3, 2), at(3, 3), at(3, 4), at(4, 2),
                                          at(4, 3), at(4, 4)}
                            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The origin may lie outside the layout. Here the stamp's first row falls on row 0 and is cut,
    // so tiles 1 to 3 are missing and the rest keep their places.
    QTest::newRow("top edge") << Byte{0, 5} << QList<int>{at(1, 5), at(1, 6), at(1, 7), at(2, 5), at(2, 6), at(2, 7)}
                              << QList<int>{4, 5, 6, 7, 8, 9};
    QTest::newRow("left edge") << Byte{3, -1}
                               << QList<int>{at(3, 0), at(3, 1), at(4, 0), at(4, 1), at(5, 0), at(5, 1)}
                               << QList<int>{2, 3, 5, 6, 8, 9};
    // The third column would be 128, so tiles 3, 6 and 9 are cut rather than carried over into the
    // next row.
    QTest::newRow("right edge") << Byte{3, 126}
                                << QList<int>{at(3, 126), at(3, 127), at(4, 126), at(4, 127), at(5, 126), at(5, 127)}
                                << QList<int>{1, 2, 4, 5, 7, 8};
    // The stamp's last row falls on row 16, where just column 0 exists: tile 7 goes to 4096, and 8
    // and 9 are dropped.
    QTest::newRow("bottom edge") << Byte{14, 0}
                                 << QList<int>{at(14, 0), at(14, 1), at(14, 2), at(15, 0), at(15, 1), at(15, 2), 4096}
                                 << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("past the bottom right corner") << Byte{15, 127} << QList<int>{at(15, 127)} << QList<int>{1};
    QTest::newRow("all outside") << Byte{-3, 0} << QList<int>() << QList<int>();
}

void ToolGeometryTest::stampClipped()
{
    QFETCH(Byte, origin);
    QFETCH(QList<int>, indexes);
    QFETCH(QList<int>, tiles);
    const Stamp stamp{3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    const auto bytes = ToolGeometry::StampBytes(stamp, origin);
    QCOMPARE(listOf(bytes, false), indexes);
    QCOMPARE(listOf(bytes, true), tiles);
}

void ToolGeometryTest::stampHeldByItsMiddle()
{
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    QCOMPARE(ToolGeometry::StampOrigin(Stamp{3, 3, std::vector<int>(9)}, {5, 5}), (Byte{4, 4}));
    QCOMPARE(ToolGeometry::StampOrigin(Stamp{1, 1, {7}}, {5, 5}), (Byte{5, 5}));
    // With an even size the upper of the two middle rows is held: of 2 rows the first stays at row
    // 5, while 5 columns start two to the left, at column 3.
    QCOMPARE(ToolGeometry::StampOrigin(Stamp{2, 5, std::vector<int>(10)}, {5, 5}), (Byte{5, 3}));
    // A hole of the stamp leaves its byte alone.
    const auto bytes = ToolGeometry::StampBytes(Stamp{1, 3, {1, Stamp::NoTile, 3}}, {2, 0});
    QCOMPARE(listOf(bytes, false), (QList<int>{at(2, 0), at(2, 2)}));
}

void ToolGeometryTest::stampCopiedAtRow16()
{
    Layout layout{};
    layout[at(15, 0)] = 0x10;
    layout[at(15, 1)] = 0x11;
    layout[4096] = 0x20;
    // The area's fourth place would be row 16, column 1, which is no byte of the layout. The copy
    // keeps its 2 by 2 shape and marks that place as a hole.
    const Stamp stamp = ToolGeometry::CopyStamp(layout, ToolGeometry::Area({15, 0}, {16, 1}));
    QCOMPARE(stamp, (Stamp{2, 2, {0x10, 0x11, 0x20, Stamp::NoTile}}));
}

void ToolGeometryTest::clipboardTextAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Stamp>("stamp");
    QTest::newRow("as copied") << "01 02\n0A FF\n" << Stamp{2, 2, {1, 2, 10, 255}};
    QTest::newRow("no last line end") << "01 02\n0A FF" << Stamp{2, 2, {1, 2, 10, 255}};
    // Tile numbers are hexadecimal in either case, with one or two digits. Any run of spaces or
    // tabs separates them, and a carriage return before the line end does no harm.
    QTest::newRow("lower case, one digit, tabs") << "1\ta\r\nb  ff\r\n" << Stamp{2, 2, {1, 10, 11, 255}};
    QTest::newRow("spaces around, blank lines after") << "  3C 4D  \n\n\n" << Stamp{1, 2, {0x3C, 0x4D}};
    QTest::newRow("a hole") << "-- 00\n" << Stamp{1, 2, {Stamp::NoTile, 0}};
    QTest::newRow("one tile") << "7F" << Stamp{1, 1, {0x7F}};
    // The largest sizes still taken. The last line end must not count as a 17th row, nor the last
    // space in the row below as a 129th column.
    QTest::newRow("16 rows, as many as the level") << QString("01\n").repeated(16) << Stamp{16, 1, std::vector<int>(16, 1)};
    QTest::newRow("128 columns") << QString("02 ").repeated(128) << Stamp{1, 128, std::vector<int>(128, 2)};
}

void ToolGeometryTest::clipboardTextAccepted()
{
    QFETCH(QString, text);
    QFETCH(Stamp, stamp);
    QString reason;
    const std::optional<Stamp> parsed = ParseStampText(text, &reason);
    QVERIFY2(parsed, qPrintable(reason));
    QCOMPARE(*parsed, stamp);
}

void ToolGeometryTest::clipboardTextRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << "" << "Nothing pasted: the clipboard holds no tile numbers.";
    QTest::newRow("blank") << " \n\t\n" << "Nothing pasted: the clipboard holds no tile numbers.";
    QTest::newRow("words") << "hello world"
                           << "Nothing pasted: \"hello\" in line 1 of the clipboard is not a tile number from 00 to FF.";
    QTest::newRow("three digits") << "01 02\n03 100"
                                  << "Nothing pasted: \"100\" in line 2 of the clipboard is not a tile number from 00 "
                                     "to FF.";
    QTest::newRow("with a prefix") << "0x01"
                                   << "Nothing pasted: \"0x01\" in line 1 of the clipboard is not a tile number from "
                                      "00 to FF.";
    QTest::newRow("ragged rows") << "01 02\n03\n"
                                 << "Nothing pasted: line 2 of the clipboard holds 1 tiles, line 1 holds 2.";
    // Blank lines are ignored at the end of the text but not between rows, where one counts as a
    // row of 0 tiles.
    QTest::newRow("a blank line between") << "01\n\n02"
                                          << "Nothing pasted: line 2 of the clipboard holds 0 tiles, line 1 holds 1.";
    // One row more than the accepted limit of 16; the next entry does the same for the columns.
    QTest::newRow("17 rows") << QString("00\n").repeated(17)
                             << "Nothing pasted: the clipboard holds 17 rows of tiles, the level 16.";
    QTest::newRow("129 columns") << QString("00 ").repeated(129)
                                 << "Nothing pasted: the clipboard holds 129 columns of tiles, the level 128.";
    // Shown as their symbols, so that a NUL cannot end the message.
    QTest::newRow("a NUL") << QStringLiteral("01 0") + QChar(0) + QStringLiteral("2")
                           << QStringLiteral("Nothing pasted: \"0\u24002\" in line 1 of the clipboard is not a tile "
                                             "number from 00 to FF.");
    // Control characters are shown as the symbols from U+2400 on: the bell, 7, becomes U+2407.
    // Delete is 0x7F and lies outside that run, so it has its own symbol, U+2421.
    QTest::newRow("a bell and a delete") << QStringLiteral("\a\x7F")
                                         << QStringLiteral("Nothing pasted: \"\u2407\u2421\" in line 1 of the clipboard "
                                                           "is not a tile number from 00 to FF.");
}

void ToolGeometryTest::clipboardTextRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QString why;
    QVERIFY(!ParseStampText(text, &why));
    QCOMPARE(why, reason);
}

void ToolGeometryTest::clipboardTextWritten()
{
    const Stamp stamp{2, 3, {0, 0x0A, 0xFF, Stamp::NoTile, 0x7E, 0x10}};
    // Written text has two upper-case digits per tile, "--" for a hole, and a line end after every
    // row including the last.
    QCOMPARE(StampText(stamp), QStringLiteral("00 0A FF\n-- 7E 10\n"));
    QString reason;
    // Reading back what was written must give an equal stamp, with the hole still in place.
    QCOMPARE(ParseStampText(StampText(stamp), &reason), std::optional<Stamp>(stamp));
}

void ToolGeometryTest::clipboardTextOfAnyLength_data()
{
    QTest::addColumn<bool>("foreign"); // another program's data, as bytes
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("reason"); // empty where the text is taken
    // Both sources get the same three lengths. The messages differ just in the unit: foreign data
    // is measured in bytes, this program's own text in characters.
    for (const bool foreign : {false, true}) {
        const char *whose = foreign ? "another program's" : "this program's";
        const QString unit = foreign ? "bytes" : "characters";
        // 65536 is the longest text still taken; the next row is one longer and is refused.
        QTest::addRow("%s, 64 KiB", whose) << foreign << 65536 << "";
        QTest::addRow("%s, one more", whose)
            << foreign << 65537
            << QStringLiteral("Nothing pasted: the clipboard holds 65537 %1 of text, more than the 65536 a stamp is "
                              "read from.")
                   .arg(unit);
        QTest::addRow("%s, 16 MiB", whose)
            << foreign << 16777216
            << QStringLiteral("Nothing pasted: the clipboard holds 16777216 %1 of text, more than the 65536 a stamp "
                              "is read from.")
                   .arg(unit);
    }
}

void ToolGeometryTest::clipboardTextOfAnyLength()
{
    QFETCH(bool, foreign);
    QFETCH(int, length);
    QFETCH(QString, reason);
    // One tile, and spaces to the length.
    const QByteArray bytes = "7E" + QByteArray(length - 2, ' ');
    std::unique_ptr<QMimeData> data;
    if (foreign) {
        // Holds raw bytes, whereas the other branch stores ready text in a plain QMimeData.
        data = std::make_unique<ForeignData>(bytes);
    } else {
        data = std::make_unique<QMimeData>();
        data->setText(QString::fromLatin1(bytes));
    }
    QString why;
    const std::optional<QString> text = StampTextOf(data.get(), &why);
    // On success the reason must still be empty, as `why` starts out empty and the expected reason
    // is empty for those rows.
    QCOMPARE(why, reason);
    QCOMPARE(text.has_value(), reason.isEmpty());
    // The thousands of trailing spaces must not add tiles: the whole text is a single 7E.
    if (text)
        QCOMPARE(ParseStampText(*text, &why), std::optional<Stamp>(Stamp{1, 1, {0x7E}}));
    // Another program's text too long for a stamp is never turned into text.
    if (foreign)
        QCOMPARE(static_cast<ForeignData *>(data.get())->textsMade, 0);

    // A null pointer is a permitted argument and is refused with the message used for an empty
    // clipboard.
    QCOMPARE(StampTextOf(nullptr, &why), std::nullopt);
    QCOMPARE(why, QStringLiteral("Nothing pasted: the clipboard holds no tile numbers."));
}

// Runs the tests without creating an application object, so nothing here may depend on one. The
// .moc file has to be included because classes with Q_OBJECT are defined in this source file.
QTEST_APPLESS_MAIN(ToolGeometryTest)
#include "tst_toolgeometry.moc"
