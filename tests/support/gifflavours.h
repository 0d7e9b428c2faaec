#pragma once

#include <QByteArray>
#include <QRect>
#include <QRgb>
#include <QSize>

// GIF files of the forms a tile picture may take, written by giflib into
// memory. Every frame's pixels follow one pattern that meets every colour of
// its table, so a wrong table, row order or offset shows in the decoded
// picture.
namespace GifFlavours {

struct Flavour
{
    bool gif89 = true;
    QSize screen{16, 16};
    int background = 0;   // the screen's background colour index
    bool globalMap = true;
    QRect frame{0, 0, 16, 16};
    bool localMap = false; // every frame gets a table of its own
    bool interlaced = false;
    int transparent = -1;  // the index a Graphic Control Extension makes transparent, or -1 for none
    int frames = 1;
    int colourBits = 4;    // tables of 1 << colourBits colours
};

// The colour at index i of the global and of the local tables.
QRgb globalColour(int index);
QRgb localColour(int index);

// The colour index at (x, y) of frame number frame, frame coordinates.
int pixelIndex(int x, int y, int frame, int colourBits);

// The file, or nothing when giflib refuses to write it.
QByteArray write(const Flavour &flavour);

// Where the first frame's image descriptor (its ',') lies in write()'s file.
int firstDescriptorAt(const Flavour &flavour);

// Puts value, little endian, into bytes at offset: how a test makes a header
// declare what giflib would not write.
void patchWord(QByteArray &bytes, int offset, int value);

} // namespace GifFlavours
