// Writes a demo folder: demo.sts, the 256 pictures demo0.gif .. demoFF.gif,
// and level.gs0, a savestate-sized file whose layout block holds a small level.

#include "demotiles.h"
#include "gifwriter.h"
#include "savestate/savestate.h"
#include "tileset/tilenames.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdio>

namespace {

bool fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return false;
}

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return fail(QStringLiteral("Could not write %1: %2").arg(fileName, file.errorString()));
    return true;
}

// Sky above rolling ground, with platforms, blocks and a cave below.
QByteArray demoLayout()
{
    QByteArray layout(Savestate::LayoutSize, char(0));
    auto put = [&](int row, int column, int tile) {
        if (row * 256 + column < layout.size())
            layout[row * 256 + column] = char(tile);
    };
    for (int column = 0; column < 128; ++column) {
        const int ground = 3 + (column / 7) % 3;
        for (int row = 1; row <= 16; ++row)
            put(row, column, row < ground ? 0x01 : (row == ground ? 0x12 : 0x24));
        if (column % 11 >= 4 && column % 11 <= 6)
            put(ground - 2, column, 0x33);
        if (column % 13 == 2)
            put(ground - 1, column, 0x47);
        if (column % 17 >= 3 && column % 17 <= 9)
            for (int row = 9; row <= 11; ++row)
                put(row, column, 0x01);
    }
    return layout;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("usage: mirvo_make_demo FOLDER")), 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("Could not create %1").arg(folder.path())), 1;

    for (int tile = 0; tile < 256; ++tile) {
        QString error;
        const QString name = folder.filePath(TilePictureName(QString(), QStringLiteral("demo"), quint8(tile)));
        if (!WriteGif(name, DemoTile(quint8(tile), 32), &error))
            return fail(QStringLiteral("Could not write %1: %2").arg(name, error)), 1;
    }

    QByteArray state(Savestate::ImageSize, char(0));
    QRandomGenerator random(1995);
    for (char &byte : state)
        byte = char(random.bounded(256));
    state.replace(Savestate::LayoutOffset, Savestate::LayoutSize, demoLayout());

    const bool ok = writeFile(folder.filePath(QStringLiteral("level.gs0")), state)
                    && writeFile(folder.filePath(QStringLiteral("demo.sts")), "demo,256 tiles of 32 x 32 pixels\n");
    return ok ? 0 : 1;
}
