#include "editor/placetilecommand.h"

PlaceTileCommand::PlaceTileCommand(LevelView &view, const LevelView::Placement &placement)
    : m_view(view)
    , m_placement(placement)
{
}

void PlaceTileCommand::undo()
{
    m_view.SetLayoutTile(m_placement.index, m_placement.before);
}

void PlaceTileCommand::redo()
{
    if (m_placed) {
        m_placed = false;
        return;
    }
    m_view.SetLayoutTile(m_placement.index, m_placement.after);
}
