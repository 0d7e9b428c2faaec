#include "tileset/tileloader.h"

#include <QFile>
#include <QImageReader>

namespace {

// The logical screen of a GIF, which the decoder allocates whatever the size
// of the frame inside it: bytes 6 to 9, little endian, after the signature.
QSize screenSize(QFile &file)
{
    const QByteArray header = file.peek(10);
    if (header.size() < 10 || !header.startsWith("GIF"))
        return {};
    const auto byte = [&](int i) { return int(quint8(header[i])); };
    return {byte(6) | byte(7) << 8, byte(8) | byte(9) << 8};
}

} // namespace

TilePicture GifTileLoader::load(const QString &fileName, quint8 tile)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TilePicture::unreadable(tile, fileName, file.errorString());
    QImageReader reader(&file, "gif");
    reader.setDecideFormatFromContent(false);
    // The decoder allocates the logical screen; only a screen declared empty
    // makes it take the frame's size, which needs a scan of the file to find.
    QSize declared = screenSize(file);
    if (declared.isEmpty())
        declared = reader.size();
    if (declared.width() > m_maxSize.width() || declared.height() > m_maxSize.height()) {
        return TilePicture::unreadable(tile, fileName,
                                       QStringLiteral("it declares %1 x %2 pixels, more than a tile picture may have")
                                           .arg(declared.width())
                                           .arg(declared.height()));
    }
    QImage image = reader.read();
    if (image.isNull())
        return TilePicture::unreadable(tile, fileName, reader.errorString());
    // Opaque GIFs come as RGB32, the window's own format. Transparent ones are
    // premultiplied once here rather than at every repaint.
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return TilePicture::picture(std::move(image), tile, fileName);
}
