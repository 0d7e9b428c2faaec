/*
 * Paints a cross and the tile's hexadecimal number over a dark square, and words the matching
 * note.
 */
#include "tileset/tileplaceholder.h"

#include "tileset/tilenames.h"

#include <QDir>
#include <QPainter>

void PaintUnreadableTile(QPainter &painter, const QRect &area, quint8 tile)
{
    painter.fillRect(area, QColor(48, 16, 16));
    painter.setPen(QPen(QColor(200, 60, 60), 2));
    painter.drawLine(area.topLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomLeft());
    QFont font = painter.font();
    font.setBold(true);
    // A quarter of the height, 32 for a 128-pixel cell, but at least 8.
    font.setPixelSize(qMax(8, area.height() / 4));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter, TileHex(tile));
}

QString UnreadableTileNote(const QString &fileName, const QString &problem)
{
    // Both arguments go in at once, so a %2 inside the file name stays as it is.
    return QStringLiteral("Could not read %1: %2.").arg(QDir::toNativeSeparators(fileName), problem);
}
