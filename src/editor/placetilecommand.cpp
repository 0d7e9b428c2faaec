/*
 * Undo and redo each write a stored tile through the session, so neither depends on what the
 * layout holds at that moment.
 */
#include "editor/placetilecommand.h"

#include "editor/editorsession.h"

PlaceTileCommand::PlaceTileCommand(EditorSession &session, const Placement &placement)
    : m_session(session)
    , m_placement(placement)
{
}

void PlaceTileCommand::undo()
{
    m_session.setLayoutTile(m_placement.index, m_placement.before);
}

void PlaceTileCommand::redo()
{
    if (m_placed) {
        m_placed = false;
        return;
    }
    m_session.setLayoutTile(m_placement.index, m_placement.after);
}
