#include "app/childwindowplacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

ChildWindowPlacement::ChildWindowPlacement(QMdiArea &area, QMdiSubWindow &palette, QMdiSubWindow &level)
    : m_area(area)
    , m_palette(palette)
    , m_level(level)
{
}

void ChildWindowPlacement::placeEditingWindows() const
{
    m_palette.move(4, 4);
    m_level.move(m_palette.frameGeometry().width() + 8, 4);
}

void ChildWindowPlacement::placeOverview(QMdiSubWindow &overview) const
{
    overview.adjustSize();
    const int top = 4 + std::max(m_level.frameGeometry().height(), m_palette.frameGeometry().height()) + 4;
    overview.setGeometry(4, top, std::min(overview.width(), m_area.viewport()->width() - 8), overview.height());
}

void ChildWindowPlacement::placeTiles(QMdiSubWindow &tiles) const
{
    tiles.move(m_palette.frameGeometry().width() + 8 + m_level.frameGeometry().width() + 4, 4);
}
