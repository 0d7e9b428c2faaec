#pragma once

#include "editor/editorstate.h"
#include "overview/overviewgeometry.h"

#include <QColor>
#include <QRect>
#include <QRegion>

#include <array>

class QPainter;
class TileThumbnails;

// What the overview shows: each reachable byte of the layout as its tile's
// picture, the bytes that differ from the layout as last opened or saved
// outlined, and the 4 by 3 bytes that the level view shows framed.
struct OverviewScene
{
    const std::array<quint8, EditorState::LayoutSize> &layout;
    const std::array<quint8, EditorState::LayoutSize> &saved;
    const TileThumbnails &thumbnails;
    OverviewGeometry::ViewPosition view;
    // Pixels to a tile, one of the thumbnails' sides.
    int side = OverviewGeometry::TileSide;
};

// Paints the part of the overview inside area, in the overview's pixels.
void PaintOverview(QPainter &painter, const QRect &area, const OverviewScene &scene);
// The same for each rectangle of area, the frame once.
void PaintOverview(QPainter &painter, const QRegion &area, const OverviewScene &scene);

// A frame of width pixels just inside rect.
void PaintOutline(QPainter &painter, const QRect &rect, int width, const QColor &colour);

// The marks over the bytes, each readable at every zoom while it leaves most
// of the pictures under it in sight. A changed byte: a magenta corner at its
// top left, edged in black from 8 pixels a tile on.
void PaintChangedMark(QPainter &painter, const QRect &byte, int side);
// The keyboard cursor's colour, in the overview and in the tile chooser.
inline const QColor CursorColour(0, 255, 255);

// The keyboard cursor: a cyan ring around the byte, 2 pixels wide from 16
// pixels a tile on, and a black ring around that. Where a ring would fall
// outside bounds, the overview's picture, it keeps just inside it there.
void PaintCursorMark(QPainter &painter, const QRect &byte, int side, const QRect &bounds);
// The selection: a white outline along the edge of its bytes, a black line
// inside it from 16 pixels a tile on.
void PaintSelectionMark(QPainter &painter, const QRect &area, int side);
// What a mark around rect covers, for repainting.
QRect MarkBounds(const QRect &rect);

// Paints tile's picture at side into target: the picture once it has
// arrived, the placeholder when it could not be read, and until then a
// plain square with the tile's number where there is room for it.
void PaintThumbnail(QPainter &painter, const QRect &target, const TileThumbnails &thumbnails, quint8 tile, int side);

