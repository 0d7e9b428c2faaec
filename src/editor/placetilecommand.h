#pragma once

#include "view/levelview.h"

#include <QUndoCommand>

// One placement, for undo and redo: the layout byte before and after it.
// The placement itself has happened when the command is recorded, so the
// first redo, which recording runs, changes nothing.
class PlaceTileCommand : public QUndoCommand
{
public:
    PlaceTileCommand(LevelView &view, const LevelView::Placement &placement);

    void undo() override;
    void redo() override;

private:
    LevelView &m_view;
    LevelView::Placement m_placement;
    bool m_placed = true;
};
