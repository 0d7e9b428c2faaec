#include "app/editorsession.h"

#include "savestate/savestate.h"

#include <cstdlib>

EditorSession::EditorSession(TileLoader &loader)
    : m_state(std::make_unique<EditorState>())
    , m_loader(loader)
    , m_palette(*m_state, loader)
{
}

bool EditorSession::openSavestate(const QString &fileName, QString *error)
{
    const std::optional<FileStamp> stamp = LoadState(*m_state, fileName, error);
    if (!stamp)
        return false;
    m_savestateFile = fileName;
    m_savestateStamp = *stamp;
    return true;
}

bool EditorSession::saveSavestate(QString *error)
{
    const std::optional<FileStamp> stamp = WriteState(*m_state, m_savestateFile, error);
    if (!stamp)
        return false;
    m_savestateStamp = *stamp;
    m_undoStack.setClean();
    m_branch = m_undoStack.index();
    m_savedDistance = 0;
    return true;
}

void EditorSession::recordPlacement(QUndoCommand *placement)
{
    const int index = m_undoStack.index();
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

bool EditorSession::savestateChangedOnDisk() const
{
    const std::optional<FileStamp> now = ReadFileStamp(m_savestateFile);
    return now && *now != m_savestateStamp;
}
