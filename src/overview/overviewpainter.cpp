/*
 * Paints the overview from the scene it is handed, keeping no state of its own. Each rectangle of
 * the area is turned into a range of bytes; a byte gets its thumbnail and, if it differs from the
 * saved layout, an outline, and the view's frame goes on top. Whole squares and the whole frame
 * are drawn even when the area only touches them, so the painter's clip sets the exact limit.
 */
#include "overview/overviewpainter.h"

#include "overview/tilethumbnails.h"
#include "tileset/tilenames.h"
#include "tileset/tileplaceholder.h"

#include <QPainter>

namespace {

const QColor Outside(48, 48, 48);
const QColor Pending(112, 112, 112);
const QColor PendingText(224, 224, 224);
const QColor UnreadableFill(48, 16, 16);
const QColor Changed(255, 0, 255);
const QColor ViewFrame(255, 255, 0);
constexpr int ViewFrameWidth = 2;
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

void paintBytes(QPainter &painter, const QRect &area, const OverviewScene &scene)
{
    using namespace OverviewGeometry;
    const int side = scene.side;
    // Cutting the area to the picture guarantees that both corners below lie on a byte. At side 8,
    // pixels (10, 10) to (20, 20) give rows 2 to 3 and columns 1 to 2.
    const QRect shown = area & QRect(QPoint(0, 0), SizeAt(side));
    if (shown.isEmpty())
        return;
    const Byte first = *ByteAt(shown.topLeft(), side);
    const Byte last = *ByteAt(shown.bottomRight(), side);
    for (int row = first.row; row <= last.row; ++row) {
        for (int column = first.column; column <= last.column; ++column) {
            const Byte byte{row, column};
            const QRect rect = ByteRect(byte, side);
            // Must precede the lookups below: most of row 16 has indexes past the end of the
            // layout arrays.
            if (!InsideLayout(byte)) {
                painter.fillRect(rect, Outside);
                continue;
            }
            const int index = LayoutIndex(byte);
            PaintThumbnail(painter, rect, scene.thumbnails, scene.layout[index], side);
            // Drawn over the thumbnail, which would otherwise hide it, and inside the square, so
            // the next byte's picture does not cover it.
            if (scene.layout[index] != scene.saved[index])
                PaintOutline(painter, rect, 1, Changed);
        }
    }
}

} // namespace

void PaintOverview(QPainter &painter, const QRect &area, const OverviewScene &scene)
{
    PaintOverview(painter, QRegion(area), scene);
}

void PaintOverview(QPainter &painter, const QRegion &area, const OverviewScene &scene)
{
    using namespace OverviewGeometry;
    // An area wholly outside the picture skips the frame too.
    if ((area & QRect(QPoint(0, 0), SizeAt(scene.side))).isEmpty())
        return;
    for (const QRect &rect : area)
        paintBytes(painter, rect, scene);
    // Waits for all the rectangles, because the bytes of a later one would paint over parts of the
    // frame.
    PaintOutline(painter, ViewRect(scene.view, scene.side), ViewFrameWidth, ViewFrame);
}

