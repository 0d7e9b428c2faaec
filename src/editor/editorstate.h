#pragma once

#include "savestate/savestate.h"

#include <QString>
#include <QtGlobal>

#include <array>

// The one record the whole editor shares, created at program start and kept
// for the whole run. Every window reads and writes its fields in place; the
// savestate's blocks (StateImage, LevelLayout) are the first of them.
struct EditorState : SavestateBlocks
{
    using Layout = std::array<quint8, LayoutSize>;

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
