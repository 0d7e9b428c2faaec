// Writes the picture on the left of the installer's welcome and finish pages
// as a 164 by 314 pixel BMP, the size those pages show without scaling: the
// program's icon on the dark of its frame.

#include "appicon.h"

#include <QPainter>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirvo_make_installer_picture BMP\n");
        return 2;
    }
    QImage picture(164, 314, QImage::Format_RGB32);
    picture.fill(QColor(32, 32, 32));
    const QImage icon = AppIcon(128);
    QPainter painter(&picture);
    painter.drawImage((picture.width() - icon.width()) / 2, 48, icon);
    painter.end();
    const QString name = QString::fromLocal8Bit(argv[1]);
    // 24 bits a pixel, the BMP every Windows and Wine draws as it is.
    if (!picture.convertToFormat(QImage::Format_RGB888).save(name, "BMP")) {
        std::fprintf(stderr, "Could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
