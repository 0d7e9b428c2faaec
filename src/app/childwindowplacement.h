#pragma once

#include <QPoint>
#include <QSize>

class QAbstractScrollArea;
class QMdiArea;
class QMdiSubWindow;

// Where the child windows go in the main window's area: the palette at its
// top left, the level window 4 pixels to the palette's right, the tile
// chooser to the right of the level window at its usual place, and the
// overview below both, as wide as the area allows.
class ChildWindowPlacement
{
public:
    ChildWindowPlacement(QMdiArea &area, QMdiSubWindow &palette, QMdiSubWindow &level);

    void placeEditingWindows() const;
    // Where the overview and the chooser first appear; the user may move them.
    void placeOverview(QMdiSubWindow &overview) const;
    void placeTiles(QMdiSubWindow &tiles) const;
    // The overview's window, its content now of size content inside area,
    // which fills the window's widget below a strip,
    // grown or shrunk to show all of it as far as the main window's area
    // allows, and moved so that the content's pixel contentPixel stays at
    // the screen's point global where it can.
    void fitOverview(QMdiSubWindow &overview, const QAbstractScrollArea &area, QSize content, QPoint global,
                     QPoint contentPixel) const;

private:
    QMdiArea &m_area;
    QMdiSubWindow &m_palette;
    QMdiSubWindow &m_level;
};
