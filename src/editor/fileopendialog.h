#pragma once

#include <QString>

// The settings and the kept file name of one of the main window's file-open
// dialogs. It lives as long as the main window; a confirmed choice replaces
// fileName with the chosen file's full name, a cancelled one leaves it.
struct FileOpenDialog
{
    QString title;
    QString fileName;    // starts as the listing's pattern, e.g. "*.gs*"
    QString filter;      // label of that pattern
    QString defaultExt;  // added to a typed name without extension, unless it holds a wildcard
    QString initDir;     // empty: the dialog opens in the process's current folder
};

inline FileOpenDialog SavestateDialogSettings()
{
    return {QStringLiteral("Select Genecyst Savestate..."), QStringLiteral("*.gs*"),
            QStringLiteral("Savestate (*.gs*)"), QStringLiteral("gs*"), QString()};
}

inline FileOpenDialog TilesetDialogSettings()
{
    return {QStringLiteral("Choose Level Tileset..."), QStringLiteral("*.sts"),
            QStringLiteral("*.sts"), QStringLiteral("sts"), QString()};
}
