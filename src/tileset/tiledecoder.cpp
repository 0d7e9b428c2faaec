#include "tileset/tiledecoder.h"

#include "files/errortext.h"

#include <gif_lib.h>

#include <QPainter>

#include <array>
#include <cstring>
#include <memory>

namespace {

// What a colour looks like once the transparent index has taken its alpha.
constexpr QRgb Transparent = 0x00FFFFFF;

int word(const QByteArray &bytes, qsizetype at)
{
    return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8;
}

bool fitsATile(int width, int height)
{
    return width >= 1 && width <= MaxTileSide && height >= 1 && height <= MaxTileSide;
}

QImage fail(QString *error, const QString &reason)
{
    SetError(error, reason);
    return {};
}

QImage failCutShort(QString *error)
{
    return fail(error, QStringLiteral("it is cut short"));
}

QImage failTooLarge(QString *error, int width, int height)
{
    return fail(error, QStringLiteral("it declares a %1 x %2 picture, more than a tile picture may have")
                           .arg(width)
                           .arg(height));
}

QImage failDamaged(QString *error)
{
    return fail(error, QStringLiteral("it is damaged"));
}

QImage failNoMemory(QString *error)
{
    return fail(error, NoMemoryToDecode());
}

// giflib reads the file from memory through this. The frame's height is
// handed over one row larger than the file declares: giflib then never counts
// the frame as finished, and so never goes on after its last row to skip the
// rest of the image data, which may run on for megabytes or be cut short.
struct Input
{
    const QByteArray &bytes;
    qsizetype position = 0;
    qsizetype heightAt = -1;
    int height = 0;

