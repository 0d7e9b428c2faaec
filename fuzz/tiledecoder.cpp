// The tile picture decoder on any bytes: it must return a picture within the
// limits or a reason, never crash, read out of bounds or allocate wildly.

#include "tileset/tiledecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QImage image = DecodeTileGif(bytes, &error);
    if (image.isNull() == error.isEmpty())
        std::abort();
    if (!image.isNull()
        && (image.width() > MaxKeptSide || image.height() > MaxKeptSide
            || (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)))
        std::abort();
    return 0;
}
