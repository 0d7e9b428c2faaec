/*
 * Returns before writing any editor state when the dialog is cancelled or the description cannot
 * be read, so the earlier tileset stays in use; after a successful read it stores the prefix and
 * file name first, then shows, fills and draws the windows that follow from them.
 */
#include "tileset/choosetileset.h"

#include "app/frmmdi.h"
#include "app/prompter.h"
#include "app/version.h"
#include "palette/frmlist.h"
#include "tileset/tilesetdescription.h"
#include "view/frmlevel.h"

#include <QPushButton>
#include <QScrollBar>

void ChooseTileset(frmMDI &mdi, FileOpenDialog &dialog)
{
    EditorState &state = mdi.state();
    if (!mdi.prompter().openFile(&mdi, dialog))
        return;

    const QString fileName = dialog.fileName;
    QString error;
    const std::optional<QString> item = ReadTilesetDescription(fileName, &error);
    if (!item) {
        mdi.prompter().warn(&mdi, ApplicationTitle(), error);
        return;
    }
    state.TilePrefix = TilePrefixFromItem(*item);
    state.TilesetFile = fileName;

    mdi.showChildWindows();
    mdi.placeChildWindows();
    frmList &palette = *mdi.paletteWindow();
    frmLevel &level = *mdi.levelWindow();

    state.TilesetLoaded = true;
    level.Horizontal()->setEnabled(true);
    level.Vertical()->setEnabled(true);
    palette.FillPalette(palette.vScroll()->value());

    state.ForceRedraw = 1;
    // Drawn explicitly because a scroll bar already at 0 reports no change when set to 0 again,
    // and so would bring no redraw.
    level.DrawView(0, 0);
    // Each assignment that changes a value redraws before it returns.
    level.Vertical()->setValue(0);
    level.Horizontal()->setValue(0);

    state.CurrentTile = static_cast<quint8>(palette.vScroll()->value());
    mdi.Command1()->setEnabled(false);
    mdi.Command2()->setEnabled(false);
    palette.showFirstEntryAsCurrent();
}
