#include "app/nosettings.h"

#include <QSettings>

void KeepNoSettings()
{
    // A folder below a device file can be neither read nor created, by root
    // either, so every settings file stays where it was: nowhere.
#ifdef Q_OS_WIN
    // The same on Windows, below its null device, with files in place of the
    // registry. The file dialog's settings take the default format only in
    // the Qt built for the Windows package (windows/qt-filedialog-settings.patch):
    // Qt's own asks for the registry, whose place no path changes.
    const QString nowhere = QStringLiteral("//./NUL");
    QSettings::setDefaultFormat(QSettings::IniFormat);
#else
    const QString nowhere = QStringLiteral("/dev/null");
#endif
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(QSettings::NativeFormat, scope, nowhere);
        QSettings::setPath(QSettings::IniFormat, scope, nowhere);
    }
}
