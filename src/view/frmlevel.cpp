#include "view/frmlevel.h"

#include "editor/editorsession.h"
#include "editor/placetilecommand.h"
#include "editor/prompter.h"
#include "editor/version.h"
#include "savestate/savestate.h"
#include "view/tileview.h"

#include <QDir>
#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <optional>

namespace {

constexpr int CellSize = 128;
constexpr int CellPitch = 129;

QFont buttonFont()
{
    QFont font(QStringList{QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(8.25);
    return font;
}

QScrollBar *makeScrollBar(Qt::Orientation orientation, int maximum, int initial, QRect geometry, QWidget *parent)
{
    auto *bar = new QScrollBar(orientation, parent);
    bar->setRange(0, maximum);
    bar->setValue(initial);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // One change when a dragged thumb is let go, not one per pixel of the drag.
    bar->setTracking(false);
    // A click gives the bar the focus, which its focus handler passes on at once.
    bar->setFocusPolicy(Qt::ClickFocus);
    bar->setEnabled(false);
    bar->setGeometry(geometry);
    return bar;
}

// What to ask before writing over what stands at the savestate's path;
// nothing where there is nothing to ask.
QString overwriteQuestion(const SavestateEntry &entry, const QString &file)
{
    switch (entry.kind) {
    case SavestateEntry::Kind::Rewritten:
        return QStringLiteral("%1 has changed since it was opened. Overwrite it with the savestate as it was opened "
                              "and your edits?")
            .arg(file);
    case SavestateEntry::Kind::Replaced:
        return QStringLiteral("%1 was replaced by another file since it was opened. Put the savestate as it was "
                              "opened and your edits in its place?")
            .arg(file);
    case SavestateEntry::Kind::Link:
        return QStringLiteral("%1 now leads to %2. Put the savestate as it was opened and your edits in place of the "
                              "link? %2 is left as it is.")
            .arg(file, QDir::toNativeSeparators(entry.target));
    case SavestateEntry::Kind::Opened:
    case SavestateEntry::Kind::Missing:
    case SavestateEntry::Kind::Unusable:
        break;
    }
    return {};
}

} // namespace

frmLevel::frmLevel(EditorSession &session, Prompter &prompter, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_prompter(prompter)
    , m_view(session.state(), session.loader())
{
    m_view.setCellChanged(
        [this](int cell) { m_mapTile[cell]->setPicture(m_view.cell(cell), m_view.cellDescription(cell)); });
    FollowLayoutChanges(m_view, m_session, this);
    setObjectName(QStringLiteral("frmLevel"));
    setWindowTitle(QStringLiteral(" Level"));
    setFixedSize(547, 461);

    m_mapWindow = new QWidget(this);
    m_mapWindow->setObjectName(QStringLiteral("mapWindow"));
    m_mapWindow->setGeometry(8, 8, 532, 405);
    m_mapWindow->setAutoFillBackground(true);
    QPalette black = m_mapWindow->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_mapWindow->setPalette(black);

    // The cells lie under the scroll bars, which cover their right and lower
    // edges; holding them in this area keeps a redraw from repainting the bars.
    m_cellArea = new QWidget(m_mapWindow);
    m_cellArea->setObjectName(QStringLiteral("cellArea"));
    m_cellArea->setGeometry(0, 0, 512, 384);
    m_cellArea->setAutoFillBackground(true);

    for (int cell = 0; cell < ViewGeometry::CellCount; ++cell) {
        auto *tile = new TileView(m_cellArea);
        tile->setObjectName(QStringLiteral("mapTile%1").arg(cell));
        tile->setGeometry(CellPitch * (cell % ViewGeometry::Columns), CellPitch * (cell / ViewGeometry::Columns),
                          CellSize, CellSize);
        connect(tile, &TileView::released, this, [this, cell] { mapTile_MouseUp(cell); });
        connect(tile, &TileView::hoverTextChanged, this, &frmLevel::hoverTextChanged);
        m_mapTile[cell] = tile;
    }

    m_vertical = makeScrollBar(Qt::Vertical, ViewGeometry::MaxVertical, 6, {512, 0, 17, 385}, m_mapWindow);
    m_vertical->setObjectName(QStringLiteral("Vertical"));
    m_horizontal = makeScrollBar(Qt::Horizontal, ViewGeometry::MaxHorizontal, 62, {0, 384, 513, 17}, m_mapWindow);
    m_horizontal->setObjectName(QStringLiteral("Horizontal"));
    connect(m_vertical, &QScrollBar::valueChanged, this, &frmLevel::Vertical_Change);
    connect(m_horizontal, &QScrollBar::valueChanged, this, &frmLevel::Horizontal_Change);
    m_vertical->installEventFilter(this);
    m_horizontal->installEventFilter(this);

    auto *edge = new QWidget(m_mapWindow);
    edge->setObjectName(QStringLiteral("edge"));
    edge->setGeometry(512, 384, 17, 17);
    edge->setAutoFillBackground(true);
    edge->setBackgroundRole(QPalette::Button);

    m_cmdWriteState = new QPushButton(QStringLiteral("Save"), this);
    m_cmdWriteState->setObjectName(QStringLiteral("cmdWriteState"));
    m_cmdWriteState->setGeometry(8, 423, 75, 27);
    m_cmdWriteState->setFont(buttonFont());
    connect(m_cmdWriteState, &QPushButton::clicked, this, &frmLevel::cmdWriteState_Click);
    connect(&m_session.undoStack(), &QUndoStack::indexChanged, this, &frmLevel::showUnsavedPlacements);

    m_cmdTiles = new QPushButton(QStringLiteral("Change Tileset"), this);
    m_cmdTiles->setObjectName(QStringLiteral("cmdTiles"));
    m_cmdTiles->setGeometry(88, 423, 115, 27);
    m_cmdTiles->setFont(buttonFont());
    connect(m_cmdTiles, &QPushButton::clicked, this, &frmLevel::changeTilesetRequested);

    // Takes the keyboard focus from the scroll bars; it lies outside the
    // client area and is never seen.
    m_picNull = new QWidget(this);
    m_picNull->setObjectName(QStringLiteral("picNull"));
    m_picNull->setGeometry(600, 416, 54, 40);
    m_picNull->setFocusPolicy(Qt::StrongFocus);
    // A click anywhere else in the window, a cell included, and the window's
    // own activation put the focus there too, so that no key press after a
    // mouse action can press "Save" or "Change Tileset" unasked.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(m_picNull);
}

void frmLevel::DrawView(qint16 h, qint16 v)
{
    if (!m_view.DrawView(h, v))
        return;
    // All a redraw changes is the cells: paint them now, before returning.
    m_cellArea->repaint();
}

void frmLevel::enableScrolling()
{
    m_horizontal->setEnabled(true);
    m_vertical->setEnabled(true);
}

void frmLevel::scrollToOrigin()
{
    scrollTo(0, 0);
}

void frmLevel::scrollTo(int h, int v)
{
    m_vertical->setValue(v);
    m_horizontal->setValue(h);
}

void frmLevel::Vertical_Change()
{
    DrawView(m_horizontal->value(), m_vertical->value());
}

void frmLevel::Horizontal_Change()
{
    DrawView(m_horizontal->value(), m_vertical->value());
}

void frmLevel::PlaceTile(int cell)
{
    const std::optional<Placement> placed =
        m_view.PlaceTile(cell, m_horizontal->value(), m_vertical->value(), m_session.palette().current());
    if (placed)
        m_session.recordPlacement(new PlaceTileCommand(m_session, *placed));
}

void frmLevel::showUnsavedPlacements()
{
    m_cmdWriteState->setToolTip(m_session.unsavedPlacementsNote());
    emit unsavedPlacementsChanged(m_session.unsavedPlacements());
}

void frmLevel::mapTile_MouseUp(int cell)
{
    PlaceTile(cell);
}

void frmLevel::cmdWriteState_Click()
{
    const QString file = QDir::toNativeSeparators(m_session.savestateFile());
    SavestateEntry entry = m_session.savestateEntry();
    SaveMethod method = SaveMethod::Replace;
    // What the user said Yes to is not asked about again, after the offer
    // to write in place for one.
    std::optional<SavestateEntry> agreed;
    // Another program's file that came to the name during the save, and
    // stays beside it.
    QString kept;
    for (;;) {
        // Another program, the emulator most of all, may have saved a newer
        // savestate under the same name since it was opened, or something
        // else may stand there now.
        QString question = overwriteQuestion(entry, file);
        if (!kept.isEmpty()) {
            if (question.isEmpty())
                question = QStringLiteral("Save the savestate as it was opened and your edits as %1?").arg(file);
            question += QStringLiteral(" Another file that came to its name during the save is kept as %1.")
                            .arg(QDir::toNativeSeparators(kept));
            kept.clear();
            agreed.reset();
        }
        if (!question.isEmpty() && entry != agreed) {
            if (!m_prompter.askYesNo(this, ApplicationTitle(), question, Prompter::Default::No))
                return;
            agreed = entry;
        }
        const SaveOutcome outcome = m_session.saveSavestate(entry, method);
        switch (outcome.result) {
        case SaveOutcome::Result::Changed:
            // It changed again since the question: ask about what is there now.
            entry = outcome.entry;
            kept = outcome.kept;
            method = SaveMethod::Replace;
            continue;
        case SaveOutcome::Result::NoNewFile:
            if (!m_prompter.askYesNo(this, ApplicationTitle(),
                                     QStringLiteral("%1 Write into the savestate in place instead? If that is cut "
                                                    "short (a crash, a power cut), it is left part old and part new.")
                                         .arg(outcome.error),
                                     Prompter::Default::No))
                return;
            method = SaveMethod::InPlace;
            continue;
        case SaveOutcome::Result::Saved:
            showUnsavedPlacements();
            emit savestateWritten();
            if (outcome.error.isEmpty())
                m_prompter.inform(this, ApplicationTitle(), QStringLiteral("Savestate written successfully."));
            else
                m_prompter.warn(this, ApplicationTitle(), outcome.error);
            return;
        case SaveOutcome::Result::Failed:
            m_prompter.warn(this, ApplicationTitle(), outcome.error);
            return;
        }
    }
}

bool frmLevel::eventFilter(QObject *watched, QEvent *event)
{
    // Vertical_GotFocus, Horizontal_GotFocus: the bars never keep the focus.
    if (event->type() == QEvent::FocusIn && (watched == m_vertical || watched == m_horizontal))
        m_picNull->setFocus();
    return QWidget::eventFilter(watched, event);
}

void frmLevel::wheelEvent(QWheelEvent *event)
{
    // Taken wherever it is turned: at a bar's end nothing moves, and the
    // area around the window does not scroll instead.
    event->accept();
    QWidget *under = childAt(event->position().toPoint());
    if (under != m_mapWindow && under != m_cellArea && !m_cellArea->isAncestorOf(under))
        return;
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ShiftModifier) {
        m_horizontalWheel.turn(*m_horizontal, delta.y() + delta.x());
        return;
    }
    m_horizontalWheel.turn(*m_horizontal, delta.x());
    m_verticalWheel.turn(*m_vertical, delta.y());
}
