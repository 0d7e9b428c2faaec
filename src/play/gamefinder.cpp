#include "play/gamefinder.h"

#include <QDir>
#include <QFileInfo>

namespace GameFinder {

QStringList RomExtensions()
{
    return {QStringLiteral("bin"), QStringLiteral("gen"), QStringLiteral("md"), QStringLiteral("smd")};
}

QStringList GamesBeside(const QString &savestatePath)
{
    const QFileInfo savestate(savestatePath);
    const QString base = savestate.completeBaseName();
    QStringList games;
    const QFileInfoList entries =
        savestate.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // "level.bin" and "LEVEL.BIN" both belong to level.gs0 on a system
        // that tells them apart, as one name does on one that does not.
        if (entry.completeBaseName().compare(base, Qt::CaseInsensitive) == 0
            && RomExtensions().contains(entry.suffix().toLower()))
            games.append(entry.absoluteFilePath());
    }
    return games;
}

} // namespace GameFinder
