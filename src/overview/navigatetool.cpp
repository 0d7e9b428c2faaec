/*
 * Turns a drag into a single view request: m_drag holds the target from press to release and is
 * empty otherwise. Until the release only the host's drag frame moves.
 */
#include "overview/navigatetool.h"

using OverviewGeometry::ViewFor;

void NavigateTool::press(const OverviewPointer &at)
{
    m_drag = ViewFor(at.byte);
    m_host.setDragFrame(m_drag);
}

void NavigateTool::move(const OverviewPointer &at, bool)
{
    // Near the edges several bytes share one clamped view position, and moving between them
    // changes nothing.
    if (!m_drag || ViewFor(at.byte) == *m_drag)
        return;
    m_drag = ViewFor(at.byte);
    m_host.setDragFrame(m_drag);
}

void NavigateTool::release(const OverviewPointer &)
{
    if (!m_drag)
        return;
    const OverviewGeometry::ViewPosition target = *m_drag;
    m_drag.reset();
    // The frame goes back to the view until the view has moved.
    m_host.setDragFrame(std::nullopt);
    m_host.requestView(target);
}

void NavigateTool::leave()
{
    if (m_drag) {
        m_drag.reset();
        m_host.setDragFrame(std::nullopt);
    }
}
