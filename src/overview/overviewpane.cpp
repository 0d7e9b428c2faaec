/*
 * Puts the tool strip and the scroll area into one window and steers the overview through two
 * event filters, one on the area for keys and focus, one on the overview for the wheel. A button
 * click goes to setTool, and toolChanged comes back to check the matching button. Wheel and key
 * zooming both end in zoomTo, which resizes the overview, announces the new size and scrolls last,
 * so that the chosen pixel keeps its place on the screen.
 */
#include "overview/overviewpane.h"

#include "overview/frmoverview.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

// The zoom keys: 1 larger, -1 smaller, 0 back to 8 pixels; nothing for other
// keys. Ctrl with "+" comes as Ctrl+Shift+= from a US keyboard, as Ctrl+=
// from one whose "+" needs no Shift, and as Ctrl and the keypad's "+".
std::optional<int> ZoomSteps(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::ZoomIn))
        return 1;
    if (key->matches(QKeySequence::ZoomOut))
        return -1;
    // Shift and the keypad flag are ignored, and what is left must be Ctrl alone: Ctrl+Shift+=
    // counts, Ctrl+Alt+= does not.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::ControlModifier)
        return std::nullopt;
    switch (key->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return 1;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return -1;
    case Qt::Key_0:
        return 0;
    default:
        return std::nullopt;
    }
}

} // namespace

OverviewPane::OverviewPane(frmOverview &overview, QScrollArea *area, QWidget *parent)
    : QWidget(parent)
    , m_overview(overview)
    , m_area(area)
    , m_tools(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("overviewPane"));
    setWindowTitle(area->windowTitle());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("overviewTools"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (const OverviewToolInfo &info : OverviewTools) {
        auto *button = new QToolButton(strip);
        const QString name = QLatin1String(info.name);
        button->setObjectName(QStringLiteral("tool") + name);
        button->setText(name);
        button->setToolTip(QStringLiteral("%1 (%2)").arg(name, QChar(QLatin1Char(info.key))));
        button->setCheckable(true);
        button->setChecked(info.kind == overview.tool());
        // The kind's value is the button's id, which the connections below and toolButton convert
        // back.
        m_tools->addButton(button, int(info.kind));
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addWidget(strip);
    column->addWidget(area, 1);
    // Ctrl+Tab gives the window the focus: the area takes it.
    setFocusProxy(area);

    // idClicked comes from a user's click and not from setChecked, so checking a button on
    // toolChanged does not call setTool again.
    connect(m_tools, &QButtonGroup::idClicked, this,
            [this](int id) { m_overview.setTool(OverviewToolKind(id)); });
    connect(&overview, &frmOverview::toolChanged, this,
            [this](OverviewToolKind tool) { m_tools->button(int(tool))->setChecked(true); });
    connect(&overview, &frmOverview::cursorMoved, this, [this](const QRect &pixels) {
        // The margins count from the centre, so a whole width and height keep the rectangle and
        // about half its size beyond each edge in view.
        m_area->ensureVisible(pixels.center().x(), pixels.center().y(), pixels.width(), pixels.height());
    });
    area->installEventFilter(this);
    overview.installEventFilter(this);
}

QAbstractButton *OverviewPane::toolButton(OverviewToolKind tool) const
{
    return m_tools->button(int(tool));
}

bool OverviewPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_overview && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // A plain wheel turn passes on and can scroll; a purely sideways one has no direction to
        // zoom in.
        if (!(wheel->modifiers() & Qt::ControlModifier) || wheel->angleDelta().y() == 0)
            return false;
        zoom(wheel->angleDelta().y() > 0 ? 1 : -1, wheel->position().toPoint());
        return true;
    }
    if (watched != m_area)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        m_overview.setFocusShown(true);
        return false;
    case QEvent::FocusOut:
        m_overview.setFocusShown(false);
        return false;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (const std::optional<int> steps = ZoomSteps(key)) {
            if (*steps == 0)
                resetZoom(zoomAnchor());
            else
                zoom(*steps, zoomAnchor());
            // Consumed even at the largest or smallest size, where nothing changes, so that the
            // area never acts on a zoom key.
            return true;
        }
        return m_overview.handleKey(key);
    }
    default:
        return false;
    }
}

QPoint OverviewPane::zoomAnchor() const
{
    const QPoint under = m_overview.mapFromGlobal(QCursor::pos());
    // The overview can reach beyond the viewport, so a pointer over a part that is scrolled out of
    // sight must not count.
    if (m_overview.rect().contains(under) && m_area->viewport()->rect().contains(m_area->viewport()->mapFromGlobal(QCursor::pos())))
        return under;
    return OverviewGeometry::ByteRect(m_overview.cursor(), m_overview.tileSide()).center();
}

void OverviewPane::zoom(int steps, QPoint at)
{
    const auto &sides = frmOverview::TileSides;
    const auto now = std::find(std::begin(sides), std::end(sides), m_overview.tileSide());
    // Clamping the index makes a step past either end pick the same side again, and zoomTo then
    // does nothing.
    const auto to = std::clamp<std::ptrdiff_t>(std::distance(std::begin(sides), now) + steps, 0, std::size(sides) - 1);
    zoomTo(sides[to], at);
}

void OverviewPane::resetZoom(QPoint at)
{
    zoomTo(OverviewGeometry::TileSide, at);
}

void OverviewPane::zoomTo(int side, QPoint at)
{
    const int before = m_overview.tileSide();
    if (side == before)
        return;
    // Where the pixel lies on the screen, and where it lies in the overview
    // at the new size.
    const QPoint global = m_overview.mapToGlobal(at);
    // Multiplying first keeps the fraction: from 8 to 4 pixels, 100 becomes 400 / 8 = 50, where
    // side / before alone would be 0.
    const QPoint scaled = at * side / before;
    m_overview.setTileSide(side);
    emit contentResized(global, scaled);
    // Mapped only after the signal, since a slot may have moved or resized the window. With the
    // pixel now at 200 and its screen point 40 into the viewport, the bar goes to 160; the bar's
    // range limits this near the edges.
    const QPoint inViewport = m_area->viewport()->mapFromGlobal(global);
    m_area->horizontalScrollBar()->setValue(scaled.x() - inViewport.x());
    m_area->verticalScrollBar()->setValue(scaled.y() - inViewport.y());
}
