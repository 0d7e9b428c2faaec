#pragma once

struct EditorState;
struct FileOpenDialog;
class Prompter;
class QWidget;
class frmLevel;
class frmList;

struct EditingWindows
{
    frmList &palette;
    frmLevel &level;
};

// What the tileset choice needs of the window that holds the editing
// windows; the main window provides it.
class TilesetChoiceHost
{
public:
    virtual QWidget *dialogParent() = 0;
    virtual Prompter &prompter() = 0;
    // Shows the palette window, then the level window, each created the
    // first time it is shown.
    virtual EditingWindows showChildWindows() = 0;
    // Puts the palette at (4, 4) and the level window 4 pixels to its right.
    virtual void placeChildWindows() = 0;
    // Disables "Open State", then "Select Tiles".
    virtual void disableToolbarCommands() = 0;

protected:
    ~TilesetChoiceHost() = default;
};

// Lets the user pick a tileset description, then brings up the palette and
// the level view at the origin with the palette's first entry current.
void ChooseTileset(TilesetChoiceHost &host, EditorState &state, FileOpenDialog &dialog);
