/*
 * Keeps a drag as two opposite corners, where a set m_anchor also means that a drag is under way.
 * Nothing is written before release, so leave can drop the drag by clearing the anchor.
 */
#include "overview/rectangletool.h"

#include "editor/layoutedit.h"
#include "overview/overviewpainter.h"

#include <QPainter>

void RectangleTool::press(const OverviewPointer &at)
{
    m_anchor = at.byte;
    m_corner = at.byte;
    m_host.updateArea(*spanned());
}

void RectangleTool::move(const OverviewPointer &at, bool)
{
    if (m_anchor && m_corner != at.byte)
        spanTo(at.byte);
}

// Needs a set anchor. The old area is repainted too, or a shrinking rectangle would leave its
// outline behind.
void RectangleTool::spanTo(OverviewGeometry::Byte byte)
{
    const QRect before = *spanned();
    m_corner = byte;
    m_host.updateArea(before);
    m_host.updateArea(*spanned());
}

void RectangleTool::release(const OverviewPointer &at)
{
    if (!m_anchor)
        return;
    spanTo(at.byte);
    const QRect area = *spanned();
    // Cleared after area is taken, as spanned() needs it, and before the repaint, so that
    // paintOver draws no outline.
    m_anchor.reset();
    m_host.updateArea(area);
    m_host.apply(QStringLiteral("Rectangle"),
                 ChangedBytes(m_host.layout(), ToolGeometry::AreaBytes(area), m_host.currentTile()));
}

void RectangleTool::leave()
{
    if (const std::optional<QRect> area = spanned()) {
        m_anchor.reset();
        m_host.updateArea(*area);
    }
}

std::optional<QRect> RectangleTool::spanned() const
{
    if (!m_anchor)
        return std::nullopt;
    return ToolGeometry::Area(*m_anchor, m_corner);
}

void RectangleTool::paintOver(QPainter &painter, int side) const
{
    if (const std::optional<QRect> area = spanned())
        PaintOutline(painter, OverviewGeometry::AreaRect(*area, side), 1, Qt::white);
}
