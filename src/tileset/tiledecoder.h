#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The most a tile picture may declare on either side, for its logical screen
// and for its frame alike.
constexpr int MaxTileSide = 2048;

// Turns the bytes of a tile picture file into the picture its first frame
// shows: RGB32 when the file declares no transparency, else premultiplied
// ARGB32, both ready to paint. A null image on failure; then error says why,
// in words that follow "Could not read <file>: ".
//
// Only a GIF87a or GIF89a file whose screen and first frame are each 1 to
// MaxTileSide pixels on each side is decoded, and only until that frame is
// full: what follows is never looked at. Image data that ends before the
// frame is full makes the file unreadable.
QImage DecodeTileGif(const QByteArray &bytes, QString *error = nullptr);