    bool ranOut() const { return position >= bytes.size(); }
};

int readInput(GifFileType *gif, GifByteType *into, int length)
{
    Input &input = *static_cast<Input *>(gif->UserData);
    const qsizetype start = input.position;
    const int count = int(qMin<qsizetype>(length, input.bytes.size() - start));
    std::memcpy(into, input.bytes.constData() + start, std::size_t(count));
    for (int i = 0; input.heightAt >= 0 && i < 2; ++i) {
        const qsizetype at = input.heightAt + i;
        if (at >= start && at < start + count)
            into[at - start] = GifByteType((input.height + 1) >> (8 * i));
    }
    input.position += count;
    return count;
}

// Why giflib stopped. A failure once the bytes ran out is a file cut short,
// whatever giflib says: it does not always say. So is image data that ends,
// by its end code or by its last block, before the frame is full.
QImage failGif(QString *error, int code, const Input &input)
{
    if (input.ranOut() || code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON
        || code == D_GIF_ERR_IMAGE_DEFECT)
        return failCutShort(error);
    if (code == D_GIF_ERR_NOT_ENOUGH_MEM)
        return failNoMemory(error);
    return failDamaged(error);
}

QImage failGif(QString *error, const GifFileType *gif)
{
    return failGif(error, gif->Error, *static_cast<const Input *>(gif->UserData));
}

struct CloseGif
{
    void operator()(GifFileType *gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, CloseGif>;

QRgb rgb(const ColorMapObject &map, int index)
{
    const GifColorType &colour = map.Colors[index];
    return qRgb(colour.Red, colour.Green, colour.Blue);
}

// The colour of every index as the picture stores it. An index past the
// table, and any index of a file without tables, come out as Qt's reader
// gives them.
std::array<QRgb, 256> colourTable(const ColorMapObject *map, int mapSize, int transparent)
{
    std::array<QRgb, 256> table;
    for (int index = 0; index < 256; ++index) {
        QRgb colour = Transparent;
        if (!map && index <= mapSize)
            colour = 0;
        else if (map && index < mapSize)
            colour = rgb(*map, index);
        if (index == transparent)
            colour &= Transparent;
        if (transparent >= 0)
            table[std::size_t(index)] = qAlpha(colour) ? colour : 0;
        else
            table[std::size_t(index)] = colour | 0xFF000000;
    }
    return table;
}

// What lies around a frame that leaves part of the screen uncovered: the
// screen's background colour, which indexes the global table.
QRgb background(const GifFileType &gif, int transparent)
{
    if (transparent >= 0)
        return 0;
    if (!gif.SColorMap)
        return 0xFF000000;
    if (gif.SBackGroundColor >= gif.SColorMap->ColorCount)
        return 0xFFFFFFFF;
    return rgb(*gif.SColorMap, gif.SBackGroundColor);
}

// Visits the rows of a frame in the order its image data holds them, until
// visit returns false.
template<typename Visit>
bool forEachRow(int height, bool interlaced, Visit visit)
{
    static constexpr int Passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            if (!visit(y))
                return false;
        return true;
    }
    for (const auto &[first, step] : Passes)
        for (int y = first; y < height; y += step)
            if (!visit(y))
                return false;
    return true;
}

// Whether the image data starting at position, for a frame of the given
// number of pixels, holds more than MaxClearCodes clear codes before the
// frame can be full. Follows giflib's code widths; every other code gives at
// least one pixel, so no code past the pixels'th is ever decoded.
bool tooManyClearCodes(const QByteArray &bytes, qsizetype position, int codeSize, qint64 pixels)
{
    constexpr int LargestCode = 4095;
    constexpr int WidestCode = 12;
    // Each clear code takes codeSize + 1 bits at least: a file too short to
    // hold more than the limit needs no look.
    if ((bytes.size() - position) * 8 < qint64(MaxClearCodes + 1) * (codeSize + 1))
        return false;
    const int clear = 1 << codeSize;
    const int end = clear + 1;
    int running = end + 1;
    int width = codeSize + 1;
    int limit = 1 << width;
    quint32 pending = 0;
    int pendingBits = 0;
    int clears = 0;
    qint64 codes = 0;
    qsizetype blockEnd = position;
    while (codes < pixels) {
        while (pendingBits < width) {
            if (position == blockEnd) {
                if (position >= bytes.size() || bytes[position] == 0)
                    return false;
                blockEnd = position + 1 + quint8(bytes[position]);
                ++position;
            }
            if (position >= bytes.size())
                return false;
            pending |= quint32(quint8(bytes[position++])) << pendingBits;
            pendingBits += 8;
        }
        const int code = int(pending & ((1u << width) - 1));
        pending >>= width;
        pendingBits -= width;
        if (running < LargestCode + 2 && ++running > limit && width < WidestCode) {
            limit <<= 1;
            ++width;
        }
        if (code == end)
            return false;
        if (code == clear) {
            if (++clears > MaxClearCodes)
                return true;
            running = end + 1;
            width = codeSize + 1;
            limit = 1 << width;
        } else {
            ++codes;
        }
    }
    return false;
}

// Which of from pixels each of to pixels shows, to being at most from, when a
// line of them is painted into a shorter one with the filtering the cells
// paint with: asked of Qt's painting itself, on a line of numbered pixels.
std::array<int, MaxKeptSide> paintedPositions(int from, int to, Qt::Orientation orientation)
{
    std::array<int, MaxKeptSide> positions{};
    const bool across = orientation == Qt::Horizontal;
    QImage numbered(across ? from : 1, across ? 1 : from, QImage::Format_RGB32);
    for (int i = 0; i < from; ++i)
        numbered.setPixel(across ? i : 0, across ? 0 : i, 0xFF000000u | quint32(i));
    QImage painted(across ? to : 1, across ? 1 : to, QImage::Format_RGB32);
    QPainter painter(&painted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(painted.rect(), numbered);
    painter.end();
    for (int i = 0; i < to; ++i)
        positions[std::size_t(i)] = int(painted.pixel(across ? i : 0, across ? 0 : i) & 0xFFFFFF);
    return positions;
}

// The frame whose descriptor giflib has just read, height as the file
// declares it, decoded straight into the picture as it is kept: only the
// rows and columns that the kept picture shows are looked up and stored.
QImage decodeFrame(GifFileType *gif, int height, quint8 screenFlags, int transparent, QString *error)
{
    const int screenWidth = gif->SWidth;
    const int screenHeight = gif->SHeight;
    const GifImageDesc &frame = gif->Image;
    const int left = frame.Left;
    const int top = frame.Top;
    const int width = frame.Width;

    const QSize kept = QSize(screenWidth, screenHeight).boundedTo({MaxKeptSide, MaxKeptSide});
    QImage image(kept, transparent >= 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return failNoMemory(error);
    if (left > 0 || top > 0 || width < screenWidth || height < screenHeight)
        image.fill(background(*gif, transparent));

    const ColorMapObject *map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    // Without any table the screen's flags still give a size.
    const int mapSize = map ? map->ColorCount : 2 << (screenFlags & 7);
    const std::array<QRgb, 256> colours = colourTable(map, mapSize, transparent);

    // The kept row that shows each screen row, if any.
    std::array<int, MaxTileSide> keptRow;
    keptRow.fill(-1);
    if (kept.height() == screenHeight) {
        for (int y = 0; y < screenHeight; ++y)
            keptRow[std::size_t(y)] = y;
    } else {
        const std::array<int, MaxKeptSide> rows = paintedPositions(screenHeight, kept.height(), Qt::Vertical);
        for (int y = 0; y < kept.height(); ++y)
            keptRow[std::size_t(rows[std::size_t(y)])] = y;
    }
    // The screen column each kept column shows, and the kept columns that
    // show the frame.
    std::array<int, MaxKeptSide> columns;
    if (kept.width() == screenWidth) {
        for (int x = 0; x < screenWidth; ++x)
            columns[std::size_t(x)] = x;
    } else {
        columns = paintedPositions(screenWidth, kept.width(), Qt::Horizontal);
    }
    int firstColumn = 0;
    while (firstColumn < kept.width() && columns[std::size_t(firstColumn)] < left)
        ++firstColumn;
    int endColumn = firstColumn;
    while (endColumn < kept.width() && columns[std::size_t(endColumn)] < left + width)
        ++endColumn;

    std::array<GifPixelType, MaxTileSide> line;
    const bool full = forEachRow(height, frame.Interlace, [&](int row) {
        if (DGifGetLine(gif, line.data(), width) != GIF_OK)
            return false;
        const int y = top + row;
        const int keptY = y < screenHeight ? keptRow[std::size_t(y)] : -1;
        if (keptY >= 0) {
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(keptY));
            for (int x = firstColumn; x < endColumn; ++x)
                out[x] = colours[line[std::size_t(columns[std::size_t(x)] - left)]];
        }
        return true;
    });
    if (!full)
        return failGif(error, gif);
    return image;
}

} // namespace

QString NoMemoryToDecode()
{
    return QStringLiteral("there is not enough memory to decode it");
}

qint64 DeclaredTilePixels(const QByteArray &bytes)
{
    if (bytes.size() < 13)
        return 0;
    return qint64(word(bytes, 6)) * word(bytes, 8);
}

QImage DecodeTileGif(const QByteArray &bytes, QString *error)
{
    if (!bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a"))
        return fail(error, QStringLiteral("it is not a GIF file"));
    // Signature, screen width and height, flags, background, aspect.
    if (bytes.size() < 13)
        return failCutShort(error);
    if (!fitsATile(word(bytes, 6), word(bytes, 8)))
        return failTooLarge(error, word(bytes, 6), word(bytes, 8));
    const quint8 screenFlags = quint8(bytes[10]);

    Input input{bytes};
    int code = 0;
    const GifHandle gif(DGifOpen(&input, readInput, &code));
    if (!gif)
        return failGif(error, code, input);

    int transparent = -1;
    // Records and blocks of a few bytes each could otherwise fill 16 MiB.
    int blocks = 0;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK)
            return failGif(error, gif.get());
        if (type == TERMINATE_RECORD_TYPE)
            return fail(error, QStringLiteral("it holds no picture"));

        if (type == EXTENSION_RECORD_TYPE) {
            if (++blocks > MaxBlocksBeforeFrame)
                return failDamaged(error);
            int function = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif.get(), &function, &block) != GIF_OK)
                return failGif(error, gif.get());
            if (function == GRAPHICS_EXT_FUNC_CODE && block) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) != GIF_OK)
                    return failGif(error, D_GIF_ERR_WRONG_RECORD, input);
                transparent = control.TransparentColor;
            }
            while (block) {
                if (++blocks > MaxBlocksBeforeFrame)
                    return failDamaged(error);
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK)
                    return failGif(error, gif.get());
            }
            continue;
        }

        // The first frame: left, top, width and height follow its separator.
        const qsizetype at = input.position;
        if (at + 8 > bytes.size())
            return failCutShort(error);
        const int width = word(bytes, at + 4);
        const int height = word(bytes, at + 6);
        if (!fitsATile(width, height))
            return failTooLarge(error, width, height);
        input.heightAt = at + 6;
        input.height = height;
        if (DGifGetImageDesc(gif.get()) != GIF_OK)
            return failGif(error, gif.get());
        // giflib has read the code size; the image data's blocks follow.
        const int codeSize = quint8(bytes[input.position - 1]);
        if (tooManyClearCodes(bytes, input.position, codeSize, qint64(width) * height))
            return failDamaged(error);
        return decodeFrame(gif.get(), height, screenFlags, transparent, error);
    }
}
