#include "demotiles.h"

#include <QFont>
#include <QPainter>

QImage DemoTile(quint8 tile, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    const QColor base = QColor::fromHsv((tile * 47) % 360, 90 + (tile % 3) * 50, 120 + (tile % 5) * 25);
    image.fill(base);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int unit = qMax(1, size / 8);
    const QColor dark = base.darker(150);
    const QColor light = base.lighter(140);
    switch (tile % 4) {
    case 0: // bricks
        for (int row = 0; row < 8; ++row) {
            painter.fillRect(0, row * unit, size, qMax(1, unit / 4), dark);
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
    case 3: // framed block
        painter.fillRect(unit, unit, size - 2 * unit, size - 2 * unit, light);
        painter.fillRect(2 * unit, 2 * unit, size - 4 * unit, size - 4 * unit, dark);
        break;
    }

    QFont font;
    font.setStyleStrategy(QFont::NoAntialias);
    font.setBold(true);
    font.setPixelSize(qMax(6, size / 4));
    painter.setFont(font);
    const QRect label(0, size - size / 3, size / 2 + unit, size / 3);
    painter.fillRect(label, Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, QString::number(tile, 16).toUpper());
    return image;
}
