/*
 * Turns a drag into the host's selection: a press anchors it, moves reselect from the anchor to
 * the pointer, and a release makes one last move before dropping the anchor.
 */
#include "overview/selecttool.h"

void SelectTool::press(const OverviewPointer &at)
{
    m_anchor = at.byte;
    m_host.setSelection(ToolGeometry::Area(at.byte, at.byte));
}

void SelectTool::move(const OverviewPointer &at, bool)
{
    if (m_anchor)
        m_host.setSelection(ToolGeometry::Area(*m_anchor, at.byte));
}

void SelectTool::release(const OverviewPointer &at)
{
    move(at, true);
    m_anchor.reset();
}
