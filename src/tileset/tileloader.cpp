#include "tileset/tileloader.h"

#include <QImageReader>

TilePicture GifTileLoader::load(const QString &fileName, quint8 tile)
{
    QImageReader reader(fileName, "gif");
    reader.setDecideFormatFromContent(false);
    const QSize declared = reader.size();
    if (declared.isValid() && (declared.width() > m_maxSize.width() || declared.height() > m_maxSize.height())) {
        return TilePicture::unreadable(tile, fileName,
                                       QStringLiteral("it declares %1 x %2 pixels, more than a tile picture may have")
                                           .arg(declared.width())
                                           .arg(declared.height()));
    }
    QImage image = reader.read();
    if (image.isNull())
        return TilePicture::unreadable(tile, fileName, reader.errorString());
    // Painting premultiplied pixels needs no conversion at every repaint.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return TilePicture::picture(std::move(image), tile, fileName);
}
