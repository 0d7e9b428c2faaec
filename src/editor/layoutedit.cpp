/*
 * Works out which layout bytes an edit changes and writes them back for undo and redo.
 * ChangedBytes compares with the layout as it stands, so it has to run before the new tiles are
 * written. EachByteOnce then merges repeated changes, and LayoutEditCommand hands the old or the
 * new tiles to the session in one call.
 */
#include "editor/layoutedit.h"

#include "editor/editorsession.h"

#include <unordered_map>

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

std::vector<Placement> EachByteOnce(std::span<const Placement> changes)
{
    std::vector<Placement> bytes;
    std::unordered_map<int, std::size_t> place;
    for (const Placement &change : changes) {
        // Byte 5 going 1 to 2 and then 2 to 3 becomes one change, 1 to 3. A further change back to
        // 1 leaves 1 to 1, which the erase below drops.
        const auto [at, first] = place.try_emplace(change.index, bytes.size());
        if (first)
            bytes.push_back(change);
        else
            bytes[at->second].after = change.after;
    }
    std::erase_if(bytes, [](const Placement &byte) { return byte.before == byte.after; });
    return bytes;
}

// The base class is initialised first, so the name takes its count before the vector is moved
// from.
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
    for (const Placement &change : m_changes)
        tiles.emplace_back(change.index, after ? change.after : change.before);
    m_session.setLayoutTiles(tiles);
}
