#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The folder of a tileset description: its full name up to and including the
// last "/". A name without any separator has no folder.
std::optional<QString> DeriveTileFolder(const QString &descriptionFileName);

// Upper-case hexadecimal without leading zeros: 0 -> "0", 10 -> "A", 255 -> "FF".
QString TileHex(quint8 tile);

// folder + prefix + hex + ".gif"; the folder is empty or ends with "/".
QString TilePictureName(const QString &folder, const QString &prefix, quint8 tile);

// "Tile 2A (t2A.gif)": the number and the picture's name, for tooltips.
QString TileDescription(const QString &prefix, quint8 tile);
