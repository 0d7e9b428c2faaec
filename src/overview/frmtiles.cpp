/*
 * Draws 256 tile pictures taken from the thumbnails, with one ring for the session's current tile
 * and another for the keyboard cursor. It only reads the session: clicks and keys go out as
 * signals, and the ring for the current tile moves once showCurrentTile is called and reads the
 * new choice back. Texts for the tooltip and the status line come from describe, and m_status
 * decides whether the pointer or the cursor may change the status line. Moves call for repaints of
 * just the tiles concerned, so the old place has to be marked before a member is overwritten.
 */
#include "overview/frmtiles.h"

#include "editor/editorsession.h"
#include "overview/overviewpainter.h"
#include "overview/tilegrid.h"
#include "overview/tilethumbnails.h"
#include "tileset/tilenames.h"
#include "tileset/tileplaceholder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int FrameWidth = 2;
// How far the frames reach beyond a picture.
constexpr int FrameReach = 1;

} // namespace

frmTiles::frmTiles(EditorSession &session, TileThumbnails &thumbnails, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_thumbnails(thumbnails)
{
    setObjectName(QStringLiteral("frmTiles"));
    setWindowTitle(QStringLiteral(" Tiles"));
    setFixedSize(TileGrid::Size);
    // Qt then leaves the background unerased, so paintEvent has to cover the whole exposed area
    // itself, gaps between pictures included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would come only while a button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // While hidden, no pictures are asked for; showEvent does that when the window appears.
    connect(&m_thumbnails, &TileThumbnails::tilesetChanged, this, [this] {
        if (isVisible())
            requestPictures();
        update();
    });
    // An arrival can also change the tile's text, since describe adds a note for an unreadable
    // picture. The text is therefore told again if the cursor or the pointer is on that tile.
    connect(&m_thumbnails, &TileThumbnails::pictureArrived, this, [this](quint8 tile) {
        update(TileGrid::TileRect(tile));
        if (m_status.followsCursor() && m_cursor == tile) {
            if (m_status.cursorText(describe(tile)))
                emit hoverTextChanged(m_status.text());
        } else if (m_hovered == tile) {
            hover(tile);
        }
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
    // An unchanged tile leaves the cursor alone: with tile 5 framed and the cursor moved to 9,
    // another call keeps it at 9.
    if (before == m_framed)
        return;
    // The cursor starts from the tile just made current.
    if (m_framed && *m_framed != m_cursor) {
        updateFrame(m_cursor);
        m_cursor = *m_framed;
    }
    // The second call also covers the cursor's new place, which is now the framed tile.
    updateFrame(before);
    updateFrame(m_framed);
}

// The ring reaches into the gap around the picture, so the area grows by the same reach as in
// paintFrame; less would leave traces of an old ring. No tile, no repaint.
void frmTiles::updateFrame(std::optional<quint8> tile)
{
    if (tile)
        update(TileGrid::TileRect(*tile).adjusted(-FrameReach, -FrameReach, FrameReach, FrameReach));
}

void frmTiles::requestPictures()
{
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would not end.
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
    // The current tile and the keyboard cursor each ringed as the overview's
    // cursor is: 2 pixels of colour over the line around the picture and
    // its outermost pixels, 1 of contrast inside. On one tile, the cursor's
    // cyan with a white line inside.
    const bool cursorShown = hasFocus();
    // Rings come after all the pictures, for they overlap them. Where both fall on one tile, only
    // the cursor's is painted.
    if (m_framed && !(cursorShown && *m_framed == m_cursor))
        paintFrame(painter, *m_framed, Qt::white, Qt::black);
    if (cursorShown)
        paintFrame(painter, m_cursor, CursorColour, m_framed == m_cursor ? Qt::white : Qt::black);
}

void frmTiles::paintFrame(QPainter &painter, quint8 tile, const QColor &colour, const QColor &inside) const
{
    const QRect rect = TileGrid::TileRect(tile);
    PaintOutline(painter, rect.adjusted(-FrameReach, -FrameReach, FrameReach, FrameReach), FrameWidth, colour);
    PaintOutline(painter, rect.adjusted(1, 1, -1, -1), 1, inside);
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
    // A move of the pointer itself gives the status line back to it.
    m_status.pointerAt(event->globalPosition());
    hover(TileGrid::TileAt(event->position().toPoint()));
}

void frmTiles::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<quint8> pressed = m_pressed;
    m_pressed.reset();
    // The click counts only if let go on the tile where it began. The first test matters: two
    // empty optionals compare equal, and pressed is dereferenced next.
    if (pressed && pressed == TileGrid::TileAt(event->position().toPoint()))
        emit tileChosen(*pressed);
}

void frmTiles::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hover(std::nullopt);
}

QString frmTiles::describe(quint8 tile) const
{
    QString text = TileDescription(m_session.state().TilePrefix, tile);
    const TileThumbnails::Thumbnail &thumbnail = m_thumbnails.thumbnail(tile);
    if (thumbnail.status == TileThumbnails::Status::Unreadable)
        text += u'\n' + UnreadableTileNote(thumbnail.fileName, thumbnail.problem);
    return text;
}

// The tooltip follows the pointer even while the cursor holds the status line; the signal waits
// for m_status to agree. No tile clears the text.
void frmTiles::hover(std::optional<quint8> tile)
{
    m_hovered = tile;
    const QString text = tile ? describe(*tile) : QString();
    if (text != toolTip())
        setToolTip(text);
    if (m_status.pointerText(text))
        emit hoverTextChanged(text);
}

std::optional<quint8> frmTiles::cursorTarget(int key, bool control) const
{
    using TileGrid::StepTile;
    // One count serves for rows and columns, the grid being square. It relies on StepTile stopping
    // at the edge.
    constexpr int All = TileGrid::Columns;
    if (control) {
        switch (key) {
        case Qt::Key_Home: return quint8(0);
        case Qt::Key_End: return quint8(255);
        default: return std::nullopt;
        }
    }
    switch (key) {
    case Qt::Key_Left: return StepTile(m_cursor, 0, -1);
    case Qt::Key_Right: return StepTile(m_cursor, 0, 1);
    case Qt::Key_Up: return StepTile(m_cursor, -1, 0);
    case Qt::Key_Down: return StepTile(m_cursor, 1, 0);
    // The whole grid is in sight: a page goes to the column's end.
    case Qt::Key_PageUp: return StepTile(m_cursor, -All, 0);
    case Qt::Key_PageDown: return StepTile(m_cursor, All, 0);
    case Qt::Key_Home: return StepTile(m_cursor, 0, -All);
    case Qt::Key_End: return StepTile(m_cursor, 0, All);
    default: return std::nullopt;
    }
}

void frmTiles::moveCursor(quint8 tile)
{
    updateFrame(m_cursor);
    m_cursor = tile;
    updateFrame(m_cursor);
    if (m_status.cursorText(describe(m_cursor)))
        emit hoverTextChanged(m_status.text());
}

void frmTiles::keyPressEvent(QKeyEvent *event)
{
    // Keys on the keypad carry a modifier of their own; dropped here, its Enter and arrows count
    // as plain keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier) {
        // The test is whether there is a target, so tile 0 is as good as any other.
        if (const std::optional<quint8> to = cursorTarget(event->key(), modifiers == Qt::ControlModifier)) {
            moveCursor(*to);
            return;
        }
    }
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_A) {
        emit selectAllRequested();
        return;
    }
    // Shift or Alt with a key ends here, so a tool's letter works only when pressed alone.
    if (modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As a click on the tile.
        emit tileChosen(m_cursor);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        emit deleteRequested();
        return;
    default:
        break;
    }
    // Keys handled above win over a tool's key.
    for (const OverviewToolInfo &info : OverviewTools) {
        if (event->key() == info.key) {
            emit toolRequested(info.kind);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// paintEvent shows the cursor only with the focus, so its tile is painted again when the focus
// comes or goes.
void frmTiles::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    updateFrame(m_cursor);
}

void frmTiles::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    updateFrame(m_cursor);
}
