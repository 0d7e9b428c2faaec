#pragma once

#include <QImage>
#include <QString>

// Writes image as a GIF with giflib. The image is reduced to an 8-bit palette
// first, which is exact for pictures of up to 256 colours. Pixels of alpha 0
// become the GIF's transparent colour, which takes one of those 256 entries.
bool WriteGif(const QString &fileName, const QImage &image, QString *error);
