#pragma once

#include "app/editorstate.h"
#include "palette/palette.h"
#include "savestate/filestamp.h"

#include <QString>
#include <QUndoStack>

#include <memory>

class TileLoader;

// What one run edits: the editor state, the palette, and the savestate that
// "Open State" opened, which "Save" writes back. Program creates it for the
// whole run; the windows hold references to it.
class EditorSession
{
public:
    explicit EditorSession(TileLoader &loader);

    EditorState &state() { return *m_state; }
    const EditorState &state() const { return *m_state; }
    Palette &palette() { return m_palette; }
    TileLoader &loader() { return m_loader; }

    // Reads fileName into the state. On failure nothing changes and error
    // says why.
    bool openSavestate(const QString &fileName, QString *error = nullptr);
    // Writes the state back into the savestate opened, and remembers the
    // file as written.
    bool saveSavestate(QString *error = nullptr);
    // Whether another program has rewritten or replaced the savestate since
    // it was opened or last saved. A file that is gone, or that is no longer
    // a regular file, has not changed: a save creates the one and refuses
    // the other.
    bool savestateChangedOnDisk() const;

    // The placements of the run, for undo and redo.
    QUndoStack &undoStack() { return m_undoStack; }
    // Records a placement that has been made.
    void recordPlacement(QUndoCommand *placement);
    // How many placements lie between the layout as last opened or saved and
    // the layout now, counting those undone since as well.
    int unsavedPlacements() const;
    // "3 placements not saved", "1 placement not saved"; empty when none are.
    QString unsavedPlacementsNote() const;

    // Empty until a savestate has been opened.
    const QString &savestateFile() const { return m_savestateFile; }

private:
    std::unique_ptr<EditorState> m_state; // 144 KiB: kept off the stack
    TileLoader &m_loader;
    Palette m_palette;
    QString m_savestateFile;
    FileStamp m_savestateStamp;

    QUndoStack m_undoStack;
    // The layout as saved is m_savedDistance undo steps below the stack's
    // index m_branch. Recording a placement below that index discards the
    // steps that led up to the saved layout, so they are counted here.
    int m_branch = 0;
    int m_savedDistance = 0;
};
