#pragma once

#include "editor/editorstate.h"
#include "overview/overviewgeometry.h"

#include <QRect>

#include <array>
#include <utility>
#include <vector>

// Which layout bytes the overview's tools touch. Only reachable bytes inside
// the layout are ever touched: rows 1 to 15 whole, and of row 16 column 0,
// layout index 4096. Areas are QRects in bytes: x the column, y the row.
namespace ToolGeometry {

using Layout = EditorState::Layout;
using OverviewGeometry::Byte;

// A reachable byte inside the layout.
bool Writable(Byte byte);

// The smallest area that holds both bytes.
QRect Area(Byte a, Byte b);

// The bytes on the line from one byte to another, both included, in the
// order a pointer passes them, so that a fast drag leaves no gaps.
std::vector<int> LineBytes(Byte from, Byte to);

// The bytes of an area, row by row.
std::vector<int> AreaBytes(const QRect &area);

// The byte at start and every byte 4-connected to it that holds the same
// tile, in layout order.
std::vector<int> FillRegion(const Layout &layout, Byte start);

// Tiles copied from an area, row by row; NoTile where the area held no byte
// of the layout (row 16 past column 0), which a placement leaves alone.
struct Stamp
{
    static constexpr int NoTile = -1;

    int rows = 0;
    int columns = 0;
    std::vector<int> tiles;

    bool isEmpty() const { return tiles.empty(); }
    friend bool operator==(const Stamp &, const Stamp &) = default;
};

Stamp CopyStamp(const Layout &layout, const QRect &area);

// The byte at the stamp's top left when the pointer is on byte: the pointer
// holds the stamp by its middle.
Byte StampOrigin(const Stamp &stamp, Byte byte);

// What the stamp writes with its top left at origin, which may lie outside
// the reachable bytes: layout index and tile, in layout order, clipped at
// the edge of the reachable bytes.
std::vector<std::pair<int, quint8>> StampBytes(const Stamp &stamp, Byte origin);

} // namespace ToolGeometry
