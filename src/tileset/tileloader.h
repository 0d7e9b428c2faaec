#pragma once

#include "tileset/tilepicture.h"

#include <QSize>

// Turns a tile picture file into a picture. Every call reads the file: there
// is deliberately no cache by tile number.
class TileLoader
{
public:
    virtual ~TileLoader() = default;
    virtual TilePicture load(const QString &fileName, quint8 tile) = 0;
};

// Loads GIF files with Qt's own reader. A file that declares dimensions beyond
// maxSize is refused before anything is decoded, so a hostile header cannot
// make the editor allocate gigabytes.
class GifTileLoader : public TileLoader
{
public:
    static constexpr QSize DefaultMaxSize{2048, 2048};

    explicit GifTileLoader(QSize maxSize = DefaultMaxSize) : m_maxSize(maxSize) {}
    TilePicture load(const QString &fileName, quint8 tile) override;

private:
    QSize m_maxSize;
};
