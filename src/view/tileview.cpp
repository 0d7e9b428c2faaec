#include "view/tileview.h"

#include "tileset/tilenames.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>

TileView::TileView(QWidget *parent) : QFrame(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TileView::setPicture(const TilePicture &picture, const QString &description)
{
    m_picture = picture;
    // A picture that covers the whole view spares painting the background under it.
    const bool covers = frameWidth() == 0
                        && (picture.kind == TilePicture::Kind::Unreadable
                            || (picture.kind == TilePicture::Kind::Picture && !picture.image.hasAlphaChannel()));
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
    if (picture.kind != TilePicture::Kind::Unreadable) {
        setToolTip(description);
    } else {
        QStringList tip;
        if (!description.isEmpty())
            tip << description;
        tip << QStringLiteral("Could not read %1: %2.").arg(QDir::toNativeSeparators(picture.fileName), picture.problem);
        setToolTip(tip.join(u'\n'));
    }
    update();
}

void TileView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    switch (m_picture.kind) {
    case TilePicture::Kind::Empty:
        break;
    case TilePicture::Kind::Picture:
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(area, m_picture.image);
        break;
    case TilePicture::Kind::Unreadable:
        paintUnreadable(painter, area);
        break;
    }
    // The frame with the same painter: a second one per cell is a cost every redraw pays.
    drawFrame(&painter);
}

void TileView::paintUnreadable(QPainter &painter, const QRect &area) const
{
    painter.fillRect(area, QColor(48, 16, 16));
    painter.setPen(QPen(QColor(200, 60, 60), 2));
    painter.drawLine(area.topLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomLeft());
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(qMax(8, area.height() / 4));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter, TileHex(m_picture.tile));
}

void TileView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void TileView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    emit released();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
