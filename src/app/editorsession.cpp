#include "app/editorsession.h"

#include "savestate/savestate.h"

EditorSession::EditorSession(TileLoader &loader)
    : m_state(std::make_unique<EditorState>())
    , m_loader(loader)
    , m_palette(*m_state, loader)
{
}

bool EditorSession::openSavestate(const QString &fileName, QString *error)
{
    if (!LoadState(*m_state, fileName, error))
        return false;
    m_savestateFile = fileName;
    return true;
}

bool EditorSession::saveSavestate(QString *error)
{
    return WriteState(*m_state, m_savestateFile, error);
}
