#pragma once

#include "view/viewgeometry.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the overview draws each byte that the level view can reach (layout
// rows 1 to 16, columns 0 to 127), and which view position a click on a byte
// asks for.
namespace OverviewGeometry {

constexpr int FirstRow = 1;
constexpr int Rows = 16;
constexpr int Columns = 128;
constexpr int TileSide = 8;
constexpr QSize Size{Columns * TileSide, Rows * TileSide};

// A byte of the reachable part: layout row 1..16, layout column 0..127.
struct Byte
{
    int row;
    int column;

    friend bool operator==(Byte, Byte) = default;
};

constexpr int LayoutIndex(Byte byte)
{
    return byte.row * ViewGeometry::RowStride + byte.column;
}

// Of row 16 only column 0 lies inside the layout.
constexpr bool InsideLayout(Byte byte)
{
    return ViewGeometry::InsideLayout(LayoutIndex(byte));
}

// The overview's size with side pixels to a tile: 4, 8, 16 or 32.
constexpr QSize SizeAt(int side)
{
    return {Columns * side, Rows * side};
}

QRect ByteRect(Byte byte, int side = TileSide);
// The byte under a pixel, or nothing outside the picture.
std::optional<Byte> ByteAt(QPoint pixel, int side = TileSide);
// The byte under a pixel, the nearest one for a pixel outside the picture.
Byte NearestByte(QPoint pixel, int side = TileSide);
// Where an area of bytes lies (x the column, y the layout row).
QRect AreaRect(const QRect &bytes, int side);

struct ViewPosition
{
    int h;
    int v;

    friend bool operator==(ViewPosition, ViewPosition) = default;
};

// The view position that shows byte in the view's second column and middle
// row, as far as the scroll ranges allow.
ViewPosition ViewFor(Byte byte);
// The 4 by 3 bytes that the level view shows at position.
QRect ViewRect(ViewPosition position, int side = TileSide);
// The view position nearest to position that shows byte.
ViewPosition ViewShowing(ViewPosition position, Byte byte);

} // namespace OverviewGeometry
