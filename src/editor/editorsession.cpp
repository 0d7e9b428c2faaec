/*
 * Keeps the savestate, the copy of its saved layout and the undo history in step. Opening and a
 * completed save both renew that copy. The number of unsaved placements is not stored: it is
 * worked out from the undo stack's index, m_branch and m_savedDistance.
 */
#include "editor/editorsession.h"

#include "editor/layoutedit.h"

#include <algorithm>

EditorSession::EditorSession(TileLoader &loader)
    : m_state(std::make_unique<EditorState>())
    , m_loader(loader)
    , m_palette(*m_state, loader)
{
}

bool EditorSession::openSavestate(const QString &fileName, QString *error)
{
    std::optional<SavestateFile> opened = LoadState(*m_state, fileName, error);
    if (!opened)
        return false;
    m_savestate = std::move(*opened);
    m_savedLayout = m_state->LevelLayout;
    return true;
}

SavestateEntry EditorSession::savestateEntry() const
{
    return LookAtSavestate(m_savestate);
}

SaveOutcome EditorSession::saveSavestate(const SavestateEntry &accepted, SaveMethod method)
{
    SaveOutcome outcome = WriteState(*m_state, m_savestate, accepted, method);
    // The file is remembered whenever one was written, but only the result Saved moves the saved
    // mark.
    if (outcome.written)
        m_savestate = *outcome.written;
    if (outcome.result == SaveOutcome::Result::Saved) {
        m_savedLayout = m_state->LevelLayout;
        m_undoStack.setClean();
        m_branch = m_undoStack.index();
        m_savedDistance = 0;
    }
    return outcome;
}

void EditorSession::recordPlacement(QUndoCommand *placement)
{
    const int index = m_undoStack.index();
    // Counted before the push, which deletes the undone steps. With one change per step, saved at
    // index 5 and undone to 3, the distance grows by 2 and the branch becomes 3; after the push
    // the index is 4, giving 2 + 1 = 3 unsaved.
    if (index < m_branch) {
        m_savedDistance += placementsBetween(index, m_branch);
        m_branch = index;
    }
    m_undoStack.push(placement);
}

void EditorSession::setLayoutTiles(std::span<const std::pair<int, quint8>> tiles)
{
    // Each index must lie within the layout. One given twice keeps its last tile and is reported
    // twice.
    std::vector<int> indexes;
    indexes.reserve(tiles.size());
    for (const auto &[index, tile] : tiles) {
        m_state->LevelLayout[index] = tile;
        indexes.push_back(index);
    }
    emit layoutChanged(indexes);
}

void EditorSession::setLayoutTile(int index, quint8 tile)
{
    const std::pair<int, quint8> one{index, tile};
    setLayoutTiles(std::span(&one, 1));
}

int EditorSession::unsavedPlacements() const
{
    const int index = m_undoStack.index();
    // Undo can take the index below the branch, so the two are put in order first.
    return m_savedDistance + placementsBetween(std::min(index, m_branch), std::max(index, m_branch));
}

int EditorSession::placementsBetween(int first, int last) const
{
    int placements = 0;
    for (int step = first; step < last; ++step) {
        const auto *edit = dynamic_cast<const LayoutEditCommand *>(m_undoStack.command(step));
        placements += edit ? int(edit->changes().size()) : 1;
    }
    return placements;
}

QString EditorSession::unsavedPlacementsNote() const
{
    const int unsaved = unsavedPlacements();
    if (unsaved == 0)
        return QString();
    if (unsaved == 1)
        return QStringLiteral("1 placement not saved");
    return QStringLiteral("%1 placements not saved").arg(unsaved);
}
