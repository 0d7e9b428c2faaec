#include "view/tileview.h"

#include "tileset/tileplaceholder.h"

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
        tip << UnreadableTileNote(picture.fileName, picture.problem);
        setToolTip(tip.join(u'\n'));
    }
    update();
    if (underMouse())
        emit hoverTextChanged(toolTip());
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
        PaintUnreadableTile(painter, area, m_picture.tile);
        break;
    }
    // The frame with the same painter: a second one per cell is a cost every
    // redraw pays. The level's cells have none, and asking the style to draw
    // nothing costs them a style option each.
    if (frameShape() != QFrame::NoFrame)
        drawFrame(&painter);
}

void TileView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void TileView::enterEvent(QEnterEvent *)
{
    emit hoverTextChanged(toolTip());
}

void TileView::leaveEvent(QEvent *)
{
    emit hoverTextChanged(QString());
}

void TileView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    emit released();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
