#include "tileset/tilenames.h"

#include <QStringBuilder>

std::optional<QString> DeriveTileFolder(const QString &descriptionFileName)
{
    const qsizetype separator = descriptionFileName.lastIndexOf(u'/');
    if (separator < 0)
        return std::nullopt;
    return descriptionFileName.left(separator + 1);
}

// Each of these is built at one allocation: every cell's tooltip at every
// step of the view goes through them.

QString TileHex(quint8 tile)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    if (tile < 16)
        return QString(QChar(Digits[tile]));
    const QChar digits[2] = {QChar(Digits[tile >> 4]), QChar(Digits[tile & 15])};
    return QString(digits, 2);
}

QString TileDescription(const QString &prefix, quint8 tile)
{
    const QString hex = TileHex(tile);
    return QLatin1String("Tile ") % hex % QLatin1String(" (") % prefix % hex % QLatin1String(".gif)");
}

QString TilePictureName(const QString &folder, const QString &prefix, quint8 tile)
{
    return folder % prefix % TileHex(tile) % QLatin1String(".gif");
}
