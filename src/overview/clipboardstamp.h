#pragma once

#include <QString>

#include <optional>

class QMimeData;

// The most text a stamp is read from: the largest stamp, 16 rows of 128
// tiles of two digits each, takes about 6 KB; the rest is room for spaces,
// tabs and line ends.
constexpr qsizetype MaxStampTextLength = 64 * 1024;

// The clipboard's text, for a stamp: nothing where there is none, or where
// it is longer than MaxStampTextLength, and then reason says how long it is.
// Of a longer text only its length is taken, never a copy of it.
std::optional<QString> StampTextOf(const QMimeData *data, QString *reason);
