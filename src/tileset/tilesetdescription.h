#pragma once

#include <QString>

#include <optional>

// The first item of a tileset description, or nothing when the file cannot
// be opened, is not a regular file, ends before any item begins, or its item
// holds a control character other than the tab (then error says why, naming
// the file).
//
// Leading blanks are skipped. An item that starts with a double quote runs to
// the next double quote (commas inside belong to it); any other item runs to
// the first comma or the end of the line, without its trailing blanks. An
// empty first line or a leading comma gives an empty item.
std::optional<QString> ReadTilesetDescription(const QString &fileName, QString *error = nullptr);

// The parsing half of ReadTilesetDescription, on the file's text: nothing
// when the text ends before any item begins (empty, or blanks alone).
std::optional<QString> FirstItem(const QString &text);

// The picture-name prefix an item stands for: none for exactly "null".
QString TilePrefixFromItem(const QString &item);
