#pragma once

#include "editor/editorstate.h"
#include "editor/placement.h"

#include <QString>
#include <QUndoCommand>

#include <span>
#include <utility>
#include <vector>

class EditorSession;

// The bytes among tiles (index, tile) that would change, with what they hold
// now and what they would hold.
std::vector<Placement> ChangedBytes(const EditorState::Layout &layout, std::span<const std::pair<int, quint8>> tiles);
// The same with one tile for all of indexes.
std::vector<Placement> ChangedBytes(const EditorState::Layout &layout, std::span<const int> indexes,
                                    quint8 tile);

// The changes of one edit with each byte once: what it held before the
// first change and after the last; a byte painted back to what it held is
// no change at all.
std::vector<Placement> EachByteOnce(std::span<const Placement> changes);

// "Fill (214 tiles)", "Brush (1 tile)": what the Edit menu calls an edit.
QString EditName(const QString &tool, int bytes);

// One edit of the overview, for undo and redo: every byte it changed, once
// (see EachByteOnce), before and after. The edit itself has happened when the command is recorded, so
// the first redo, which recording runs, changes nothing.
class LayoutEditCommand : public QUndoCommand
{
public:
    LayoutEditCommand(EditorSession &session, const QString &tool, std::vector<Placement> changes);

    void undo() override;
    void redo() override;

    const std::vector<Placement> &changes() const { return m_changes; }

private:
    void set(bool after);

    EditorSession &m_session;
    std::vector<Placement> m_changes;
    bool m_made = true;
};
