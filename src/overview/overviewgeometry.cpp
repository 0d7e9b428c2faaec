#include "overview/overviewgeometry.h"

#include <algorithm>

namespace OverviewGeometry {

QRect ByteRect(Byte byte)
{
    return {byte.column * TileSide, (byte.row - FirstRow) * TileSide, TileSide, TileSide};
}

std::optional<Byte> ByteAt(QPoint pixel)
{
    if (!QRect(QPoint(0, 0), Size).contains(pixel))
        return std::nullopt;
    return Byte{pixel.y() / TileSide + FirstRow, pixel.x() / TileSide};
}

Byte NearestByte(QPoint pixel)
{
    return *ByteAt({std::clamp(pixel.x(), 0, Size.width() - 1), std::clamp(pixel.y(), 0, Size.height() - 1)});
}

ViewPosition ViewFor(Byte byte)
{
    return {std::clamp(byte.column - 1, 0, ViewGeometry::MaxHorizontal),
            std::clamp(byte.row - 2, 0, ViewGeometry::MaxVertical)};
}

QRect ViewRect(ViewPosition position)
{
    return {position.h * TileSide, position.v * TileSide, ViewGeometry::Columns * TileSide,
            ViewGeometry::Rows * TileSide};
}

} // namespace OverviewGeometry
