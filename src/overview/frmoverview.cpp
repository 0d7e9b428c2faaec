/*
 * Shows the level layout as a grid of small tile pictures and turns mouse, keyboard and clipboard
 * input into edits of it. Mouse events become OverviewPointer values for current(), which is the
 * pasted stamp while there is one and the chosen tool otherwise. The tools work back through the
 * host methods near the end, such as write, record and setSelection. The session's layout and undo
 * signals lead to refresh, which compares the layout with the copies last painted and repaints
 * only what differs. Keyboard commands act on the cursor, anchor and selection kept here.
 */
#include "overview/frmoverview.h"

#include "editor/editorsession.h"
#include "editor/layoutedit.h"
#include "overview/brushtool.h"
#include "overview/clipboardstamp.h"
#include "overview/filltool.h"
#include "overview/navigatetool.h"
#include "overview/overviewpainter.h"
#include "overview/rectangletool.h"
#include "overview/selecttool.h"
#include "overview/stamptext.h"
#include "overview/stamptool.h"
#include "overview/tilethumbnails.h"
#include "view/levelview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <new>

using namespace OverviewGeometry;

namespace {

// Calls visit(byte, index) for every reachable byte inside the layout.
template<typename Visit>
void forEachByte(Visit visit)
{
    // Row by row and left to right within a row: refresh relies on this order to join neighbouring
    // bytes into runs.
    for (int row = FirstRow; row < FirstRow + Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const Byte byte{row, column};
            if (InsideLayout(byte))
                visit(byte, LayoutIndex(byte));
        }
    }
}

// What the cursor's marks cover.
QRect CursorRect(Byte byte, int side)
{
    return MarkBounds(ByteRect(byte, side));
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
    // Qt then leaves out erasing the background, so paintEvent has to cover every pixel of the
    // region it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves are wanted without a button held too, for the hover text and for a stamp that follows
    // the pointer.
    setMouseTracking(true);
    OverviewToolHost &host = *this;
    // Each tool sits at the index of its own kind, since current() dereferences that entry without
    // a check.
    m_tools[std::size_t(OverviewToolKind::Navigate)] = std::make_unique<NavigateTool>(host);
    m_tools[std::size_t(OverviewToolKind::Brush)] = std::make_unique<BrushTool>(host);
    m_tools[std::size_t(OverviewToolKind::Rectangle)] = std::make_unique<RectangleTool>(host);
    m_tools[std::size_t(OverviewToolKind::Fill)] = std::make_unique<FillTool>(host);
    m_tools[std::size_t(OverviewToolKind::Select)] = std::make_unique<SelectTool>(host);
    // A hidden overview asks for no pictures; showEvent asks for them once it appears.
    connect(&m_thumbnails, &TileThumbnails::tilesetChanged, this, [this] {
        if (isVisible())
            requestPictures();
        update();
    });
    connect(&m_thumbnails, &TileThumbnails::pictureArrived, this, &frmOverview::repaintTile);
    connect(&m_session, &EditorSession::layoutChanged, this, &frmOverview::refresh);
    connect(&m_session.undoStack(), &QUndoStack::indexChanged, this, &frmOverview::refresh);
}

frmOverview::~frmOverview() = default;

// The old frame is read before m_view changes, as moveFrame needs both places. During a drag the
// new view is only stored, and the frame on screen stays the dragged one.
void frmOverview::showView(int h, int v)
{
    const ViewPosition before = framed();
    m_view = {h, v};
    if (!m_drag)
        moveFrame(before);
}

// To be called after the change, with the frame from before it: without a repaint of the old
// place, the old outline would stay on screen.
void frmOverview::moveFrame(ViewPosition from)
{
    update(ViewRect(from, m_side));
    update(ViewRect(framed(), m_side));
}

