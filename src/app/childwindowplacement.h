#pragma once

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

private:
    QMdiArea &m_area;
    QMdiSubWindow &m_palette;
    QMdiSubWindow &m_level;
};
