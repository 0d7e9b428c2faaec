// Writes a demo folder: demo.sts, the 256 pictures demo0.gif .. demoFF.gif,
// level.gs0, a savestate whose layout block holds a small level, and
// level.bin, the game that shows it in the emulator.
//   mirvo_make_demo FOLDER            writes the files FOLDER lacks, and no other
//   mirvo_make_demo --restore FOLDER  also puts back every file that differs, naming each
// A user edits the build folder's demo, and every build runs the first form:
// only the second replaces a file.

#include "demotiles.h"
#include "gifwriter.h"
#include "savestate/savestate.h"
#include "tileset/tilenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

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

void putLittleEndian(QByteArray &state, qsizetype offset, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        state[offset + i] = char(value >> (8 * i));
}

// What the emulator needs to run the savestate: its signature, and the
// processor stopped at the demo game's start, right after the cartridge
// header, in supervisor mode with interrupts masked and the stack below the
// top of work RAM. The other chips' state before work RAM stays zero: the
// game sets up the video chip itself and holds the sound processor.
void putProcessorState(QByteArray &state)
{
    state.replace(0, 5, QByteArray("GST\x40\xE0", 5));
    constexpr quint32 stack = 0xFFFE00;
    putLittleEndian(state, 0xA0 + 7 * 4, stack, 4); // A7
    putLittleEndian(state, 0xC8, 0x200, 4);         // PC
    putLittleEndian(state, 0xD0, 0x2700, 2);        // SR
    putLittleEndian(state, 0xD2, stack, 4);         // USP
    putLittleEndian(state, 0xD6, stack, 4);         // SSP
}

QByteArray demoSavestate()
{
    // Work RAM starts at 0x2478.
    constexpr qsizetype workRam = 0x2478;
    QByteArray state(Savestate::ImageSize, char(0));
    QRandomGenerator random(1995);
    for (qsizetype i = workRam; i < state.size(); ++i)
        state[i] = char(random.bounded(256));
    putProcessorState(state);
    state.replace(Savestate::LayoutOffset, Savestate::LayoutSize, demoLayout());
    return state;
}

struct DemoFile
{
    QString name;
    std::function<bool(const QString &fileName)> write;
};

QList<DemoFile> demoFiles()
{
    QList<DemoFile> files;
    for (int tile = 0; tile < 256; ++tile) {
        files.append({TilePictureName(QString(), QStringLiteral("demo"), quint8(tile)), [tile](const QString &fileName) {
                          QString error;
                          return WriteGif(fileName, DemoTile(quint8(tile), 32), &error)
                                 || fail(QStringLiteral("Could not write %1: %2").arg(fileName, error));
                      }});
    }
    files.append({QStringLiteral("level.gs0"), [](const QString &fileName) { return writeFile(fileName, demoSavestate()); }});
#ifdef MIRVO_DEMO_GAME
    files.append({QStringLiteral("level.bin"), [](const QString &fileName) {
                      QFile game(QStringLiteral(":/demo/level.bin"));
                      return game.open(QIODevice::ReadOnly) && writeFile(fileName, game.readAll());
                  }});
#endif
    files.append({QStringLiteral("demo.sts"), [](const QString &fileName) {
                      return writeFile(fileName, "demo,256 tiles of 32 x 32 pixels\n");
                  }});
    return files;
}

bool sameBytes(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}

} // namespace

int main(int argc, char *argv[])
{
    const bool restore = argc == 3 && qstrcmp(argv[1], "--restore") == 0;
    if (argc != 2 && !restore)
        return fail(QStringLiteral("usage: mirvo_make_demo [--restore] FOLDER")), 2;
    const QString path = QString::fromLocal8Bit(argv[argc - 1]);
    const QDir folder(path);
    if (!folder.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("Could not create %1").arg(path)), 1;

    QList<DemoFile> files = demoFiles();
    if (!restore) {
        files.removeIf([&folder](const DemoFile &file) { return QFileInfo::exists(folder.filePath(file.name)); });
        if (files.isEmpty())
            return 0;
    }
    // The pictures' numbers are drawn in a font.
    QGuiApplication app(argc, argv);
    // Each file is written whole beside its place, then renamed into it: a
    // build stopped halfway leaves no half-written file that counts as there.
    QTemporaryDir scratch(folder.filePath(QStringLiteral(".mirvo-demo-XXXXXX")));
    if (!scratch.isValid())
        return fail(QStringLiteral("Could not create a folder in %1: %2").arg(path, scratch.errorString())), 1;
    int replaced = 0;
    for (const DemoFile &file : files) {
        const QString written = scratch.filePath(file.name);
        const QString target = folder.filePath(file.name);
        if (!file.write(written))
            return 1;
        if (QFileInfo::exists(target)) {
            if (sameBytes(written, target))
                continue;
            if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0)
                return fail(QStringLiteral("Could not replace %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)))), 1;
            std::printf("Replaced %s, which differed from the demo\n", qPrintable(target));
            ++replaced;
            continue;
        }
        // Never over a file that appeared meanwhile.
        QFile moved(written);
        if (!moved.rename(target))
            return fail(QStringLiteral("Could not write %1: %2").arg(target, moved.errorString())), 1;
        if (restore) {
            std::printf("Wrote %s, which was missing\n", qPrintable(target));
            ++replaced;
        }
    }
    if (restore && replaced == 0)
        std::printf("%s holds the demo as written: nothing replaced\n", qPrintable(path));
    return 0;
}
