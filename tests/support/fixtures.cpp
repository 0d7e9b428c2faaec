/*
 * Builds the files that tests work on. Picture names come from Expected and the files from
 * WriteGif; writeTileset hands solid pictures to writeTilePictures, which does the writing. The
 * void helpers report failures through QtTest macros, which return from the helper alone, so the
 * caller goes on and has to check for itself.
 */
#include "support/fixtures.h"

#include "gifwriter.h"
#include "support/expected.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>
#ifdef Q_OS_WIN
#include <QDateTime>

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace Fixtures {

QByteArray savestateBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Starts a xorshift generator, so the same seed gives the same bytes. The + 1 keeps seed 0
    // from starting at zero, a state xorshift never leaves.
    quint32 x = seed * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x & 0xFF);
    }
    return bytes;
}

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        QFAIL(qPrintable(QStringLiteral("fixture %1: %2").arg(fileName, file.errorString())));
}

void replaceFile(const QString &fileName, const QByteArray &bytes)
{
    // The copy lies in the same folder, so the rename stays within one file system.
    const QString copy = fileName + QStringLiteral(".new");
    writeFile(copy, bytes);
#ifdef Q_OS_WIN
    QVERIFY(MoveFileExW(reinterpret_cast<const wchar_t *>(copy.utf16()), reinterpret_cast<const wchar_t *>(fileName.utf16()),
                        MOVEFILE_REPLACE_EXISTING));
#else
    QCOMPARE(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(fileName).constData()), 0);
#endif
}

void setModified(const QString &fileName, qint64 seconds, long nanoseconds)
{
#ifdef Q_OS_WIN
    // Windows keeps the time to 100 ns, and QFile to the millisecond.
    QFile file(fileName);
    // ReadWrite, because WriteOnly alone would truncate the file.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000, Qt::UTC),
                             QFileDevice::FileModificationTime));
#else
    // The first entry is the access time, which UTIME_OMIT leaves alone.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), nanoseconds}};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0), 0);
#endif
}

QByteArray readFile(const QString &fileName)
{
    // A file that cannot be opened gives the same empty array as an empty file.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QColor tileColour(quint8 tile, int set)
{
    // Red alone tells the tiles of a set apart. Tile 10 of set 1 is (10, 128, 2), as 255 - 10 + 13
    // = 258 wraps to 2.
    return QColor(tile, (set * 97 + 31) & 0xFF, (255 - tile + set * 13) & 0xFF);
}

bool writeTilePictures(const QString &folder, const QString &prefix, const std::function<QImage(quint8)> &picture,
                       QString *error)
{
    QDir().mkpath(folder);
    // An int, since a quint8 would wrap from 255 to 0 and never end the loop.
    for (int tile = 0; tile < 256; ++tile) {
        const QImage image = picture(quint8(tile));
        if (image.isNull())
            continue;
        const QString name = QDir(folder).filePath(Expected::pictureName(prefix, quint8(tile)));
        QString problem;
        if (!WriteGif(name, image, &problem)) {
            *error = QStringLiteral("%1: %2").arg(name, problem);
            // Stops at the first failure; pictures already written stay in the folder.
            return false;
        }
    }
    return true;
}

void writeTileset(const QString &folder, const QString &prefix, int set, const std::function<bool(int)> &wanted)
{
    const auto solid = [&](quint8 tile) {
        // An empty wanted must be tested first, as calling an empty std::function throws.
        if (wanted && !wanted(tile))
            return QImage();
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(tileColour(tile, set));
        return image;
    };
    QString error;
    if (!writeTilePictures(folder, prefix, solid, &error))
        QFAIL(qPrintable(QStringLiteral("fixture %1").arg(error)));
}

QString writeDescription(const QString &folder, const QString &name, const QByteArray &text)
{
    QDir().mkpath(folder);
    const QString fileName = QDir(folder).filePath(name);
    writeFile(fileName, text);
    return fileName;
}

} // namespace Fixtures
