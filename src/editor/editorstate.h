#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The one record the whole editor shares, created at program start and kept
// for the whole run. Every window reads and writes its fields in place.
struct EditorState
{
    static constexpr int ImageSize = 140408;
    static constexpr int LayoutSize = 4097; // indices 0..4096: one byte more than 16 rows

    std::array<quint8, ImageSize> StateImage{};
    std::array<quint8, LayoutSize> LevelLayout{};

    qint16 RowStride = 0;
    qint16 ViewCols = 0;
    qint16 ViewRows = 0;

    QString TilePrefix;
    QString TileFolder;
    // The tileset description last read successfully. The pictures of the
    // view and the palette come from its folder, so a description that
    // failed to read never mixes its folder with the previous prefix.
    QString TilesetFile;

    quint8 CurrentTile = 0;

    qint16 LastHorz = 0;
    qint16 LastVert = 0;

    bool TilesetLoaded = false;
    int ForceRedraw = 0;
};
