#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The most a tile picture may declare on either side, for its logical screen
// and for its frame alike.
constexpr int MaxTileSide = 1024;

// The most a decoded picture keeps on either side: a cell's size. A larger
// side is scaled down to it once, as the cells paint (nearest neighbour).
constexpr int MaxKeptSide = 128;

// The most extension records and data blocks, counted together, that may
// come before the first frame. Real pictures hold a handful.
constexpr int MaxBlocksBeforeFrame = 4096;

// The most clear codes the first frame's image data may hold before the frame
// is full. giflib empties its whole code table at each one; encoders clear
// when the table is full, or at most every few hundred codes.
constexpr int MaxClearCodes = 8192;

// Turns the bytes of a tile picture file into the picture its first frame
// shows: RGB32 when the file declares no transparency, else premultiplied
// ARGB32, both ready to paint. A null image on failure; then error says why,
// in words that follow "Could not read <file>: ".
//
// Only a GIF87a or GIF89a file whose screen and first frame are each 1 to
// MaxTileSide pixels on each side, with at most MaxBlocksBeforeFrame
// extension records and blocks before that frame and at most MaxClearCodes
// clear codes in its image data, is decoded, and only until
// that frame is full: what follows is never looked at. Image data that ends
// before the frame is full makes the file unreadable. The picture is at most
// MaxKeptSide pixels on each side.
QImage DecodeTileGif(const QByteArray &bytes, QString *error = nullptr);

// Why a tile picture was not decoded when memory ran out, in the same words
// as the failures DecodeTileGif gives.
QString NoMemoryToDecode();

// The pixels of the screen a tile picture file declares, 0 when it declares
// none: what decoding it costs, roughly, before any byte of it is decoded.
qint64 DeclaredTilePixels(const QByteArray &bytes);
