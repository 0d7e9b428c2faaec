#include "overview/frmtiles.h"

#include "editor/editorsession.h"
#include "overview/overviewpainter.h"
#include "overview/tilegrid.h"
#include "overview/tilethumbnails.h"
#include "tileset/tilenames.h"
#include "tileset/tileplaceholder.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int FrameWidth = 2;

} // namespace

frmTiles::frmTiles(EditorSession &session, TileThumbnails &thumbnails, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_thumbnails(thumbnails)
{
    setObjectName(QStringLiteral("frmTiles"));
    setWindowTitle(QStringLiteral(" Tiles"));
    setFixedSize(TileGrid::Size);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    connect(&m_thumbnails, &TileThumbnails::tilesetChanged, this, [this] {
        if (isVisible())
            requestPictures();
        update();
    });
    connect(&m_thumbnails, &TileThumbnails::pictureArrived, this, [this](quint8 tile) {
        update(TileGrid::TileRect(tile));
        if (m_hovered == tile)
            hover(tile);
    });
    showCurrentTile();
}

void frmTiles::showCurrentTile()
{
    const std::optional<quint8> before = m_framed;
    if (m_session.palette().current().isEmpty())
        m_framed.reset();
    else
        m_framed = m_session.state().CurrentTile;
    if (before == m_framed)
        return;
    updateFrame(before);
    updateFrame(m_framed);
}

void frmTiles::updateFrame(std::optional<quint8> tile)
{
    if (tile)
        update(TileGrid::TileRect(*tile).adjusted(-FrameWidth, -FrameWidth, FrameWidth, FrameWidth));
}

void frmTiles::requestPictures()
{
    for (int tile = 0; tile < 256; ++tile)
        m_thumbnails.request(quint8(tile));
}

void frmTiles::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    for (int tile = 0; tile < 256; ++tile) {
        const QRect rect = TileGrid::TileRect(quint8(tile));
        if (rect.intersects(event->rect()))
            PaintThumbnail(painter, rect, m_thumbnails, quint8(tile), TileGrid::TileSide);
    }
    if (m_framed) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), FrameWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen of width 2 on the rectangle's edge covers the line between
        // tiles and the picture's outermost pixel.
        const QRect rect = TileGrid::TileRect(*m_framed);
        painter.drawRect(QRectF(rect));
    }
}

void frmTiles::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    requestPictures();
}

void frmTiles::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = TileGrid::TileAt(event->position().toPoint());
}

void frmTiles::mouseMoveEvent(QMouseEvent *event)
{
    hover(TileGrid::TileAt(event->position().toPoint()));
}

void frmTiles::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<quint8> pressed = m_pressed;
    m_pressed.reset();
    if (pressed && pressed == TileGrid::TileAt(event->position().toPoint()))
        emit tileChosen(*pressed);
}

void frmTiles::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hover(std::nullopt);
}

void frmTiles::hover(std::optional<quint8> tile)
{
    m_hovered = tile;
    QString text;
    if (tile) {
        text = TileDescription(m_session.state().TilePrefix, *tile);
        const TileThumbnails::Thumbnail &thumbnail = m_thumbnails.thumbnail(*tile);
        if (thumbnail.status == TileThumbnails::Status::Unreadable)
            text += u'\n' + UnreadableTileNote(thumbnail.fileName, thumbnail.problem);
    }
    if (text == toolTip())
        return;
    setToolTip(text);
    emit hoverTextChanged(text);
}
