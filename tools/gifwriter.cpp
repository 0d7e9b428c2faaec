#include "gifwriter.h"

#include <gif_lib.h>

#include <QFile>

#include <optional>
#include <vector>

namespace {

QString gifError(int code)
{
    const char *text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code);
}

// The picture on an 8-bit palette. Pixels of alpha 0 all take one more
// entry, after the colours of the others, which becomes *transparent.
std::optional<QImage> palettise(const QImage &image, int *transparent, QString *error)
{
    const Qt::ImageConversionFlags flags = Qt::ThresholdDither | Qt::AvoidDither;
    *transparent = NO_TRANSPARENT_COLOR;
    QList<QPoint> clear;
    QImage opaque = image.convertToFormat(QImage::Format_ARGB32);
    std::optional<QRgb> filler;
    for (int y = 0; image.hasAlphaChannel() && y < opaque.height(); ++y) {
        for (int x = 0; x < opaque.width(); ++x) {
            if (qAlpha(opaque.pixel(x, y)) == 0)
                clear.append({x, y});
            else if (!filler)
                filler = opaque.pixel(x, y);
        }
    }
    if (clear.isEmpty())
        return image.convertToFormat(QImage::Format_Indexed8, flags);

    // The clear pixels borrow a colour the picture has anyway, so it costs no entry.
    for (const QPoint &pixel : std::as_const(clear))
        opaque.setPixel(pixel, filler.value_or(qRgb(0, 0, 0)));
    QImage indexed = opaque.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, flags);
    QList<QRgb> table = indexed.colorTable();
    if (table.size() >= 256) {
        *error = QStringLiteral("a picture with transparent pixels may have at most 255 colours");
        return std::nullopt;
    }
    *transparent = int(table.size());
    table.append(qRgb(0, 0, 0));
    indexed.setColorTable(table);
    for (const QPoint &pixel : std::as_const(clear))
        indexed.setPixel(pixel, uint(*transparent));
    return indexed;
}

int writeToFile(GifFileType *gif, const GifByteType *bytes, int length)
{
    return int(static_cast<QFile *>(gif->UserData)->write(reinterpret_cast<const char *>(bytes), length));
}

} // namespace

bool WriteGif(const QString &fileName, const QImage &image, QString *error)
{
    int transparent = NO_TRANSPARENT_COLOR;
    const std::optional<QImage> palettised = palettise(image, &transparent, error);
    if (!palettised)
        return false;
    const QImage &indexed = *palettised;
    const QList<QRgb> table = indexed.colorTable();

    // giflib wants a power-of-two colour map of 2 to 256 entries.
    int mapSize = 2;
    while (mapSize < table.size())
        mapSize *= 2;
    std::vector<GifColorType> colours(mapSize, GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < table.size(); ++i)
        colours[i] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};

    // giflib's own file opening makes files of mode 0600; a QFile's get the
    // modes the user's umask gives, as any other program's do.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    int code = 0;
    GifFileType *gif = EGifOpen(&file, writeToFile, &code);
    if (!gif) {
        *error = gifError(code);
        return false;
    }
    if (transparent != NO_TRANSPARENT_COLOR)
        EGifSetGifVersion(gif, true); // the control extension is GIF89a
    ColorMapObject *map = GifMakeMapObject(mapSize, colours.data());
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK;
    if (ok && transparent != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifByteType *>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    if (!ok)
        *error = gifError(gif->Error);
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        *error = gifError(code);
        ok = false;
    }
    if (ok && !file.flush()) {
        *error = file.errorString();
        ok = false;
    }
    if (!ok && file.error() != QFileDevice::NoError)
        *error = file.errorString();
    return ok;
}
