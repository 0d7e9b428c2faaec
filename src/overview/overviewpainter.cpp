#include "overview/overviewpainter.h"

#include "overview/tilethumbnails.h"
#include "tileset/tilenames.h"
#include "tileset/tileplaceholder.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor Outside(48, 48, 48);
const QColor Pending(112, 112, 112);
const QColor PendingText(224, 224, 224);
const QColor UnreadableFill(48, 16, 16);
const QColor Changed(255, 0, 255);
const QColor ViewFrame(255, 255, 0);
const QColor Edge(0, 0, 0);
const QColor SelectionColour(255, 255, 255);
// The widest mark around a rectangle: two rings of the cursor's colour and
// one of black.
constexpr int MarkReach = 3;
// Below this a tile's number cannot be read, nor the placeholder's cross.
constexpr int SmallestLabelledSide = 16;

} // namespace

void PaintOutline(QPainter &painter, const QRect &rect, int width, const QColor &colour)
{
    // QRect's bottom() and right() are the last pixels inside, hence the + 1. For x 0, width 8 and
    // an outline of 2, the right strip starts at 7 + 1 - 2 = 6.
    painter.fillRect(rect.x(), rect.y(), rect.width(), width, colour);
    painter.fillRect(rect.x(), rect.bottom() + 1 - width, rect.width(), width, colour);
    painter.fillRect(rect.x(), rect.y(), width, rect.height(), colour);
    painter.fillRect(rect.right() + 1 - width, rect.y(), width, rect.height(), colour);
}

void PaintChangedMark(QPainter &painter, const QRect &byte, int side)
{
    // A right triangle whose legs run along the top and left edges: 2, 3, 5
    // and 9 pixels at 4, 8, 16 and 32 pixels a tile, over a fifth of the
    // picture or less.
    const int legs = side / 4 + 1;
    const bool edged = side >= 8;
    for (int row = 0; row < legs + (edged ? 1 : 0); ++row) {
        const int magenta = std::max(0, legs - row);
        painter.fillRect(byte.x(), byte.y() + row, magenta, 1, Changed);
        if (edged)
            painter.fillRect(byte.x() + magenta, byte.y() + row, 1, 1, Edge);
    }
}

namespace {

// A ring of width pixels of colour around rect and a black one around that;
// on a side where they would leave bounds, the colour runs along the
// bounds' edge and the black just inside it.
void paintRings(QPainter &painter, const QRect &rect, int width, const QColor &colour, const QRect &bounds)
{
    const QRect coloured = rect.adjusted(-width, -width, width, width) & bounds;
    const QRect edged =
        rect.adjusted(-width - 1, -width - 1, width + 1, width + 1) & bounds.adjusted(width, width, -width, -width);
    PaintOutline(painter, edged, 1, Edge);
    PaintOutline(painter, coloured, width, colour);
}

} // namespace

void PaintCursorMark(QPainter &painter, const QRect &byte, int side, const QRect &bounds)
{
    paintRings(painter, byte, side >= 16 ? 2 : 1, CursorColour, bounds);
}

void PaintSelectionMark(QPainter &painter, const QRect &area, int side)
{
    // The 1-pixel white outline along the area's edge that the rectangle and
    // the stamp have too; from 16 pixels on, a black line inside it.
    PaintOutline(painter, area, 1, SelectionColour);
    if (side >= 16)
        PaintOutline(painter, area.adjusted(1, 1, -1, -1), 1, Edge);
}

QRect MarkBounds(const QRect &rect)
{
    return rect.adjusted(-MarkReach, -MarkReach, MarkReach, MarkReach);
}

void PaintThumbnail(QPainter &painter, const QRect &target, const TileThumbnails &thumbnails, quint8 tile, int side)
{
    const bool labelled = side >= SmallestLabelledSide;
    switch (thumbnails.thumbnail(tile).status) {
    case TileThumbnails::Status::Ready:
        // The image is placed at the corner without scaling, so side has to match the target's
        // size.
        painter.drawImage(target.topLeft(), thumbnails.image(tile, side));
        return;
    case TileThumbnails::Status::Unreadable:
        if (labelled)
            PaintUnreadableTile(painter, target, tile);
        else
            painter.fillRect(target, UnreadableFill);
        return;
    case TileThumbnails::Status::NotRead:
    case TileThumbnails::Status::Decoding:
        painter.fillRect(target, Pending);
        if (labelled) {
            painter.setPen(PendingText);
            painter.drawText(target, Qt::AlignCenter, TileHex(tile));
        }
        return;
    }
}

namespace {

// Calls paint(byte, its rectangle) for every byte that area touches.
template <typename Paint>
void forEachByte(const QRect &area, int side, Paint paint)
{
    using namespace OverviewGeometry;
    const QRect shown = area & QRect(QPoint(0, 0), SizeAt(side));
    if (shown.isEmpty())
        return;
    const Byte first = *ByteAt(shown.topLeft(), side);
    const Byte last = *ByteAt(shown.bottomRight(), side);
    for (int row = first.row; row <= last.row; ++row) {
        for (int column = first.column; column <= last.column; ++column)
            paint(Byte{row, column}, ByteRect(Byte{row, column}, side));
    }
}

void paintBytes(QPainter &painter, const QRect &area, const OverviewScene &scene)
{
    using namespace OverviewGeometry;
    forEachByte(area, scene.side, [&](Byte byte, const QRect &rect) {
        if (InsideLayout(byte))
            PaintThumbnail(painter, rect, scene.thumbnails, scene.layout[LayoutIndex(byte)], scene.side);
        else
            painter.fillRect(rect, Outside);
    });
}

// Painted over the view's frame, so that a changed byte along its edges
// still shows its mark.
void paintChangedMarks(QPainter &painter, const QRect &area, const OverviewScene &scene)
{
    using namespace OverviewGeometry;
    forEachByte(area, scene.side, [&](Byte byte, const QRect &rect) {
        if (InsideLayout(byte) && scene.layout[LayoutIndex(byte)] != scene.saved[LayoutIndex(byte)])
            PaintChangedMark(painter, rect, scene.side);
    });
}

} // namespace

void PaintOverview(QPainter &painter, const QRect &area, const OverviewScene &scene)
{
    PaintOverview(painter, QRegion(area), scene);
}

void PaintOverview(QPainter &painter, const QRegion &area, const OverviewScene &scene)
{
    using namespace OverviewGeometry;
    if ((area & QRect(QPoint(0, 0), SizeAt(scene.side))).isEmpty())
        return;
    for (const QRect &rect : area)
        paintBytes(painter, rect, scene);
    // One pixel at 4 pixels a tile, where two would hide half of the bytes
    // along the frame; from 16 on, a black line inside sets it off from
    // yellow pictures.
    const QRect frame = ViewRect(scene.view, scene.side);
    const int width = scene.side < 8 ? 1 : 2;
    PaintOutline(painter, frame, width, ViewFrame);
    if (scene.side >= 16)
        PaintOutline(painter, frame.adjusted(width, width, -width, -width), 1, Edge);
    for (const QRect &rect : area)
        paintChangedMarks(painter, rect, scene);
}

