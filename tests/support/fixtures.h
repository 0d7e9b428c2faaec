#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <functional>

// Test fixtures on disk: savestate files and tilesets of real GIF pictures.
namespace Fixtures {

// A savestate-sized block of bytes that differ from offset to offset, so a
// byte written to the wrong place shows.
QByteArray savestateBytes(qint64 size = 140408, quint32 seed = 7);

void writeFile(const QString &fileName, const QByteArray &bytes);
// Puts a new file of that name in place, as a program that saves by writing
// a copy and renaming it over the old one does: another inode, same name.
void replaceFile(const QString &fileName, const QByteArray &bytes);
// Sets the file's modification time, to the nanosecond.
void setModified(const QString &fileName, qint64 seconds, long nanoseconds);
QByteArray readFile(const QString &fileName);

// The colour of tile n in a test tileset; unique per tile and per set.
QColor tileColour(quint8 tile, int set = 0);

// Writes folder/<prefix><HEX>.gif with giflib for every tile whose picture(tile)
// is not null. False with the reason in error when one cannot be written.
bool writeTilePictures(const QString &folder, const QString &prefix, const std::function<QImage(quint8)> &picture,
                       QString *error);

// Writes folder/<prefix><HEX>.gif for every tile for which wanted(tile) holds
// (default: all 256), each a solid 16 x 16 picture of tileColour(tile, set).
void writeTileset(const QString &folder, const QString &prefix, int set = 0,
                  const std::function<bool(int)> &wanted = {});

// Writes a description file whose text is exactly text.
QString writeDescription(const QString &folder, const QString &name, const QByteArray &text);

} // namespace Fixtures
