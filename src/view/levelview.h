#pragma once

#include "editor/editorstate.h"
#include "editor/placement.h"
#include "tileset/tileloader.h"
#include "view/viewgeometry.h"

#include <QThreadPool>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <utility>

class EditorSession;
class Folder;
class QObject;

// The pictures of the level view's 12 cells and how they follow the scroll
// bars. A one-step scroll hands on the pictures that stay visible and loads
// only the 3 or 4 cells it uncovers; anything else loads all 12.
//
// A redraw opens the tileset folder once and reads its files there by name,
// one after the other in the cells' order, handing each file's bytes on to be
// decoded on a thread pool of its own as soon as it is read; it waits for the
// pictures and closes the folder before it returns, and the cells take the
// pictures in the same order. A lone file, a single core, a picture smaller
// than a cell and the last file read are decoded here instead.
class LevelView
{
public:
    LevelView(EditorState &state, TileLoader &loader);

    // Brings the cells to view position (h, v). Returns false when there is no
    // tileset folder to draw from; then nothing changed and no repaint is due.
    bool DrawView(qint16 h, qint16 v);

    // Puts holder into cell and CurrentTile into the layout byte behind it, for
    // view position (h, v), and says what changed in the layout: nothing when
    // the byte held that tile already. A cell that lies past the end of the
    // layout takes nothing, so the view never shows an edit that is not in
    // the layout.
    std::optional<Placement> PlaceTile(int cell, qint16 h, qint16 v, const TilePicture &holder);

    // The layout bytes at indexes have changed, as undo and redo change them:
    // the cells that show any of them at the view's position load their
    // pictures again, together.
    void ShowLayoutChanges(std::span<const int> indexes);

    const TilePicture &cell(int n) const { return m_cells[n]; }
    // What cell n shows at the view's position: "Tile 2A (t2A.gif), row 3,
    // column 12, layout index 780", or "Outside the layout".
    QString cellDescription(int n) const;

    // Called as soon as a cell takes another picture, so that whoever shows
    // the cells follows.
    void setCellChanged(std::function<void(int cell)> cellChanged) { m_cellChanged = std::move(cellChanged); }

private:
    void setCell(int cell, TilePicture picture);
    // Loads the pictures of cells at view position (h, v) from the tileset
    // folder tiles; a cell that lies past the end of the layout is left empty.
    // The pictures that stay visible go to their new cells first (moves).
    void loadCells(const Folder &tiles, std::span<const int> cells, int h, int v,
                   std::span<const ViewGeometry::Move> moves = {});

    EditorState &m_state;
    TileLoader &m_loader;
    std::array<TilePicture, ViewGeometry::CellCount> m_cells;
    std::function<void(int)> m_cellChanged;
    // Decodes for this view alone, so that a redraw never waits behind
    // pictures decoded for anything else.
    QThreadPool m_decoders;
};

// Has view show every change that session makes to the layout, for as long
// as context lives.
void FollowLayoutChanges(LevelView &view, EditorSession &session, const QObject *context);

// What the layout byte at index holds and where it lies: "Tile 2A (t2A.gif),
// row 3, column 12, layout index 780", or "Outside the layout".
QString LayoutByteDescription(const EditorState &state, int index);
