#include "app/editorstate.h"
#include "app/frmcredits.h"
#include "app/frmmdi.h"
#include "app/qtprompter.h"
#include "app/startup.h"
#include "tileset/tileloader.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle());
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(BuildVersion().major)
                                            .arg(BuildVersion().minor)
                                            .arg(BuildVersion().revision));
    // The run ends when the main window goes, or when the welcome window is
    // closed before OK: never because a message box was the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    EditorState state;
    QtPrompter prompter;
    GifTileLoader loader;
    frmMDI mdi(state, prompter, loader);
    QObject::connect(&mdi, &frmMDI::programEnding, &app, [] { QCoreApplication::exit(0); });

    frmCredits credits;
    QObject::connect(&credits, &frmCredits::closedBeforeStart, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&credits, &frmCredits::startUpRequested, &app, [&] {
        StartUp(state, mdi, prompter, QCoreApplication::arguments(), BuildVersion());
    });
    credits.show();
    return app.exec();
}
