#pragma once

#include "editor/editorstate.h"
#include "editor/palette.h"
#include "savestate/savestate.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <array>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class TileLoader;

// What one run edits: the editor state, the palette, and the savestate that
// "Open State" opened, which "Save" writes back. Program creates it for the
// whole run; the windows hold references to it. Undo and redo change the
// layout through it, and it says which bytes changed: the windows that show
// the layout follow layoutChanged.
class EditorSession : public QObject
{
    Q_OBJECT

public:
    explicit EditorSession(TileLoader &loader);

    EditorState &state() { return *m_state; }
    const EditorState &state() const { return *m_state; }
    Palette &palette() { return m_palette; }
    TileLoader &loader() { return m_loader; }

    // Reads fileName into the state. On failure nothing changes and error
    // says why.
    bool openSavestate(const QString &fileName, QString *error = nullptr);
    // What stands at the savestate's path now: the file as opened or last
    // saved, the same file rewritten by another program, another file, a
    // link, or nothing.
    SavestateEntry savestateEntry() const;
    // Writes the state back over what stands at the savestate's path, if it
    // is still what the caller accepted, and remembers the file as written.
    SaveOutcome saveSavestate(const SavestateEntry &accepted, SaveMethod method = SaveMethod::Replace);

    // The placements of the run, for undo and redo.
    QUndoStack &undoStack() { return m_undoStack; }
    // Records a placement that has been made.
    void recordPlacement(QUndoCommand *placement);
    // Sets each (index, tile) of tiles in the layout, in order, then tells
    // which bytes were set.
    void setLayoutTiles(std::span<const std::pair<int, quint8>> tiles);
    void setLayoutTile(int index, quint8 tile);
    // How many placements lie between the layout as last opened or saved and
    // the layout now, counting those undone since as well; an edit of the
    // overview counts one for each byte it changed.
    int unsavedPlacements() const;
    // "3 placements not saved", "1 placement not saved"; empty when none are.
    QString unsavedPlacementsNote() const;

    // The layout as last opened or saved.
    const std::array<quint8, EditorState::LayoutSize> &savedLayout() const { return m_savedLayout; }

    // The savestate by the name the user opened it by; empty until a
    // savestate has been opened.
    const QString &savestateFile() const { return m_savestate.shownPath; }

signals:
    // The layout bytes at indexes have been set.
    void layoutChanged(const std::vector<int> &indexes);

private:
    std::unique_ptr<EditorState> m_state; // 144 KiB: kept off the stack
    TileLoader &m_loader;
    Palette m_palette;
    SavestateFile m_savestate;
    std::array<quint8, EditorState::LayoutSize> m_savedLayout{};

    QUndoStack m_undoStack;
    // The placements of the steps from index first up to last.
    int placementsBetween(int first, int last) const;

    // The layout as saved is m_savedDistance placements below the stack's
    // index m_branch. Recording a placement below that index discards the
    // steps that led up to the saved layout, so they are counted here.
    int m_branch = 0;
    int m_savedDistance = 0;
};
