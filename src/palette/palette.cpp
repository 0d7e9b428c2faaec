/*
 * Loads consecutive tile pictures into the entries; picking one copies its picture into the sample
 * and the holder.
 */
#include "palette/palette.h"

#include "tileset/tilenames.h"

void Palette::FillPalette(int firstTile)
{
    const QString folder = DeriveTileFolder(m_state.TilesetFile).value_or(QString());
    for (int i = 0; i < EntryCount; ++i) {
        const auto tile = static_cast<quint8>(firstTile + i);
        m_entries[i] = m_loader.load(TilePictureName(folder, m_state.TilePrefix, tile), tile);
    }
}

void Palette::pick(int index, int firstTile)
{
    // Nothing is loaded here: firstTile must be what FillPalette last got, or number and picture
    // disagree.
    m_state.CurrentTile = static_cast<quint8>(firstTile + index);
    showAsCurrent(index);
}

void Palette::showAsCurrent(int index)
{
    m_sample = m_entries[index];
    m_holder = m_entries[index];
}
