#pragma once

#include <QString>
#include <QStringList>

// Where Play looks for the emulator, without any setting: blastem on the PATH
// or in /usr/games on Linux, blastem.exe beside mirvo.exe or on the PATH on
// Windows.
namespace EmulatorFinder {

// The emulator program's name on this system: "blastem" or "blastem.exe".
QString ProgramName();

// The folders searched before or after the PATH, for this system and a
// program whose own folder is programFolder.
struct SearchFolders
{
    QStringList before;
    QStringList after;
};
SearchFolders SystemFolders(const QString &programFolder);

// The full name of the first executable emulator in folders.before, the
// folders of pathVariable (separated as the system separates them) and
// folders.after; empty when there is none.
QString FindEmulator(const QString &pathVariable, const SearchFolders &folders);

// What to do when it is found nowhere.
QString MissingText();

// The command line: blastem loads the savestate given with -s into the game.
QStringList Arguments(const QString &savestate, const QString &game);

} // namespace EmulatorFinder
