/*
 * Both read overloads go through record, which notes the name before it decides, so a read made to
 * fail counts too. The real loader is not called for that one.
 */
#include "support/countingloader.h"

bool CountingLoader::record(const QString &fileName)
{
    names.append(fileName);
    return !failing.contains(fileName);
}

TileFile CountingLoader::madeToFail(const QString &fileName, quint8 tile)
{
    return {tile, fileName, {}, QStringLiteral("made to fail by the test")};
}

TileFile CountingLoader::read(const QString &fileName, quint8 tile)
{
    return record(fileName) ? m_real.read(fileName, tile) : madeToFail(fileName, tile);
}

TileFile CountingLoader::read(const Folder &folder, const QString &name, const QString &fileName, quint8 tile)
{
    return record(fileName) ? m_real.read(folder, name, fileName, tile) : madeToFail(fileName, tile);
}
