/*
 * Draws the icon as four coloured tiles, two by two, on a dark ground. All measures come from the
 * wanted size by whole-number division, so the gap and the tiles' edges are 0 below 32 pixels,
 * while the frame keeps at least one.
 */
#include "appicon.h"

#include <QPainter>

namespace {

// A tile with a light upper-left and a dark lower-right edge; the edges
// vanish at the smallest sizes, where they would only blur the colours.
void paintTile(QPainter &painter, const QRect &tile, const QColor &colour, int edge)
{
    painter.fillRect(tile, colour);
    if (edge == 0)
        return;
    const QColor light = colour.lighter(140);
    const QColor dark = colour.darker(150);
    painter.fillRect(tile.left(), tile.top(), tile.width(), edge, light);
    painter.fillRect(tile.left(), tile.top(), edge, tile.height(), light);
    painter.fillRect(tile.left(), tile.bottom() - edge + 1, tile.width(), edge, dark);
    // Starts below the light top edge, so the upper right corner stays light.
    painter.fillRect(tile.right() - edge + 1, tile.top() + edge, edge, tile.height() - edge, dark);
}

} // namespace

QImage AppIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(QColor(32, 32, 32));

    const int frame = qMax(1, size / 16);
    const int gap = size / 32;
    const int edge = size / 32;
    const int first = (size - 2 * frame - gap) / 2;
    // The second tile takes the odd pixel. At size 48 the frame is 3 and the gap 1, which gives 20
    // and 21: 3 + 20 + 1 + 21 + 3 = 48.
    const int second = size - 2 * frame - gap - first;
    const int start = frame;
    const int middle = frame + first + gap;

    QPainter painter(&icon);
    paintTile(painter, QRect(start, start, first, first), QColor(58, 154, 58), edge);
    paintTile(painter, QRect(middle, start, second, first), QColor(200, 160, 64), edge);
    paintTile(painter, QRect(start, middle, first, second), QColor(64, 96, 192), edge);
    paintTile(painter, QRect(middle, middle, second, second), QColor(160, 48, 48), edge);
    return icon;
}
