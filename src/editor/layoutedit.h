#pragma once

#include "overview/toolgeometry.h"
#include "view/levelview.h"

#include <QUndoCommand>

#include <span>
#include <utility>
#include <vector>

// The bytes among tiles (index, tile) that would change, with what they hold
// now and what they would hold.
std::vector<LevelView::Placement> ChangedBytes(const ToolGeometry::Layout &layout,
                                               std::span<const std::pair<int, quint8>> tiles);
// The same with one tile for all of indexes.
std::vector<LevelView::Placement> ChangedBytes(const ToolGeometry::Layout &layout, std::span<const int> indexes,
                                               quint8 tile);

// "Fill (214 tiles)", "Brush (1 tile)": what the Edit menu calls an edit.
QString EditName(const QString &tool, int bytes);

// One edit of the overview, for undo and redo: every byte it changed, before
// and after. The edit itself has happened when the command is recorded, so
// the first redo, which recording runs, changes nothing.
class LayoutEditCommand : public QUndoCommand
{
public:
    LayoutEditCommand(LevelView &view, const QString &tool, std::vector<LevelView::Placement> changes);

    void undo() override;
    void redo() override;

    const std::vector<LevelView::Placement> &changes() const { return m_changes; }

private:
    void set(bool after);

    LevelView &m_view;
    std::vector<LevelView::Placement> m_changes;
    bool m_made = true;
};
