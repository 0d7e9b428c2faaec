#include "tileset/tileloader.h"

#include "app/regularfile.h"
#include "tileset/tiledecoder.h"

std::optional<QByteArray> ReadTileFile(const QString &fileName, QString *error)
{
    RegularFile file(fileName, RegularFile::Access::Read);
    if (!file.isOpen()) {
        *error = file.isFolder() ? QStringLiteral("it is not a regular file") : file.problem();
        return std::nullopt;
    }
    const qint64 size = file.status().st_size;
    if (size > GifTileLoader::MaxFileSize) {
        *error = QStringLiteral("it is larger than 16 MiB, more than a tile picture may have");
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    const qint64 count = file.readAt(0, bytes.data(), size, error);
    if (count < 0)
        return std::nullopt;
    // A file that shrank since it was opened is what it now is.
    bytes.truncate(qsizetype(count));
    return bytes;
}

TileFile GifTileLoader::read(const QString &fileName, quint8 tile)
{
    TileFile file{tile, fileName, {}, {}};
    if (std::optional<QByteArray> bytes = ReadTileFile(fileName, &file.problem))
        file.bytes = std::move(*bytes);
    return file;
}

TilePicture DecodeTileFile(TileFile file)
{
    if (!file.problem.isEmpty())
        return TilePicture::unreadable(file.tile, std::move(file.fileName), std::move(file.problem));
    QString problem;
    QImage image = DecodeTileGif(file.bytes, &problem);
    if (image.isNull())
        return TilePicture::unreadable(file.tile, std::move(file.fileName), std::move(problem));
    return TilePicture::picture(std::move(image), file.tile, std::move(file.fileName));
}