// Safe to call more than once for the same edit: the first call brings the painted copies up to
// date, so the next finds no difference and repaints nothing.
void frmOverview::refresh()
{
    const auto &layout = m_session.state().LevelLayout;
    const auto &saved = m_session.savedLayout();
    // Runs of changed bytes along each row. Where they fill most of the
    // rectangle around them, as a fill or a rectangle does, that one
    // rectangle is repainted instead: the painter keeps to one rectangle far
    // faster than to a region of many.
    std::vector<QRect> runs;
    QRect around;
    int bytes = 0;
    forEachByte([&](Byte byte, int index) {
        if (layout[index] == m_painted[index] && saved[index] == m_paintedSaved[index])
            return;
        m_painted[index] = layout[index];
        m_paintedSaved[index] = saved[index];
        if (isVisible())
            m_thumbnails.request(layout[index]);
        const QRect rect = ByteRect(byte, m_side);
        around |= rect;
        ++bytes;
        // The byte joins the last run when it lies on the same row and touches it. QRect's right()
        // is the last pixel inside, hence the + 1.
        if (!runs.empty() && runs.back().y() == rect.y() && runs.back().right() + 1 == rect.x())
            runs.back().setRight(rect.right());
        else
            runs.push_back(rect);
    });
    // The changed bytes must fill at least half of the rectangle around them: in a block of 10 by
    // 10 bytes, 50 are enough, as 2 * 50 reaches 100. With nothing changed both sides are 0, and
    // the empty rectangle is not repainted.
    if (runs.size() == 1 || 2 * bytes * m_side * m_side >= around.width() * around.height()) {
        if (!around.isEmpty())
            update(around);
    } else {
        QRegion changed;
        // setRects takes the rectangles as they are, so they must be sorted by row and then
        // column, must not overlap and must not touch sideways. The visiting order and the joining
        // of runs see to that.
        changed.setRects(runs.data(), int(runs.size()));
        update(changed);
    }
    // The change may be to the very byte being described, so the text of whichever side holds the
    // status line is made anew.
    if (m_status.followsCursor()) {
        if (m_status.cursorText(describe(m_cursor)))
            emit hoverTextChanged(m_status.text());
    } else if (m_hovered) {
        hover(m_hovered);
    }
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
        // Up to 256 matching bytes are repainted one by one; the 257th stops the region from
        // growing and leads to one repaint of the whole overview.
        if ((layout[index] == tile || m_painted[index] == tile) && ++count <= MostBytesRepaintedAlone)
            bytes += ByteRect(byte, m_side);
    });
    // A pasted stamp shows tiles that no byte may hold.
    if (m_stamp && m_stamp->holds(tile))
        bytes += AreaRect(m_stamp->covered(), m_side);
    if (count > MostBytesRepaintedAlone)
        update();
    else if (!bytes.isEmpty())
        update(bytes);
}

void frmOverview::requestPictures()
{
    const auto &layout = m_session.state().LevelLayout;
    forEachByte([&](Byte, int index) { m_thumbnails.request(layout[index]); });
}

void frmOverview::setTool(OverviewToolKind tool)
{
    // Choosing the same tool again still counts while a stamp is shown, as that puts the stamp
    // away.
    if (tool == m_tool && !m_stamp)
        return;
    // Has to come before m_stamp and m_tool change, while current() still gives the one being
    // left. A brush stroke under way is recorded by this, so that it can be undone.
    current().leave();
    m_stamp.reset();
    m_tool = tool;
    emit toolChanged(tool);
}

void frmOverview::setTileSide(int side)
{
    // Only the sides listed in TileSides are taken; with any other the overview stays as it is.
    if (side == m_side || std::find(std::begin(TileSides), std::end(TileSides), side) == std::end(TileSides))
        return;
    m_side = side;
    setFixedSize(SizeAt(side));
    update();
}

// A stamp goes before the chosen tool, which stays in m_tool and has its turn again once the stamp
// is gone.
OverviewTool &frmOverview::current() const
{
    if (m_stamp)
        return *m_stamp;
    return *m_tools[std::size_t(m_tool)];
}

// A byte is given even for a position off the overview, as in a drag past its edge. The flag
// beside it says whether the pointer is really on a byte, and a tool has to look at it: the brush
// paints nothing without it.
OverviewPointer frmOverview::pointer(const QPointF &position) const
{
    const QPoint pixel = position.toPoint();
    return {NearestByte(pixel, m_side), ByteAt(pixel, m_side).has_value()};
}

