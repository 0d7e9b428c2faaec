#pragma once

#include <QImage>
#include <QtGlobal>

// The tile pictures the benchmarks read: side pixels square (BenchTileSide
// unless told) of pixel-art-like patterns that differ from tile to tile.
constexpr int BenchTileSide = 128;

QImage BenchTilePicture(quint8 tile, int side = BenchTileSide);
