#pragma once

struct FileOpenDialog;
class frmMDI;

// Lets the user pick a tileset description, then brings up the palette and
// the level view at the origin with the palette's first entry current.
void ChooseTileset(frmMDI &mdi, FileOpenDialog &dialog);
