#include "app/nosettings.h"
#include "app/program.h"
#include "app/qtprompter.h"
#include "editor/version.h"
#include "tileset/tileloader.h"

#include <QApplication>

#include <csignal>
#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

int main(int argc, char *argv[])
{
    // Taken before QApplication removes the options it understands itself:
    // they get the notice like any other argument.
    QStringList arguments;
#ifdef Q_OS_WIN
    // Windows hands the program its command line in its code page: the wide
    // one keeps every name.
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i)
        arguments << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
#else
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A file-size limit then fails a save with "File too large" instead of
    // ending the program at once.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle());
    // The run ends when the main window goes, or when the welcome window is
    // closed before OK: never because a message box was the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    KeepNoSettings();

    QtPrompter prompter;
    GifTileLoader loader;
    Program program(prompter, loader, arguments);
    QObject::connect(&program, &Program::ended, &app, [] { QCoreApplication::exit(0); });
    program.start();
    return app.exec();
}
