/*
 * Holds a stamp and the origin it would be placed at, which follow updates from the pointer's
 * byte. Drawing and placing both read that origin, so the picture shown is where the tiles go.
 */
#include "overview/stamptool.h"

#include "editor/layoutedit.h"
#include "overview/overviewpainter.h"

#include <QPainter>

#include <algorithm>

using OverviewGeometry::Byte;

StampTool::StampTool(OverviewToolHost &host, const TileThumbnails &thumbnails, ToolGeometry::Stamp stamp, Byte at)
    : OverviewTool(host)
    , m_thumbnails(thumbnails)
    , m_stamp(std::move(stamp))
    , m_origin(ToolGeometry::StampOrigin(m_stamp, at))
{
    m_host.updateArea(covered());
}

void StampTool::press(const OverviewPointer &at)
{
    placeAt(at.byte);
}

void StampTool::placeAt(Byte byte)
{
    // Brings the origin up to date first, since a press may come without a move before it.
    follow(byte);
    m_host.apply(QStringLiteral("Paste"), ChangedBytes(m_host.layout(), ToolGeometry::StampBytes(m_stamp, m_origin)));
}

void StampTool::move(const OverviewPointer &at, bool)
{
    follow(at.byte);
}

void StampTool::follow(Byte byte)
{
    const Byte origin = ToolGeometry::StampOrigin(m_stamp, byte);
    if (origin == m_origin)
        return;
    // Covers the old place before the origin changes, then the new one, or a trail would stay
    // behind.
    m_host.updateArea(covered());
    m_origin = origin;
    m_host.updateArea(covered());
}

void StampTool::leave()
{
    m_host.updateArea(covered());
}

QRect StampTool::covered() const
{
    return {m_origin.column, m_origin.row, m_stamp.columns, m_stamp.rows};
}

bool StampTool::holds(quint8 tile) const
{
    return std::find(m_stamp.tiles.begin(), m_stamp.tiles.end(), int(tile)) != m_stamp.tiles.end();
}

void StampTool::paintOver(QPainter &painter, int side) const
{
    painter.save();
    painter.setOpacity(0.75);
    for (int row = 0; row < m_stamp.rows; ++row) {
        for (int column = 0; column < m_stamp.columns; ++column) {
            const Byte byte{m_origin.row + row, m_origin.column + column};
            const int tile = m_stamp.tiles[std::size_t(row * m_stamp.columns + column)];
            if (ToolGeometry::Writable(byte) && tile != ToolGeometry::Stamp::NoTile)
                PaintThumbnail(painter, OverviewGeometry::ByteRect(byte, side), m_thumbnails, quint8(tile), side);
        }
    }
    // Ends the 0.75 opacity, so that the outline is drawn in full.
    painter.restore();
    PaintOutline(painter, OverviewGeometry::AreaRect(covered(), side), 1, Qt::white);
}
