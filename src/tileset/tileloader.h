#pragma once

#include "tileset/tilepicture.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

class Folder;

// The bytes of one tile picture file as read, or why they could not be read.
// Decoding them needs nothing else, so it may happen on any thread.
struct TileFile
{
    quint8 tile = 0;
    QString fileName;
    QByteArray bytes;
    QString problem; // empty when the bytes were read
};

// The picture that file's bytes make, or the mark of a file that could not
// be read or decoded. Touches nothing but its argument.
TilePicture DecodeTileFile(TileFile file);

// Reads tile picture files. Every read reads the file: there is deliberately
// no cache by tile number. Reading happens on the user-interface thread.
class TileLoader
{
public:
    virtual ~TileLoader() = default;
    virtual TileFile read(const QString &fileName, quint8 tile) = 0;
    // The same read of a file in folder, the tileset folder opened once for
    // the reads of one update: name is the file's name there, fileName its
    // path as the messages give it. Where the folder did not open, the file
    // is read by its path.
    virtual TileFile read(const Folder &folder, const QString &name, const QString &fileName, quint8 tile) = 0;

    // Reads the file and decodes it here.
    TilePicture load(const QString &fileName, quint8 tile) { return DecodeTileFile(read(fileName, tile)); }
};

// Reads GIF files for DecodeTileGif. Only a regular file is read, opened so
// that nothing else (a FIFO, a device) can block the editor, in one read of
// at most MaxFileSize bytes.
class GifTileLoader : public TileLoader
{
public:
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    TileFile read(const QString &fileName, quint8 tile) override;
    TileFile read(const Folder &folder, const QString &name, const QString &fileName, quint8 tile) override;
};

// The whole of a tile picture file as GifTileLoader reads it, or nothing with
// the reason in error, in words that follow "Could not read <file>: ".
std::optional<QByteArray> ReadTileFile(const QString &fileName, QString *error);
