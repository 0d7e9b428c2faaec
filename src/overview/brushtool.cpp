#include "overview/brushtool.h"

#include "editor/layoutedit.h"

void BrushTool::press(const OverviewPointer &at)
{
    // A stroke whose release never came (the window hid under it) is still
    // recorded, so that undo takes back every byte painted.
    leave();
    m_stroke = true;
    if (at.inside)
        paintTo(at.byte);
}

void BrushTool::move(const OverviewPointer &at, bool)
{
    if (!m_stroke)
        return;
    if (!at.inside) {
        // Off the overview nothing is painted, nor on the way back in.
        m_last.reset();
        return;
    }
    if (m_last != at.byte)
        paintTo(at.byte);
}

void BrushTool::paintTo(OverviewGeometry::Byte byte)
{
    const std::vector<Placement> changes =
        ChangedBytes(m_host.layout(), ToolGeometry::LineBytes(m_last.value_or(byte), byte), m_host.currentTile());
    m_last = byte;
    if (changes.empty())
        return;
    m_host.write(changes);
    m_changes.insert(m_changes.end(), changes.begin(), changes.end());
}

void BrushTool::release(const OverviewPointer &)
{
    leave();
}

void BrushTool::leave()
{
    if (!m_stroke)
        return;
    m_stroke = false;
    m_last.reset();
    m_host.record(QStringLiteral("Brush"), std::move(m_changes));
    m_changes.clear();
}
