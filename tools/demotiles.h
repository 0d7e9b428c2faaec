#pragma once

#include <QImage>
#include <QtGlobal>

// A recognisable picture for every tile number: a colour and a pattern of
// its own, with the number in hex, in few enough colours for a GIF.
QImage DemoTile(quint8 tile, int size);
