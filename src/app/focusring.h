#pragma once

#include <QList>
#include <QObject>

class QMdiArea;
class QWidget;
class frmLevel;
class frmList;

// The main window's keyboard ring. Tab and Shift+Tab: the enabled toolbar
// buttons, the palette's focus sink, the level window's focus sink, "Save",
// "Change Tileset", the overview and the tile chooser while they are shown,
// and round again, across the child windows. Ctrl+Tab and
// Ctrl+Shift+Tab, from any control of the window, activate the next or the
// previous child window.
class FocusRing : public QObject
{
public:
    FocusRing(QWidget &window, QMdiArea &area, QList<QWidget *> toolbar);

    // The editing windows join the ring once they exist.
    void addEditingWindows(frmList &palette, frmLevel &level);
    // The overview's and the chooser's controls that take the focus, once
    // the windows exist.
    void addOverview(QWidget &overview);
    void addTiles(QWidget &tiles);

    // False when no control of the ring can take the focus.
    bool move(bool next);

private:
    void activateChildWindow(bool next);

    QMdiArea &m_area;
    QList<QWidget *> m_toolbar;
    frmList *m_palette = nullptr;
    frmLevel *m_level = nullptr;
    QWidget *m_overview = nullptr;
    QWidget *m_tiles = nullptr;
};
