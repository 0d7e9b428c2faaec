#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

class QPainter;

// The mark of a tile whose picture could not be read: a crossed-out square
// with the tile's number, at any size.
void PaintUnreadableTile(QPainter &painter, const QRect &area, quint8 tile);

// What the mark's tooltip says of the file: "Could not read <file>: <why>."
QString UnreadableTileNote(const QString &fileName, const QString &problem);
