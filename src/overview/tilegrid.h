#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <optional>

// The tile chooser's 16 by 16 grid of all tile numbers, row by row, each
// picture framed by a line of the background.
namespace TileGrid {

constexpr int Columns = 16;
constexpr int TileSide = 28;
constexpr int Pitch = TileSide + 1;
constexpr QSize Size{Columns * Pitch + 1, Columns * Pitch + 1};

QRect TileRect(quint8 tile);
// The tile under a pixel, or nothing on a line between tiles or outside.
std::optional<quint8> TileAt(QPoint pixel);
// Where a cursor key takes the chooser's cursor: rows and columns further
// on, stopping at the grid's edges.
quint8 StepTile(quint8 from, int rows, int columns);

} // namespace TileGrid
