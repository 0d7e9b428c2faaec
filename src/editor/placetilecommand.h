#pragma once

#include "editor/placement.h"

#include <QUndoCommand>

class EditorSession;

// One placement, for undo and redo: the layout byte before and after it.
// The placement itself has happened when the command is recorded, so the
// first redo, which recording runs, changes nothing.
class PlaceTileCommand : public QUndoCommand
{
public:
    PlaceTileCommand(EditorSession &session, const Placement &placement);

    void undo() override;
    void redo() override;

private:
    EditorSession &m_session;
    Placement m_placement;
    bool m_placed = true;
};
