#include "app/nosettings.h"

#include <QSettings>

void KeepNoSettings()
{
    // A folder below a device file can be neither read nor created, by root
    // either, so every settings file stays where it was: nowhere.
    const QString nowhere = QStringLiteral("/dev/null");
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(QSettings::NativeFormat, scope, nowhere);
        QSettings::setPath(QSettings::IniFormat, scope, nowhere);
    }
}
