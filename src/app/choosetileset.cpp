/*
 * Turns the user's pick into a tile prefix in the state, then shows, places, fills and draws the
 * editing windows in that order. A cancelled dialog or an unreadable description returns before
 * the state is touched, so the former tileset stays.
 */
#include "app/choosetileset.h"

#include "editor/editorstate.h"
#include "editor/prompter.h"
#include "editor/version.h"
#include "palette/frmlist.h"
#include "tileset/tilesetdescription.h"
#include "view/frmlevel.h"

void ChooseTileset(TilesetChoiceHost &host, EditorState &state, FileOpenDialog &dialog)
{
    if (!host.prompter().openFile(host.dialogParent(), dialog))
        return;

    const QString fileName = dialog.fileName;
    QString error;
    const std::optional<QString> item = ReadTilesetDescription(fileName, &error);
    if (!item) {
        host.prompter().warn(host.dialogParent(), ApplicationTitle(), error);
        return;
    }
    state.TilePrefix = TilePrefixFromItem(*item);
    state.TilesetFile = fileName;

    const auto [palette, level] = host.showChildWindows();
    host.placeChildWindows();

    state.TilesetLoaded = true;
    level.enableScrolling();
    palette.FillPalette(palette.firstTile());

    state.ForceRedraw = 1;
    level.DrawView(0, 0);
    // Each scroll bar that moves redraws before the next step.
    level.scrollToOrigin();

    // Needs the palette filled above, and comes before showCurrentTile so that the new pick is
    // shown.
    palette.pickFirstEntry();
    host.disableToolbarCommands();
    palette.showCurrentTile();
}
