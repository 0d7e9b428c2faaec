#include "overview/frmoverview.h"

#include "app/editorsession.h"
#include "overview/overviewpainter.h"
#include "overview/tilethumbnails.h"
#include "view/levelview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

using namespace OverviewGeometry;

namespace {

// Calls visit(byte, index) for every reachable byte inside the layout.
template<typename Visit>
void forEachByte(Visit visit)
{
    for (int row = FirstRow; row < FirstRow + Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const Byte byte{row, column};
            if (InsideLayout(byte))
                visit(byte, LayoutIndex(byte));
        }
    }
}

} // namespace

frmOverview::frmOverview(EditorSession &session, TileThumbnails &thumbnails, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_thumbnails(thumbnails)
    , m_painted(session.state().LevelLayout)
    , m_paintedSaved(session.savedLayout())
{
    setObjectName(QStringLiteral("frmOverview"));
    setWindowTitle(QStringLiteral(" Overview"));
    setFixedSize(Size);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    connect(&m_thumbnails, &TileThumbnails::tilesetChanged, this, [this] {
        if (isVisible())
            requestPictures();
        update();
    });
    connect(&m_thumbnails, &TileThumbnails::pictureArrived, this, &frmOverview::repaintTile);
    connect(&m_session.undoStack(), &QUndoStack::indexChanged, this, &frmOverview::refresh);
}

void frmOverview::showView(int h, int v)
{
    const ViewPosition before = framed();
    m_view = {h, v};
    if (!m_drag)
        moveFrame(before);
}

void frmOverview::moveFrame(ViewPosition from)
{
    update(ViewRect(from));
    update(ViewRect(framed()));
}

void frmOverview::refresh()
{
    const auto &layout = m_session.state().LevelLayout;
    const auto &saved = m_session.savedLayout();
    forEachByte([&](Byte byte, int index) {
        if (layout[index] == m_painted[index] && saved[index] == m_paintedSaved[index])
            return;
        m_painted[index] = layout[index];
        m_paintedSaved[index] = saved[index];
        if (isVisible())
            m_thumbnails.request(layout[index]);
        update(ByteRect(byte));
    });
    if (m_hovered)
        hover(m_hovered);
}

void frmOverview::repaintTile(quint8 tile)
{
    // Pictures arrive one a turn of the event loop: a repaint of the whole
    // overview at each would cost more than the arrivals themselves.
    constexpr int MostBytesRepaintedAlone = 256;
    const auto &layout = m_session.state().LevelLayout;
    QRegion bytes;
    int count = 0;
    forEachByte([&](Byte byte, int index) {
        if ((layout[index] == tile || m_painted[index] == tile) && ++count <= MostBytesRepaintedAlone)
            bytes += ByteRect(byte);
    });
    if (count > MostBytesRepaintedAlone)
        update();
    else if (count > 0)
        update(bytes);
}

void frmOverview::requestPictures()
{
    const auto &layout = m_session.state().LevelLayout;
    forEachByte([&](Byte, int index) { m_thumbnails.request(layout[index]); });
}

void frmOverview::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_painted = m_session.state().LevelLayout;
    m_paintedSaved = m_session.savedLayout();
    PaintOverview(painter, event->region(), {m_painted, m_paintedSaved, m_thumbnails, framed()});
}

void frmOverview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    requestPictures();
}

void frmOverview::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const ViewPosition before = framed();
    m_drag = ViewFor(NearestByte(event->position().toPoint()));
    moveFrame(before);
}

void frmOverview::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    hover(ByteAt(at));
    if (!m_drag)
        return;
    const ViewPosition before = framed();
    m_drag = ViewFor(NearestByte(at));
    if (before != *m_drag)
        moveFrame(before);
}

void frmOverview::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag)
        return;
    const ViewPosition target = *m_drag;
    m_drag.reset();
    // The frame goes back to the view until the view has moved.
    moveFrame(target);
    emit viewRequested(target.h, target.v);
}

void frmOverview::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hover(std::nullopt);
}

void frmOverview::hover(std::optional<Byte> byte)
{
    const QString before = toolTip();
    m_hovered = byte;
    const QString text = byte ? LayoutByteDescription(m_session.state(), LayoutIndex(*byte)) : QString();
    if (text == before)
        return;
    setToolTip(text);
    emit hoverTextChanged(text);
}
