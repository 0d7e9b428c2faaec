/*
 * Keeps one editing run's state together with the savestate it came from, and counts the
 * placements that separate the two. Opening and saving refresh the remembered savestate and
 * layout; the undo stack's index supplies the distance.
 */
#include "app/editorsession.h"

#include <cstdlib>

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
    // What was written is kept even when the result is not Saved; the clean mark moves on Saved
    // alone.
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
    // Saved at index 5, undone to 3: the push discards two steps, so m_savedDistance becomes 2 and
    // m_branch 3. At index 4, unsavedPlacements() then gives 2 + 1 = 3.
    if (index < m_branch) {
        m_savedDistance += m_branch - index;
        m_branch = index;
    }
    m_undoStack.push(placement);
}

int EditorSession::unsavedPlacements() const
{
    return m_savedDistance + std::abs(m_undoStack.index() - m_branch);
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
