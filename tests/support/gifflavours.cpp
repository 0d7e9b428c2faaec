/*
 * Encodes a GIF with giflib, with appendTo collecting the bytes in a QByteArray. The write
 * function puts out the screen and global table, then putFrame adds each frame: the optional
 * control extension, the descriptor with any local table, and the rows. A test can work out the
 * expected pixels from the colour functions and pixelIndex. The sum in firstDescriptorAt follows
 * this block order, so the two must change together.
 */
#include "support/gifflavours.h"

#include <gif_lib.h>

#include <vector>

namespace GifFlavours {

namespace {

// giflib takes any count other than length as a failed write.
int appendTo(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// The caller frees the map. giflib wants a power of two as the number of colours, which the shift
// gives.
ColorMapObject *makeMap(int colourBits, QRgb (*colour)(int))
{
    std::vector<GifColorType> colours(std::size_t(1) << colourBits);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const QRgb rgb = colour(int(i));
        colours[i] = GifColorType{GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb))};
    }
    return GifMakeMapObject(int(colours.size()), colours.data());
}

// The rows of a frame in the order the file holds them.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // The four interlace passes of GIF: a height of 16 gives 0, 8, then 4, 12, then 2, 6, 10, 14,
    // then the odd rows.
    for (const auto &[first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < height; y += step)
            rows.push_back(y);
    return rows;
}

bool putFrame(GifFileType *gif, const Flavour &flavour, int frame)
{
    // The extension applies to the image after it, so it has to precede the descriptor.
    if (flavour.transparent >= 0) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 10, flavour.transparent};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK)
            return false;
    }
    ColorMapObject *local = flavour.localMap ? makeMap(flavour.colourBits, localColour) : nullptr;
    const QRect &area = flavour.frame;
    bool ok = EGifPutImageDesc(gif, area.x(), area.y(), area.width(), area.height(), flavour.interlaced, local)
              == GIF_OK;
    // giflib keeps a copy of its own, so this one is freed whether or not the call succeeded; null
    // is accepted.
    GifFreeMapObject(local);
    std::vector<GifPixelType> line(std::size_t(area.width()));
    // y is the row in the picture, not its place in the file, so interlaced and plain files decode
    // alike.
    for (int y : rowOrder(area.height(), flavour.interlaced)) {
        for (int x = 0; x < area.width(); ++x)
            line[std::size_t(x)] = GifPixelType(pixelIndex(x, y, frame, flavour.colourBits));
        ok = ok && EGifPutLine(gif, line.data(), area.width()) == GIF_OK;
    }
    return ok;
}

} // namespace

QRgb globalColour(int index)
{
    // The masks wrap each channel: index 4 gives (168, 206, 41), its blue being 297 - 256.
    return qRgb((index * 37 + 20) & 0xFF, (250 - index * 11) & 0xFF, (index * 73 + 5) & 0xFF);
}

QRgb localColour(int index)
{
    return qRgb((index * 53 + 100) & 0xFF, (index * 29 + 7) & 0xFF, (200 - index * 17) & 0xFF);
}

// For (5, 2) in frame 1 with 4 bits: 6 + 10 + 7 + 1 = 24, and 24 % 16 is index 8.
int pixelIndex(int x, int y, int frame, int colourBits)
{
    // Runs of two along a row, shifted from row to row and frame to frame.
    return (x / 2 * 3 + y * 5 + frame * 7 + (x * y) % 3) % (1 << colourBits);
}

QByteArray write(const Flavour &flavour)
{
    QByteArray bytes;
    int code = 0;
    GifFileType *gif = EGifOpen(&bytes, appendTo, &code);
    if (!gif)
        return {};
    EGifSetGifVersion(gif, flavour.gif89);
    ColorMapObject *global = flavour.globalMap ? makeMap(flavour.colourBits, globalColour) : nullptr;
    bool ok = EGifPutScreenDesc(gif, flavour.screen.width(), flavour.screen.height(), flavour.colourBits,
                                flavour.background, global)
              == GIF_OK;
    GifFreeMapObject(global);
    for (int frame = 0; ok && frame < flavour.frames; ++frame)
        ok = putFrame(gif, flavour, frame);
    // The close is tested first so that it runs even after a failed frame.
    if (EGifCloseFile(gif, &code) != GIF_OK || !ok)
        return {};
    return bytes;
}

int firstDescriptorAt(const Flavour &flavour)
{
    // Six bytes of signature and version, seven of screen descriptor, three for each colour, eight
    // for the control extension. The default flavour gives 13 + 48 = 61, or 69 with a transparent
    // index.
    const int header = 6 + 7;
    const int globalMap = flavour.globalMap ? 3 << flavour.colourBits : 0;
    const int control = flavour.transparent >= 0 ? 8 : 0;
    return header + globalMap + control;
}

// Both offset and offset + 1 must lie within bytes. 300 is stored as 2C 01.
void patchWord(QByteArray &bytes, int offset, int value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8 & 0xFF);
}

} // namespace GifFlavours
