#include "support/countingloader.h"

TileFile CountingLoader::read(const QString &fileName, quint8 tile)
{
    names.append(fileName);
    if (failing.contains(fileName))
        return {tile, fileName, {}, QStringLiteral("made to fail by the test")};
    return m_real.read(fileName, tile);
}
