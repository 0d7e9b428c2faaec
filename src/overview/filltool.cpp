/*
 * Turns a press inside the overview into one edit of the region around the pressed byte.
 */
#include "overview/filltool.h"

#include "editor/layoutedit.h"

void FillTool::press(const OverviewPointer &at)
{
    if (!at.inside)
        return;
    m_host.apply(QStringLiteral("Fill"), ChangedBytes(m_host.layout(), ToolGeometry::FillRegion(m_host.layout(), at.byte),
                                                      m_host.currentTile()));
}
