#pragma once

#include <QString>
#include <QStringList>

// A savestate belongs to the game of the same name in its folder:
// level.gs0 ... level.gs9 to level.bin, level.gen, level.md or level.smd.
namespace GameFinder {

// The extensions of game files, as the game dialog lists them.
QStringList RomExtensions();

// The game files beside the savestate that carry its base name and a game
// file's extension, in any case, sorted by name. Folders are left out.
QStringList GamesBeside(const QString &savestatePath);

} // namespace GameFinder
