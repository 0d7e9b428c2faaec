/*
 * Computes each tile's picture from its number and side length alone, with no random source, so
 * every run decodes the same pixels. The largest picture goes through the GIF writer to disk and
 * is read back as bytes, while the set of 256 tile files is one existing file under 256 names.
 */
#include "benchpictures.h"

#include "gifwriter.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "tileset/tiledecoder.h"

#include <QColor>
#include <QDir>
#include <QFile>

#include <unistd.h>

// A pixel-art-like picture in six colours: a grid of outlines over 8 x 8
// checks in the tile's own hue, light diagonal stripes and scattered
// dots, so the GIF decoder meets real runs and breaks, not one flat area.
QImage BenchTilePicture(quint8 tile, int side)
{
    // Spreads the tiles over the hue circle, whose last value is 359: tile 0 gives 0, 128 gives
    // 180 and 255 gives 359.
    const int hue = tile * 359 / 255;
    const QRgb base = QColor::fromHsv(hue, 150 + tile % 80, 200).rgb();
    const QRgb dark = QColor::fromHsv(hue, 200, 110).rgb();
    const QRgb light = QColor::fromHsv(hue, 60, 250).rgb();
    const QRgb accent = QColor::fromHsv((hue + 180) % 360, 230, 230).rgb();
    const QRgb outline = qRgb(16, 16, 24);
    const QRgb shine = qRgb(255, 255, 255);

    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Unsigned products wrap around by definition. The + 1 keeps tile 0 from dropping its
            // term to zero.
            quint32 hash = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(tile + 1) * 83492791u;
            hash ^= hash >> 13;
            hash *= 0x5bd1e995u;
            hash ^= hash >> 15;

            // Later tests win: a stripe covers the check, an outline the stripe, and a dot even
            // the outline.
            QRgb colour = ((x / 8 + y / 8) % 2 == 0) ? base : dark;
            if ((x + y + tile) % 11 == 0)
                colour = light;
            if (x % 32 == 0 || y % 32 == 0)
                colour = outline;
            if (hash % 23 == 0)
                colour = accent;
            else if (hash % 97 == 1)
                colour = shine;
            line[x] = colour;
        }
    }
    return image;
}


QByteArray LargestBenchPicture(const QString &folder)
{
    const QString name = folder + QStringLiteral("/largest.gif");
    QString problem;
    if (!WriteGif(name, BenchTilePicture(0x5C, MaxTileSide), &problem))
        return {};
    return Fixtures::readFile(name);
}

void LinkTilePictures(const QString &folder, const QString &prefix, const QString &target)
{
    QDir().mkpath(folder);
    // The counter is an int because a quint8 could never reach 256. Hard links need target on the
    // same file system as folder.
    for (int tile = 0; tile < 256; ++tile)
        ::link(QFile::encodeName(target).constData(),
               QFile::encodeName(QDir(folder).filePath(Expected::pictureName(prefix, quint8(tile)))).constData());
}
