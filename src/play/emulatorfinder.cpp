/*
 * Works out how to run the emulator: the program's name and the extra folders are fixed per system
 * at compile time, FindEmulator searches them around the given PATH, and Arguments builds the
 * command line.
 */
#include "play/emulatorfinder.h"

#include <QDir>
#include <QStandardPaths>

namespace EmulatorFinder {

QString ProgramName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("blastem.exe");
#else
    return QStringLiteral("blastem");
#endif
}

SearchFolders SystemFolders(const QString &programFolder)
{
#ifdef Q_OS_WIN
    // As Windows itself starts a program: its own folder first.
    return {{programFolder}, {}};
#else
    Q_UNUSED(programFolder);
    // Debian's games are there, and a user's PATH often lacks it.
    return {{}, {QStringLiteral("/usr/games")}};
#endif
}

QString FindEmulator(const QString &pathVariable, const SearchFolders &folders)
{
    QStringList searched = folders.before;
    searched += pathVariable.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    searched += folders.after;
    // The first match wins, so the order of the list decides between several copies. An empty list
    // would make Qt search the process's own PATH instead.
    return QStandardPaths::findExecutable(ProgramName(), searched);
}

QString MissingText()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Play needs the blastem emulator: put blastem.exe and its files beside mirvo.exe, "
                          "or in a folder on the PATH");
#else
    return QStringLiteral("Play needs the blastem emulator: install the blastem package");
#endif
}

QStringList Arguments(const QString &savestate, const QString &game)
{
    // Each path is an argument of its own, so spaces in it need no quotes.
    return {QStringLiteral("-s"), QDir::toNativeSeparators(savestate), QDir::toNativeSeparators(game)};
}

} // namespace EmulatorFinder
