/*
 * Turns a tile picture file into a TilePicture in two steps: a read fills a TileFile with bytes or
 * a reason, and DecodeTileFile makes a picture or an unreadable mark of it. Opening by path and
 * opening within a folder both end in the same size-limited read. Failures travel as text in the
 * problem field, so decoding needs no access to the file.
 */
#include "tileset/tileloader.h"

#include "files/folder.h"
#include "files/regularfile.h"
#include "tileset/tiledecoder.h"

#include <QFile>

#include <new>

namespace {

std::optional<QByteArray> readWhole(RegularFile &file, QString *error)
{
    if (!file.isOpen()) {
        *error = file.isFolder() ? QStringLiteral("it is not a regular file") : file.problem();
        return std::nullopt;
    }
    const qint64 size = file.status().st_size;
    // Checked before the buffer is allocated: a file of exactly 16777216 bytes passes, one byte
    // more is refused.
    if (size > GifTileLoader::MaxFileSize) {
        *error = QStringLiteral("it is larger than 16 MiB, more than a tile picture may have");
        return std::nullopt;
    }
    // As much as the file holds, up to 16 MiB: more than there may be.
    QByteArray bytes;
    try {
        bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    } catch (const std::bad_alloc &) {
        *error = QStringLiteral("there is not enough memory to read it");
        return std::nullopt;
    }
    const qint64 count = file.readAt(0, bytes.data(), size, error);
    if (count < 0)
        return std::nullopt;
    // A file that shrank since it was opened is what it now is.
    bytes.truncate(qsizetype(count));
    return bytes;
}

TileFile readInto(TileFile file, RegularFile &opened)
{
    if (std::optional<QByteArray> bytes = readWhole(opened, &file.problem))
        file.bytes = std::move(*bytes);
    return file;
}

} // namespace

std::optional<QByteArray> ReadTileFile(const QString &fileName, QString *error)
{
    RegularFile file(fileName, RegularFile::Access::Read);
    return readWhole(file, error);
}

TileFile GifTileLoader::read(const QString &fileName, quint8 tile)
{
    RegularFile opened(fileName, RegularFile::Access::Read);
    return readInto({tile, fileName, {}, {}}, opened);
}

TileFile GifTileLoader::read(const Folder &folder, const QString &name, const QString &fileName, quint8 tile)
{
    if (!folder.isOpen())
        return read(fileName, tile);
    // Links followed, as the path would follow them.
    RegularFile opened(folder, Folder::entryName(name), RegularFile::Access::Read, RegularFile::Links::Follow);
    return readInto({tile, fileName, {}, {}}, opened);
}

TilePicture DecodeTileFile(TileFile file)
{
    // An empty file read without error has no problem text, so it goes on to the decoder, which
    // rejects it for lacking a GIF signature.
    if (!file.problem.isEmpty())
        return TilePicture::unreadable(file.tile, std::move(file.fileName), std::move(file.problem));
    QString problem;
    QImage image;
    try {
        // If this throws, image is not assigned and stays null, so the check below marks the file
        // unreadable just as it does when the decoder returns a failure.
        image = DecodeTileGif(file.bytes, &problem);
    } catch (const std::bad_alloc &) {
        problem = NoMemoryToDecode();
    }
    if (image.isNull())
        return TilePicture::unreadable(file.tile, std::move(file.fileName), std::move(problem));
    return TilePicture::picture(std::move(image), file.tile, std::move(file.fileName));
}
