/*
 * Maps tile numbers to squares in a grid and back, with a 1-pixel margin at the top and left.
 */
#include "overview/tilegrid.h"

#include <algorithm>

namespace TileGrid {

QRect TileRect(quint8 tile)
{
    return {1 + tile % Columns * Pitch, 1 + tile / Columns * Pitch, TileSide, TileSide};
}

std::optional<quint8> TileAt(QPoint pixel)
{
    if (pixel.x() < 1 || pixel.y() < 1)
        return std::nullopt;
    const int column = (pixel.x() - 1) / Pitch;
    const int row = (pixel.y() - 1) / Pitch;
    if (column >= Columns || row >= Columns)
        return std::nullopt;
    const auto tile = quint8(row * Columns + column);
    // The divisions count any gap after a tile as part of it; this test turns such pixels away.
    if (!TileRect(tile).contains(pixel))
        return std::nullopt;
    return tile;
}

quint8 StepTile(quint8 from, int rows, int columns)
{
    // Steps stop at the edges without wrapping: one up from tile 0 stays at 0.
    const int row = std::clamp(from / Columns + rows, 0, Columns - 1);
    const int column = std::clamp(from % Columns + columns, 0, Columns - 1);
    return quint8(row * Columns + column);
}

} // namespace TileGrid
