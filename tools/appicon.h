#pragma once

#include <QImage>

// The program's icon at size by size pixels: four level tiles in a dark
// frame. Every size is drawn from the same proportions, so the window icon
// and the icons of the desktop menu are one picture.
QImage AppIcon(int size);
