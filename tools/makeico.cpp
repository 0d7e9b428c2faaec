// Writes a Windows icon file holding the PNG pictures given, one per size,
// for the Windows program and its Start-menu entry.

#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mirvo_make_ico ICO PNG...\n");
        return 2;
    }
    QList<QByteArray> pictures;
    QList<int> sizes;
    for (int i = 2; i < argc; ++i) {
        QFile png(QString::fromLocal8Bit(argv[i]));
        const QImage image(png.fileName());
        if (image.isNull() || image.width() != image.height() || image.width() > 256 || !png.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Not a square PNG picture of up to 256 pixels: %s\n", argv[i]);
            return 2;
        }
        pictures << png.readAll();
        sizes << image.width();
    }
    // The header, one entry per picture, then the pictures as they are:
    // Windows reads PNG inside an icon file.
    QByteArray ico;
    const auto add16 = [&](quint16 value) { ico.append(char(value & 0xff)).append(char(value >> 8)); };
    const auto add32 = [&](quint32 value) { add16(quint16(value & 0xffff)); add16(quint16(value >> 16)); };
    add16(0);
    add16(1);
    add16(quint16(pictures.size()));
    quint32 offset = 6 + 16 * quint32(pictures.size());
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        ico.append(char(sizes[i] == 256 ? 0 : sizes[i])).append(char(sizes[i] == 256 ? 0 : sizes[i]));
        ico.append(char(0)).append(char(0));
        add16(1);
        add16(32);
        add32(quint32(pictures[i].size()));
        add32(offset);
        offset += quint32(pictures[i].size());
    }
    for (const QByteArray &picture : pictures)
        ico += picture;
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size() || !out.flush()) {
        std::fprintf(stderr, "Could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
