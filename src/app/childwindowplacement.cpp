#include "app/childwindowplacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <utility>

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

namespace {

// Where a window of length pixels starting at wanted goes along one side of
// the work area from start to end: moved in where it would start before
// start, cut short where it would end past end (down to shortest, which is
// then moved in), so that what it shows stays where it was wherever it can.
std::pair<int, int> Fit(int wanted, int length, int start, int end, int shortest)
{
    const int at = std::max(wanted, start);
    const int fitted = std::min(length, end - at);
    const int cut = std::min(length, shortest);
    if (fitted >= cut)
        return {at, fitted};
    return {std::max(start, end - cut), cut};
}

} // namespace

void ChildWindowPlacement::fitOverview(QMdiSubWindow &overview, const QAbstractScrollArea &area, QSize content,
                                       QPoint global, QPoint contentPixel) const
{
    const QRect work = m_area.viewport()->rect();
    // The window around the area's viewport: its frame and caption, the
    // strip above the area, the area's frame. The area itself may already
    // have shrunk to its new largest size.
    const int frame = 2 * area.frameWidth();
    const QSize around = overview.size() - overview.widget()->size() + QSize(frame, frame + area.y());
    const int bar = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &area);
    const QSize shortest = overview.minimumSizeHint();
    const QPoint viewportAt = area.viewport()->mapTo(&overview, QPoint(0, 0));
    const QPoint wanted = m_area.viewport()->mapFromGlobal(global) - viewportAt - contentPixel;

    // A scroll bar along one side takes room from the other.
    QSize size = content + around;
    if (size.width() > work.width())
        size.rheight() += bar;
    const auto [top, height] = Fit(wanted.y(), size.height(), work.top(), work.bottom() + 1, shortest.height());
    if (height < size.height())
        size.rwidth() += bar;
    const auto [left, width] = Fit(wanted.x(), size.width(), work.left(), work.right() + 1, shortest.width());
    overview.setGeometry(left, top, width, height);
}
