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

QString TileDescription(const QString &prefix, quint8 tile)
{
    return QStringLiteral("Tile %1 (%2)").arg(TileHex(tile), TilePictureName(QString(), prefix, tile));
}

QString TilePictureName(const QString &folder, const QString &prefix, quint8 tile)
{
    return folder + prefix + TileHex(tile) + QStringLiteral(".gif");
}
