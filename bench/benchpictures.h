#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

// The tile pictures the benchmarks read: side pixels square (BenchTileSide
// unless told) of pixel-art-like patterns that differ from tile to tile.
constexpr int BenchTileSide = 128;

QImage BenchTilePicture(quint8 tile, int side = BenchTileSide);

// The largest picture allowed, 1024 x 1024 in 256 colours of the bench's
// pattern, written to folder as largest.gif; empty when it cannot be.
QByteArray LargestBenchPicture(const QString &folder);

// Makes folder/<prefix><HEX>.gif for every tile a hard link to target: 256
// files that cost a read what 256 files in the page cache would.
void LinkTilePictures(const QString &folder, const QString &prefix, const QString &target);
