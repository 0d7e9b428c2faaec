#pragma once

#include "editor/editorstate.h"
#include "tileset/tileloader.h"

#include <array>

// Five consecutive tile pictures and the current tile: its number, which
// placing puts into the layout, and its picture, which the palette's sample
// and its holder show. The palette is the only writer of CurrentTile.
class Palette
{
public:
    static constexpr int EntryCount = 5;
    static constexpr int MaxFirstTile = 256 - EntryCount;

    Palette(EditorState &state, TileLoader &loader) : m_state(state), m_loader(loader) {}

    // Loads tiles firstTile .. firstTile + 4 into the entries, from the folder
    // of the current tileset description.
    void FillPalette(int firstTile);

    // Makes entry index current: CurrentTile becomes the entry's tile number
    // and the current picture the entry's picture.
    void pick(int index);

    const TilePicture &entry(int index) const { return m_entries[index]; }
    const TilePicture &current() const { return m_current; }
    // The entry that shows CurrentTile's number, or -1 when none does.
    int currentEntry() const;
    // "Tile 2A (t2A.gif)" for an entry, "Current tile: 2A" for the current one.
    QString entryDescription(int index) const;
    QString currentDescription() const;

private:
    EditorState &m_state;
    TileLoader &m_loader;
    int m_firstTile = 0;
    std::array<TilePicture, EntryCount> m_entries;
    TilePicture m_current;
};
