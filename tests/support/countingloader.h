#pragma once

#include "tileset/tileloader.h"

#include <QSet>
#include <QStringList>

// Wraps the real GIF loader: records every file it is asked to read, as it is
// read, by path or in an open folder alike, and makes the names in failing
// fail as if unreadable.
class CountingLoader : public TileLoader
{
public:
    TileFile read(const QString &fileName, quint8 tile) override;
    TileFile read(const Folder &folder, const QString &name, const QString &fileName, quint8 tile) override;

    int count() const { return int(names.size()); }
    void reset() { names.clear(); }

    QStringList names;
    QSet<QString> failing;

private:
    // Notes the read; false when the file is to fail.
    bool record(const QString &fileName);
    static TileFile madeToFail(const QString &fileName, quint8 tile);

    GifTileLoader m_real;
};
