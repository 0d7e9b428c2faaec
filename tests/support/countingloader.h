#pragma once

#include "tileset/tileloader.h"

#include <QSet>
#include <QStringList>

// Wraps the real GIF loader: records every file it is asked for and makes
// the names in failing fail as if unreadable.
class CountingLoader : public TileLoader
{
public:
    TilePicture load(const QString &fileName, quint8 tile) override;

    int count() const { return int(names.size()); }
    void reset() { names.clear(); }

    QStringList names;
    QSet<QString> failing;

private:
    GifTileLoader m_real;
};
