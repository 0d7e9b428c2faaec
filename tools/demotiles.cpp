/*
 * Paints a square picture for a tile number. Five numbers have a fixed picture; for the rest,
 * colours and pattern are worked out from the number, and the number itself is then written over
 * the lower left corner. Shapes are measured in units of an eighth of the size.
 */
#include "demotiles.h"

#include <QFont>
#include <QPainter>

namespace {

// The tiles the demo level is built from get pictures that look the part.
bool paintTerrain(QPainter &painter, quint8 tile, int size, int unit)
{
    const QColor earth(140, 90, 40);
    switch (tile) {
    case 0x01: // sky
        painter.fillRect(0, 0, size, size, QColor(150, 200, 250));
        painter.fillRect(unit, unit * 2, unit * 3, unit, QColor(240, 248, 255));
        return true;
    case 0x12: // grass over earth
        painter.fillRect(0, 0, size, size, earth);
        painter.fillRect(0, 0, size, unit * 3, QColor(60, 170, 60));
        painter.fillRect(0, unit * 3, size, qMax(1, unit / 2), QColor(30, 110, 30));
        return true;
    case 0x24: // earth
        painter.fillRect(0, 0, size, size, earth);
        // Six specks at columns 0, 5, 2, 7, 4, 1 and rows 0, 3, 6, 1, 4, 7. No two share a column
        // or a row, so they look scattered but are the same in every picture.
        for (int i = 0; i < 6; ++i)
            painter.fillRect((i * 5 % 8) * unit, (i * 3 % 8) * unit, unit / 2 + 1, unit / 2 + 1, earth.darker(130));
        return true;
    case 0x33: // stone platform
        painter.fillRect(0, 0, size, size, QColor(150, 150, 160));
        painter.fillRect(0, 0, size, qMax(1, unit / 2), QColor(200, 200, 210));
        painter.fillRect(size / 2, 0, qMax(1, unit / 4), size, QColor(100, 100, 110));
        return true;
    case 0x47: // bonus block
        painter.fillRect(0, 0, size, size, QColor(220, 170, 40));
        painter.fillRect(unit, unit, size - 2 * unit, size - 2 * unit, QColor(250, 210, 80));
        return true;
    default:
        // Nothing has been painted at this point, and the caller falls back on a pattern.
        return false;
    }
}

void paintPattern(QPainter &painter, quint8 tile, int size, int unit)
{
    // The remainders keep hue below 360, saturation from 90 to 190 and brightness from 120 to 220.
    // Tile 10 gets hue 470 - 360 = 110, saturation 140, brightness 120 and, as 10 % 4 is 2,
    // checks.
    const QColor base = QColor::fromHsv((tile * 47) % 360, 90 + (tile % 3) * 50, 120 + (tile % 5) * 25);
    const QColor dark = base.darker(150);
    const QColor light = base.lighter(140);
    painter.fillRect(0, 0, size, size, base);
    switch (tile % 4) {
    case 0: // bricks
        for (int row = 0; row < 8; ++row) {
            painter.fillRect(0, row * unit, size, qMax(1, unit / 4), dark);
            // Odd rows move by two units, half of a brick's four, so the joints do not line up.
            const int shift = (row % 2) * unit * 2;
            for (int x = shift; x < size; x += unit * 4)
                painter.fillRect(x, row * unit, qMax(1, unit / 4), unit, dark);
        }
        break;
    case 1: // stripes
        for (int x = 0; x < size; x += unit * 2)
            painter.fillRect(x, 0, unit, size, dark);
        break;
    case 2: // checks
        for (int y = 0; y < 8; ++y)
            for (int x = (y % 2); x < 8; x += 2)
                painter.fillRect(x * unit, y * unit, unit, unit, light);
        break;
    default: // framed block
        painter.fillRect(unit, unit, size - 2 * unit, size - 2 * unit, light);
        painter.fillRect(2 * unit, 2 * unit, size - 4 * unit, size - 4 * unit, dark);
        break;
    }
}

} // namespace

QImage DemoTile(quint8 tile, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // At least 1, because the brick and stripe loops step by multiples of the unit and would never
    // end with 0.
    const int unit = qMax(1, size / 8);
    if (!paintTerrain(painter, tile, size, unit))
        paintPattern(painter, tile, size, unit);

    // The number in hex, small, in a corner.
    QFont font;
    // Smoothed letters would bring in shades between black and white and use up palette entries.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(qMax(6, size / 4));
    painter.setFont(font);
    // At size 32 the label is 16 by 9 pixels from row 23 down to the last row, with room for two
    // hex digits.
    const QRect label(0, size - size / 4 - 1, size / 2, size / 4 + 1);
    painter.fillRect(label, QColor(0, 0, 0));
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, QString::number(tile, 16).toUpper());
    return image;
}
