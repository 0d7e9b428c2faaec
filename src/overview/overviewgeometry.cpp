/*
 * Converts between pixels, layout bytes and view positions, keeping no state. Pixel row 0 and view
 * position 0 both stand for layout row 1, hence the FirstRow offsets.
 */
#include "overview/overviewgeometry.h"

#include <algorithm>

namespace OverviewGeometry {

QRect ByteRect(Byte byte, int side)
{
    return {byte.column * side, (byte.row - FirstRow) * side, side, side};
}

std::optional<Byte> ByteAt(QPoint pixel, int side)
{
    // Tested before dividing, since -1 / 8 is 0 and would pass for the first column.
    if (!QRect(QPoint(0, 0), SizeAt(side)).contains(pixel))
        return std::nullopt;
    return Byte{pixel.y() / side + FirstRow, pixel.x() / side};
}

Byte NearestByte(QPoint pixel, int side)
{
    const QSize size = SizeAt(side);
    // Clamped into the picture, the pixel always has a byte, so the optional can be dereferenced.
    return *ByteAt({std::clamp(pixel.x(), 0, size.width() - 1), std::clamp(pixel.y(), 0, size.height() - 1)}, side);
}

QRect AreaRect(const QRect &bytes, int side)
{
    return {bytes.x() * side, (bytes.y() - FirstRow) * side, bytes.width() * side, bytes.height() * side};
}

ViewPosition ViewFor(Byte byte)
{
    // Row 5, column 10 gives v 3, h 9: layout rows 4 to 6, columns 9 to 12.
    return {std::clamp(byte.column - 1, 0, ViewGeometry::MaxHorizontal),
            std::clamp(byte.row - 2, 0, ViewGeometry::MaxVertical)};
}

QRect ViewRect(ViewPosition position, int side)
{
    return {position.h * side, position.v * side, ViewGeometry::Columns * side, ViewGeometry::Rows * side};
}

ViewPosition ViewShowing(ViewPosition position, Byte byte)
{
    // With 4 columns, column 10 is visible for h from 7 to 10; coming from h 0 the nearest is 7.
    const int h = std::clamp(position.h, byte.column - ViewGeometry::Columns + 1, byte.column);
    const int v = std::clamp(position.v, byte.row - FirstRow - ViewGeometry::Rows + 1, byte.row - FirstRow);
    return {std::clamp(h, 0, ViewGeometry::MaxHorizontal), std::clamp(v, 0, ViewGeometry::MaxVertical)};
}

} // namespace OverviewGeometry