void frmOverview::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_painted = m_session.state().LevelLayout;
    m_paintedSaved = m_session.savedLayout();
    // Drawn from the bottom up: the overview itself, the tool's marks, the selection and last the
    // cursor, which the others therefore cannot cover.
    PaintOverview(painter, event->region(), {m_painted, m_paintedSaved, m_thumbnails, framed(), m_side});
    current().paintOver(painter, m_side);
    if (m_selection)
        PaintSelectionMark(painter, AreaRect(*m_selection, m_side), m_side);
    if (m_focusShown)
        PaintCursorMark(painter, ByteRect(m_cursor, m_side), m_side, rect());
}

void frmOverview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    requestPictures();
}

void frmOverview::mousePressEvent(QMouseEvent *event)
{
    // A right click picks up the tile whatever tool or stamp is in use, and does not reach that
    // tool. Off the layout it picks nothing.
    if (event->button() == Qt::RightButton) {
        // By the same path as a click in the tile chooser.
        if (const std::optional<Byte> byte = ByteAt(event->position().toPoint(), m_side); byte && InsideLayout(*byte))
            emit tileChosen(m_session.state().LevelLayout[LayoutIndex(*byte)]);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    current().press(pointer(event->position()));
}

void frmOverview::mouseMoveEvent(QMouseEvent *event)
{
    // A move of the pointer itself, not of the overview under it as it
    // scrolls, gives the status line back to the pointer.
    m_status.pointerAt(event->globalPosition());
    // Has to follow pointerAt: while the cursor still holds the status line, pointerText drops the
    // text it is given.
    hover(ByteAt(event->position().toPoint(), m_side));
    current().move(pointer(event->position()), event->buttons() & Qt::LeftButton);
}

void frmOverview::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        current().release(pointer(event->position()));
}

void frmOverview::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hover(std::nullopt);
}

QString frmOverview::describe(Byte byte) const
{
    return LayoutByteDescription(m_session.state(), LayoutIndex(byte));
}

// The tooltip follows the pointer at all times, the status line only while the cursor does not
// hold it. No byte means an empty text, which clears them.
void frmOverview::hover(std::optional<Byte> byte)
{
    m_hovered = byte;
    const QString text = byte ? describe(*byte) : QString();
    if (text != toolTip())
        setToolTip(text);
    if (m_status.pointerText(text))
        emit hoverTextChanged(text);
}

// Returns true where the key was used and false where the caller may pass it on. Cursor moves are
// tried first, then the Ctrl commands, then plain keys.
bool frmOverview::handleKey(QKeyEvent *event)
{
    // The keypad's arrows and Enter carry this extra flag, and would otherwise fail the
    // comparisons with plain modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    if (!(modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier))) {
        if (const std::optional<Byte> to = cursorTarget(event->key(), control)) {
            moveCursorTo(*to, shift);
            return true;
        }
    }
    if (modifiers == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_C: copy(); return true;
        case Qt::Key_V: paste(); return true;
        case Qt::Key_A: selectAll(); return true;
        default: return false;
        }
    }
    // From here on only bare keys count: Shift with a letter does not choose a tool.
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        dropStamp();
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Navigate edits nothing, from the keyboard neither.
        if (m_tool == OverviewToolKind::Navigate && !m_stamp)
            return false;
        placeAtCursor();
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        refuseDelete();
        return true;
    case Qt::Key_P:
        // As a right click on the cursor's byte.
        emit tileChosen(layout()[LayoutIndex(m_cursor)]);
        return true;
    default:
        break;
    }
    // Tried last, so a tool whose key is already handled in the switch could not be chosen by it.
    for (const OverviewToolInfo &info : OverviewTools) {
        if (event->key() == info.key) {
            setTool(info.kind);
            return true;
        }
    }
    return false;
}

