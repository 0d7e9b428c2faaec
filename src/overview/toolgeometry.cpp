/*
 * Turns pointer and cursor positions into the layout indexes that a tool reads or writes. Writable
 * is the gate for all of it: the line, area, fill and stamp functions test a byte with it before
 * they use its layout index, so positions off the grid are dropped. A stamp goes from CopyStamp
 * through StampOrigin to StampBytes. Nothing here keeps state or changes the layout; the lists are
 * for the caller to apply.
 */
#include "overview/toolgeometry.h"

#include <algorithm>
#include <cstdlib>

using namespace OverviewGeometry;

namespace ToolGeometry {

bool Writable(Byte byte)
{
    return byte.row >= FirstRow && byte.row < FirstRow + Rows && byte.column >= 0 && byte.column < Columns
           && InsideLayout(byte);
}

Byte StepCursor(Byte from, int rows, int columns)
{
    Byte to{std::clamp(from.row + rows, FirstRow, FirstRow + Rows - 1), std::clamp(from.column + columns, 0, Columns - 1)};
    // Of row 16 only column 0 is reachable: a move down stops in row 15, a
    // move along row 16 at column 0.
    if (!Writable(to)) {
        // From row 14, three rows down clamps to row 16, then falls back to row 15 with the column
        // kept. A step with both rows and columns counts as a move down.
        if (rows != 0)
            to.row = FirstRow + Rows - 2;
        else
            to.column = 0;
    }
    return to;
}

Byte RowStart(Byte from)
{
    return {from.row, 0};
}

Byte RowEnd(Byte from)
{
    // Since rows is 0, StepCursor's fallback for row 16 applies and gives column 0, the only one
    // reachable there.
    return StepCursor({from.row, 0}, 0, Columns - 1);
}

QRect AllBytes()
{
    return {0, FirstRow, Columns, Rows};
}

QRect Area(Byte a, Byte b)
{
    // Both corners belong to a QRect made from two points, so a equal to b gives an area of one
    // byte.
    return QRect(QPoint(std::min(a.column, b.column), std::min(a.row, b.row)),
                 QPoint(std::max(a.column, b.column), std::max(a.row, b.row)));
}

std::vector<int> LineBytes(Byte from, Byte to)
{
    // Bresenham's line, in bytes.
    std::vector<int> bytes;
    const int dx = std::abs(to.column - from.column);
    const int dy = -std::abs(to.row - from.row);
    const int sx = from.column < to.column ? 1 : -1;
    const int sy = from.row < to.row ? 1 : -1;
    int error = dx + dy;
    Byte at = from;
    for (;;) {
        // A byte out of reach is skipped but the walk goes on, so a line may leave the reachable
        // bytes and come back.
        if (Writable(at))
            bytes.push_back(LayoutIndex(at));
        if (at == to)
            return bytes;
        // dy is zero or negative, and one pass may step both ways. From row 1, column 0 to row 2,
        // column 2, error starts at 1: the first pass moves to row 2, column 1, the second only to
        // column 2.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.column += sx;
        }
        if (twice <= dx) {
            error += dx;
            at.row += sy;
        }
    }
}

std::vector<int> AreaBytes(const QRect &area)
{
    std::vector<int> bytes;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        for (int column = area.left(); column <= area.right(); ++column) {
            if (Writable({row, column}))
                bytes.push_back(LayoutIndex({row, column}));
        }
    }
    return bytes;
}

std::vector<int> FillRegion(const Layout &layout, Byte start)
{
    if (!Writable(start))
        return {};
    const quint8 tile = layout[LayoutIndex(start)];
    std::array<bool, EditorState::LayoutSize> seen{};
    std::vector<Byte> pending{start};
    seen[LayoutIndex(start)] = true;
    while (!pending.empty()) {
        const Byte byte = pending.back();
        pending.pop_back();
        for (const Byte next : {Byte{byte.row - 1, byte.column}, Byte{byte.row + 1, byte.column},
                                Byte{byte.row, byte.column - 1}, Byte{byte.row, byte.column + 1}}) {
            // This must come before the index is taken: column -1 would otherwise run on into the
            // end of the row above.
            if (!Writable(next))
                continue;
            const int index = LayoutIndex(next);
            if (seen[index] || layout[index] != tile)
                continue;
            // Marked when pushed, not when popped, so that no byte is pending twice.
            seen[index] = true;
            pending.push_back(next);
        }
    }
    // In layout order, read off what was seen rather than sorted.
    std::vector<int> region;
    for (int index = 0; index < EditorState::LayoutSize; ++index) {
        if (seen[index])
            region.push_back(index);
    }
    return region;
}

Stamp CopyStamp(const Layout &layout, const QRect &area)
{
    Stamp stamp{area.height(), area.width(), {}};
    stamp.tiles.reserve(std::size_t(area.width() * area.height()));
    for (int row = area.top(); row <= area.bottom(); ++row) {
        for (int column = area.left(); column <= area.right(); ++column) {
            const Byte byte{row, column};
            // NoTile keeps the list a full rectangle, which StampBytes relies on to find a tile by
            // row and column.
            stamp.tiles.push_back(Writable(byte) ? layout[LayoutIndex(byte)] : Stamp::NoTile);
        }
    }
    return stamp;
}

Byte StampOrigin(const Stamp &stamp, Byte byte)
{
    // With an even side the pointer holds the byte before the middle: four rows put the origin one
    // row up, three rows as well.
    return {byte.row - (stamp.rows - 1) / 2, byte.column - (stamp.columns - 1) / 2};
}

std::vector<std::pair<int, quint8>> StampBytes(const Stamp &stamp, Byte origin)
{
    std::vector<std::pair<int, quint8>> bytes;
    for (int row = 0; row < stamp.rows; ++row) {
        for (int column = 0; column < stamp.columns; ++column) {
            const Byte byte{origin.row + row, origin.column + column};
            const int tile = stamp.tiles[std::size_t(row * stamp.columns + column)];
            if (Writable(byte) && tile != Stamp::NoTile)
                bytes.emplace_back(LayoutIndex(byte), quint8(tile));
        }
    }
    return bytes;
}

} // namespace ToolGeometry
