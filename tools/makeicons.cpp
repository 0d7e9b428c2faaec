// Writes the program's icon as FOLDER/mirvo<SIZE>.png for every size given.

#include "appicon.h"

#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mirvo_make_icons FOLDER SIZE...\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "Could not create %s\n", qPrintable(folder.path()));
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 16) {
            std::fprintf(stderr, "Not an icon size: %s\n", argv[i]);
            return 2;
        }
        const QString name = folder.filePath(QStringLiteral("mirvo%1.png").arg(size));
        if (!AppIcon(size).save(name, "PNG")) {
            std::fprintf(stderr, "Could not write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
