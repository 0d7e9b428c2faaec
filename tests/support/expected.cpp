#include "support/expected.h"

namespace Expected {

QString pictureName(const QString &prefix, quint8 tile)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QString hex;
    if (tile >= 16)
        hex += QLatin1Char(Digits[tile / 16]);
    hex += QLatin1Char(Digits[tile % 16]);
    return prefix + hex + QStringLiteral(".gif");
}

int layoutIndex(int cell, int h, int v)
{
    // Rows of four cells, numbered row by row; the top view row shows layout
    // row v + 1, never row 0, and layout rows are 256 bytes long.
    static constexpr int Row[12] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    static constexpr int Column[12] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    return (v + 1 + Row[cell]) * 256 + h + Column[cell];
}

} // namespace Expected
