#pragma once

#include "tileset/tileloader.h"

#include <QSet>
#include <QStringList>

// Wraps the real GIF loader: records every file it is asked to read, as it is
// read, and makes the names in failing fail as if unreadable.
class CountingLoader : public TileLoader
{
public:
    TileFile read(const QString &fileName, quint8 tile) override;

    int count() const { return int(names.size()); }
    void reset() { names.clear(); }

    QStringList names;
    QSet<QString> failing;

private:
    GifTileLoader m_real;
};
