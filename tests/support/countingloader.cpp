#include "support/countingloader.h"

TilePicture CountingLoader::load(const QString &fileName, quint8 tile)
{
    names.append(fileName);
    if (failing.contains(fileName))
        return TilePicture::unreadable(tile, fileName, QStringLiteral("made to fail by the test"));
    return m_real.load(fileName, tile);
}