std::optional<Byte> frmOverview::cursorTarget(int key, bool control) const
{
    using namespace ToolGeometry;
    // Ctrl with an arrow: a jump of two level views' width, the same length
    // wherever the cursor is.
    const int step = control ? 8 : 1;
    switch (key) {
    case Qt::Key_Left: return StepCursor(m_cursor, 0, -step);
    case Qt::Key_Right: return StepCursor(m_cursor, 0, step);
    case Qt::Key_Up: return StepCursor(m_cursor, -step, 0);
    case Qt::Key_Down: return StepCursor(m_cursor, step, 0);
    case Qt::Key_Home: return control ? FirstByte : RowStart(m_cursor);
    case Qt::Key_End: return control ? LastByte : RowEnd(m_cursor);
    // Ctrl with a page key has no target, so handleKey goes on to its Ctrl commands, which turn
    // the key down.
    case Qt::Key_PageUp: return control ? std::nullopt : std::optional(StepCursor(m_cursor, -rowsInSight(), 0));
    case Qt::Key_PageDown: return control ? std::nullopt : std::optional(StepCursor(m_cursor, rowsInSight(), 0));
    default: return std::nullopt;
    }
}

// Counts whole rows: 200 visible pixels at a side of 16 give 12. It is never less than 1, so that
// a page key moves the cursor even where less than a row shows.
int frmOverview::rowsInSight() const
{
    // What the scrolling area around the overview lets show of it.
    return std::max(1, visibleRegion().boundingRect().height() / m_side);
}

void frmOverview::selectAll()
{
    // Without the old anchor, a later Shift move starts its area at the cursor.
    m_anchor.reset();
    setSelection(ToolGeometry::AllBytes());
}

void frmOverview::refuseDelete()
{
    emit refused(
        QStringLiteral("Nothing deleted: every place in the level holds a tile; place another tile over it instead."));
}

void frmOverview::setFocusShown(bool shown)
{
    if (shown == m_focusShown)
        return;
    m_focusShown = shown;
    updateCursor();
}

void frmOverview::updateCursor()
{
    update(CursorRect(m_cursor, m_side));
}

// A plain move drops the selection. The first move with Shift fixes the anchor at the cursor's old
// place, so this has to happen before m_cursor changes; later ones keep it. Two Shift moves right
// from column 5 leave the anchor at 5 and the cursor at 7, the two corners of the area.
void frmOverview::moveCursorTo(Byte to, bool extend)
{
    if (!extend) {
        m_anchor.reset();
        setSelection(std::nullopt);
    } else if (!m_anchor) {
        m_anchor = m_cursor;
    }
    // Called on both sides of the assignment, since it repaints around wherever m_cursor is: first
    // the place left, then the new one.
    updateCursor();
    m_cursor = to;
    updateCursor();
    if (extend)
        setSelection(ToolGeometry::Area(*m_anchor, m_cursor));
    // The stamp goes along with the cursor, as if the pointer had moved there with no button held.
    if (m_stamp)
        m_stamp->move({m_cursor, true}, false);
    // The status line names the cursor's byte until the pointer moves.
    if (m_status.cursorText(describe(m_cursor)))
        emit hoverTextChanged(m_status.text());
    emit cursorMoved(ByteRect(m_cursor, m_side));
    const ViewPosition showing = ViewShowing(m_view, m_cursor);
    if (showing != m_view)
        requestView(showing);
}

// The order decides what is placed: a stamp first, then a fill from the cursor, then the whole
// selection, and the cursor's single byte last. Apart from Fill the chosen tool makes no
// difference here; handleKey has already turned Navigate away.
void frmOverview::placeAtCursor()
{
    if (m_stamp) {
        m_stamp->placeAt(m_cursor);
        return;
    }
    if (m_tool == OverviewToolKind::Fill) {
        // As a click on the cursor's byte.
        current().press({m_cursor, true});
        current().release({m_cursor, true});
        return;
    }
    const quint8 tile = currentTile();
    if (m_selection) {
        apply(QStringLiteral("Rectangle"), ChangedBytes(layout(), ToolGeometry::AreaBytes(*m_selection), tile));
        return;
    }
    const int index = LayoutIndex(m_cursor);
    apply(QStringLiteral("Brush"), ChangedBytes(layout(), std::span(&index, 1), tile));
}

