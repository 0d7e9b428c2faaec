/*
 * Supplies the version numbers set by the build and puts them into the texts shown to the user.
 */
#include "editor/version.h"

#include "buildversion.h"

ProgramVersion BuildVersion()
{
    return {MIRVO_VERSION_MAJOR, MIRVO_VERSION_MINOR, MIRVO_VERSION_PATCH};
}

QString MainCaption(const ProgramVersion &version)
{
    QString caption = QStringLiteral("MIRVO v%1.%2").arg(version.major).arg(version.minor);
    // Version 1.2.3 gets its third number here, while 1.2.0 stays "MIRVO v1.2".
    if (version.revision != 0)
        caption += QStringLiteral(".%1").arg(version.revision);
    return caption;
}

QString CommandLineNotice(const ProgramVersion &version)
{
    return QStringLiteral("MIRVO v%1.%2.%3 does not handle command line switches, etc.")
        .arg(version.major)
        .arg(version.minor)
        .arg(version.revision);
}
