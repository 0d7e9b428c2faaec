#pragma once

#include "app/editorstate.h"
#include "tileset/tileloader.h"

#include <array>

// Five consecutive tile pictures, the current tile's holder and its sample.
class Palette
{
public:
    static constexpr int EntryCount = 5;
    static constexpr int MaxFirstTile = 256 - EntryCount;

    Palette(EditorState &state, TileLoader &loader) : m_state(state), m_loader(loader) {}

    // Loads tiles first .. first + 4 into the entries, from the folder of the
    // current tileset description.
    void FillPalette(int firstTile);

    // Makes entry index current: the tile firstTile + index, with its picture
    // in the holder and the sample.
    void pick(int index, int firstTile);

    // Gives the sample, then the holder, the picture of entry index.
    void showAsCurrent(int index);

    const TilePicture &entry(int index) const { return m_entries[index]; }
    const TilePicture &holder() const { return m_holder; }
    const TilePicture &sample() const { return m_sample; }

private:
    EditorState &m_state;
    TileLoader &m_loader;
    std::array<TilePicture, EntryCount> m_entries;
    TilePicture m_holder;
    TilePicture m_sample;
};