void frmOverview::copy()
{
    // With nothing selected the clipboard keeps what it held.
    if (!m_selection)
        return;
    QGuiApplication::clipboard()->setText(StampText(ToolGeometry::CopyStamp(layout(), *m_selection)));
}

void frmOverview::paste()
{
    QString reason;
    std::optional<ToolGeometry::Stamp> stamp;
    // A paste is refused for want of memory, as for any other reason.
    try {
        if (const std::optional<QString> text = StampTextOf(QGuiApplication::clipboard()->mimeData(), &reason))
            stamp = ParseStampText(*text, &reason);
    } catch (const std::bad_alloc &) {
        reason = QStringLiteral("Nothing pasted: there is not enough memory to read the clipboard.");
    }
    if (!stamp) {
        emit refused(reason);
        return;
    }
    emit pasted();
    // Only a stamp that was read ends the tool or the stamp in use; a refused paste returns
    // earlier and leaves both alone.
    current().leave();
    for (int tile : stamp->tiles) {
        // Tested before the cast, which would turn the mark for an empty place into the number of
        // some tile.
        if (tile != ToolGeometry::Stamp::NoTile)
            m_thumbnails.request(quint8(tile));
    }
    // A paste comes from a key and brings no pointer position, so the pointer is looked up. Where
    // it is off the overview, the stamp starts at the cursor.
    const QPoint under = mapFromGlobal(QCursor::pos());
    const Byte at = rect().contains(under) ? NearestByte(under, m_side) : m_cursor;
    OverviewToolHost &host = *this;
    m_stamp = std::make_unique<StampTool>(host, m_thumbnails, std::move(*stamp), at);
}

// Works in two steps: with a stamp shown only the stamp goes, and the selection is cleared by the
// next call.
void frmOverview::dropStamp()
{
    if (m_stamp) {
        m_stamp->leave();
        m_stamp.reset();
        return;
    }
    m_anchor.reset();
    setSelection(std::nullopt);
}

const ToolGeometry::Layout &frmOverview::layout() const
{
    return m_session.state().LevelLayout;
}

quint8 frmOverview::currentTile() const
{
    return m_session.state().CurrentTile;
}

// Changes the tiles without recording a step for undo. The tool gathers what it wrote and hands it
// to record once, as the brush does at the end of a stroke.
void frmOverview::write(const std::vector<Placement> &changes)
{
    if (changes.empty())
        return;
    std::vector<std::pair<int, quint8>> tiles;
    tiles.reserve(changes.size());
    for (const Placement &change : changes)
        tiles.emplace_back(change.index, change.after);
    m_session.setLayoutTiles(tiles);
}

void frmOverview::record(const QString &tool, std::vector<Placement> changes)
{
    // A stroke may paint a byte more than once: the edit, its name and the
    // count of unsaved placements hold each byte once.
    std::vector<Placement> bytes = EachByteOnce(changes);
    // A stroke that changed nothing adds no step for undo.
    if (!bytes.empty())
        m_session.recordPlacement(new LayoutEditCommand(m_session, tool, std::move(bytes)));
}

void frmOverview::setDragFrame(std::optional<ViewPosition> frame)
{
    const ViewPosition before = framed();
    m_drag = frame;
    moveFrame(before);
}

// Only asks: m_view stays as it is until showView is called with the new place.
void frmOverview::requestView(ViewPosition position)
{
    emit viewRequested(position.h, position.v);
}

// The old area is repainted as well as the new one, or its outline would stay on screen. No area
// clears the selection.
void frmOverview::setSelection(std::optional<QRect> area)
{
    if (area == m_selection)
        return;
    if (m_selection)
        updateArea(*m_selection);
    m_selection = area;
    if (m_selection)
        updateArea(*m_selection);
}

void frmOverview::updateArea(const QRect &bytes)
{
    // With the marks around the area.
    update(MarkBounds(AreaRect(bytes, m_side)));
}
