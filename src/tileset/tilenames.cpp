#include "tileset/tilenames.h"

std::optional<QString> DeriveTileFolder(const QString &descriptionFileName)
{
    const qsizetype separator = descriptionFileName.lastIndexOf(u'/');
    if (separator < 0)
        return std::nullopt;
    return descriptionFileName.left(separator + 1);
}

QString TileHex(quint8 tile)
{
    return QString::number(tile, 16).toUpper();
}

QString TilePictureName(const QString &folder, const QString &prefix, quint8 tile)
{
    return folder + prefix + TileHex(tile) + QStringLiteral(".gif");
}
