/*
 * Shows a run of consecutive tiles, where an entry's tile number is the first tile plus its index.
 * The current picture is held apart from the entries, so it stays when FillPalette loads another
 * run.
 */
#include "editor/palette.h"

#include "tileset/tilenames.h"

void Palette::FillPalette(int firstTile)
{
    m_firstTile = firstTile;
    const QString folder = DeriveTileFolder(m_state.TilesetFile).value_or(QString());
    for (int i = 0; i < EntryCount; ++i) {
        const auto tile = static_cast<quint8>(firstTile + i);
        m_entries[i] = m_loader.load(TilePictureName(folder, m_state.TilePrefix, tile), tile);
    }
}

QString Palette::entryDescription(int index) const
{
    return TileDescription(m_state.TilePrefix, quint8(m_firstTile + index));
}

QString Palette::currentDescription() const
{
    return QStringLiteral("Current tile: %1").arg(TileHex(m_state.CurrentTile));
}

void Palette::pick(int index)
{
    m_state.CurrentTile = static_cast<quint8>(m_firstTile + index);
    m_current = m_entries[index];
}

int Palette::currentEntry() const
{
    // With first tile 40, current tile 42 gives entry 2, while 39 gives -1.
    const int entry = m_state.CurrentTile - m_firstTile;
    return entry >= 0 && entry < EntryCount ? entry : -1;
}
