#include "editor/layoutedit.h"

#include "editor/editorsession.h"

std::vector<Placement> ChangedBytes(const EditorState::Layout &layout, std::span<const std::pair<int, quint8>> tiles)
{
    std::vector<Placement> changes;
    for (const auto &[index, tile] : tiles) {
        if (layout[index] != tile)
            changes.push_back({index, layout[index], tile});
    }
    return changes;
}

std::vector<Placement> ChangedBytes(const EditorState::Layout &layout, std::span<const int> indexes,
                                    quint8 tile)
{
    std::vector<Placement> changes;
    for (int index : indexes) {
        if (layout[index] != tile)
            changes.push_back({index, layout[index], tile});
    }
    return changes;
}

QString EditName(const QString &tool, int bytes)
{
    return bytes == 1 ? QStringLiteral("%1 (1 tile)").arg(tool) : QStringLiteral("%1 (%2 tiles)").arg(tool).arg(bytes);
}

LayoutEditCommand::LayoutEditCommand(EditorSession &session, const QString &tool, std::vector<Placement> changes)
    : QUndoCommand(EditName(tool, int(changes.size())))
    , m_session(session)
    , m_changes(std::move(changes))
{
}

void LayoutEditCommand::undo()
{
    set(false);
}

void LayoutEditCommand::redo()
{
    if (m_made) {
        m_made = false;
        return;
    }
    set(true);
}

void LayoutEditCommand::set(bool after)
{
    std::vector<std::pair<int, quint8>> tiles;
    tiles.reserve(m_changes.size());
    // Undone last to first, so that a byte changed twice in one edit gets
    // back what it held before the edit.
    if (after) {
        for (const Placement &change : m_changes)
            tiles.emplace_back(change.index, change.after);
    } else {
        for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change)
            tiles.emplace_back(change->index, change->before);
    }
    m_session.setLayoutTiles(tiles);
}
