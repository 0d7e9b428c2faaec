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
    // Only names that can match are looked at: the folder may hold a
    // tileset's hundreds of pictures. The filters take wildcards, so the
    // base name's own are put in brackets.
    QString literal;
    for (const QChar c : base)
        literal += c == u'*' || c == u'?' || c == u'[' ? QStringLiteral("[%1]").arg(c) : QString(c);
    QStringList filters;
    for (const QString &extension : RomExtensions())
        filters << literal + u'.' + extension;
    QStringList games;
    const QFileInfoList entries =
        savestate.absoluteDir().entryInfoList(filters, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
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
