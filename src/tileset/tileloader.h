#pragma once

#include "tileset/tilepicture.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Turns a tile picture file into a picture. Every call reads the file: there
// is deliberately no cache by tile number.
class TileLoader
{
public:
    virtual ~TileLoader() = default;
    virtual TilePicture load(const QString &fileName, quint8 tile) = 0;
};

// Loads GIF files with DecodeTileGif. Only a regular file is read, opened so
// that nothing else (a FIFO, a device) can block the editor, in one read of
// at most MaxFileSize bytes.
class GifTileLoader : public TileLoader
{
public:
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    TilePicture load(const QString &fileName, quint8 tile) override;
};

// The whole of a tile picture file as GifTileLoader reads it, or nothing with
// the reason in error, in words that follow "Could not read <file>: ".
std::optional<QByteArray> ReadTileFile(const QString &fileName, QString *error);
