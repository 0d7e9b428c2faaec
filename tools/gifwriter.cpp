#include "gifwriter.h"

#include <gif_lib.h>

#include <QFile>

#include <vector>

namespace {

QString gifError(int code)
{
    const char *text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code);
}

} // namespace

bool WriteGif(const QString &fileName, const QImage &image, QString *error)
{
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QList<QRgb> table = indexed.colorTable();

    // giflib wants a power-of-two colour map of 2 to 256 entries.
    int mapSize = 2;
    while (mapSize < table.size())
        mapSize *= 2;
    std::vector<GifColorType> colours(mapSize, GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < table.size(); ++i)
        colours[i] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};

    int code = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(fileName).constData(), false, &code);
    if (!gif) {
        *error = gifError(code);
        return false;
    }
    ColorMapObject *map = GifMakeMapObject(mapSize, colours.data());
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifByteType *>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    if (!ok)
        *error = gifError(gif->Error);
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        *error = gifError(code);
        ok = false;
    }
    return ok;
}
