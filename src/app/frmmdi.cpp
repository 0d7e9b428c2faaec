/*
 * Runs the editor's main window: a toolbar strip, menus and a status line around an area of child
 * windows. Opening a savestate enables the tileset choice; showChildWindows then creates the
 * palette and level windows once and unlocks the View entries. The overview and the tile chooser
 * are created on first use and wired to those two windows, so they must come after them. Hover
 * texts, refusals and the unsaved count arrive as signals and end in the status line. Exit,
 * closing the window and an interactive logout ask the quit questions before programEnding is
 * emitted.
 */
#include "app/frmmdi.h"

#include "app/buttonaction.h"
#include "app/childwindowplacement.h"
#include "app/focusring.h"
#include "app/playcommand.h"
#include "app/usagewindow.h"
#include "editor/editorsession.h"
#include "editor/prompter.h"
#include "editor/version.h"
#include "overview/frmoverview.h"
#include "overview/frmtiles.h"
#include "overview/overviewpane.h"
#include "overview/tilegrid.h"
#include "palette/frmlist.h"
#include "tileset/tilenames.h"
#include "view/frmlevel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// A child window with a fixed border and no control box: the user can move
// it but neither resize nor close it.
// Tab and Shift+Tab go round the main window's ring, not round this window.
class FixedChildWindow : public QMdiSubWindow
{
public:
    FixedChildWindow(QWidget *content, std::function<bool(bool)> tabRing)
        : QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
        , m_tabRing(std::move(tabRing))
    {
        setWidget(content);
        setWindowTitle(content->windowTitle());
        setOption(QMdiSubWindow::RubberBandResize, false);
        // Dropping the standard system menu also drops its Close entry, which would otherwise be
        // offered beside the title bar.
        setSystemMenu(nullptr);
        // The layout holds the frame at its size hint, so the frame follows the content's size and
        // the user cannot drag it to another.
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
    // Qt calls this when Tab is pressed inside the window. Handing it to the ring lets the focus
    // leave for the toolbar or another child window instead of circling here.
    bool focusNextPrevChild(bool next) override { return m_tabRing(next); }

private:
    std::function<bool(bool)> m_tabRing;
};

// A child window that the user may close, which only hides it and unchecks
// the menu entry that shows it.
class HidingChildWindow : public QMdiSubWindow
{
public:
    HidingChildWindow(QWidget *content, QAction *shows, const QIcon &icon, std::function<bool(bool)> tabRing)
        : QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                     | Qt::WindowCloseButtonHint)
        , m_shows(shows)
        , m_tabRing(std::move(tabRing))
    {
        setWidget(content);
        setWindowTitle(content->windowTitle());
        setWindowIcon(icon);
        setSystemMenu(nullptr);
    }

protected:
    // The event is refused so that the frame and its content survive. Unchecking the entry emits
    // toggled(false), and showOverview or showTiles does the hiding; the menu's check mark and the
    // window's visibility thus change together.
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        m_shows->setChecked(false);
    }
    bool focusNextPrevChild(bool next) override { return m_tabRing(next); }

private:
    QAction *m_shows;
    std::function<bool(bool)> m_tabRing;
};

// Scrolls its content when the window is made smaller than the content,
// and is never made larger than the content and its scroll bars.
class FittingScrollArea : public QScrollArea
{
public:
    explicit FittingScrollArea(QWidget *content)
    {
        setWidget(content);
        setWindowTitle(content->windowTitle());
        setWidgetResizable(false);
        // Has to follow setWidget, because sizeHint() reads the size of widget().
        fit();
        content->installEventFilter(this);
    }

    QSize sizeHint() const override
    {
        // The frame is drawn on both sides: content of 200 x 100 with a frame 1 wide asks for 202
        // x 102.
        const int frame = 2 * frameWidth();
        return widget()->size() + QSize(frame, frame);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The content changes its own size, and the maximum set for the old size would then cut it
        // off or leave empty room around it.
        if (watched == widget() && event->type() == QEvent::Resize)
            fit();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    void fit()
    {
        // A scroll bar shown for one direction takes its width from the other. Allowing one bar's
        // extent in each direction lets the content be seen whole beside a bar: a hint of 202 x
        // 102 with bars 16 wide gives a maximum of 218 x 118.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        setMaximumSize(sizeHint() + QSize(bar, bar));
        updateGeometry();
    }
};

QAction *viewEntry(QMenu *menu, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    // Disabled until showChildWindows: showing either window connects it to the palette or level
    // window, which must exist by then.
    action->setEnabled(false);
    return action;
}

QPushButton *toolbarButton(const QString &caption, const char *name, int left, QWidget *strip)
{
    auto *button = new QPushButton(caption, strip);
    button->setObjectName(QLatin1String(name));
    // The strip has no layout, so callers give the left edge themselves: 4, 96 and 188 leave 3
    // pixels between buttons 89 wide. Top 4 and height 29 leave 4 pixels below in the strip of 37.
    button->setGeometry(left, 4, 89, 29);
    return button;
}

QAction *menuCommand(QMenu *menu, const QString &text, const QList<QKeySequence> &keys = {})
{
    QAction *action = menu->addAction(text);
    action->setShortcuts(keys);
    return action;
}

} // namespace

frmMDI::frmMDI(EditorSession &session, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_prompter(prompter)
    , m_thumbnails({OverviewGeometry::TileSide, TileGrid::TileSide, 4, 16, 32})
{
    setObjectName(QStringLiteral("frmMDI"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/app/icons/mirvo16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/app/icons/mirvo32.png"), QSize(32, 32));
    setWindowIcon(icon);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topBar = new QWidget(central);
    m_topBar->setObjectName(QStringLiteral("topBar"));
    m_topBar->setFixedHeight(37);
    m_topBar->setAutoFillBackground(true);
    m_topBar->setBackgroundRole(QPalette::Button);
    m_command1 = toolbarButton(QStringLiteral("Open State"), "Command1", 4, m_topBar);
    m_command2 = toolbarButton(QStringLiteral("Select Tiles"), "Command2", 96, m_topBar);
    m_command3 = toolbarButton(QStringLiteral("Exit"), "Command3", 188, m_topBar);
    m_command2->setEnabled(false);
    setTabOrder(m_command1, m_command2);
    setTabOrder(m_command2, m_command3);
    connect(m_command1, &QPushButton::clicked, this, &frmMDI::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &frmMDI::Command2_Click);
    connect(m_command3, &QPushButton::clicked, this, &frmMDI::Command3_Click);

    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setBackground(QColor(165, 165, 165));
    // In a small main window the child windows can still be reached.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    column->addWidget(m_topBar);
    column->addWidget(m_mdiArea, 1);
    setCentralWidget(central);

    buildMenus();
    // Needs the area and the buttons made above. focusNextPrevChild uses the ring without a test,
    // so it has to be there before the window can receive a Tab.
    m_focusRing = new FocusRing(*this, *m_mdiArea, {m_command1, m_command2, m_command3});
    buildStatusLine();

    // The restored size and place: the client area between the menu bar and
    // the status line. StartUp shows the window maximised.
    const int above = menuBar()->sizeHint().height();
    const int below = statusBar()->sizeHint().height();
    // Taking the menu bar's height off the top keeps the area below it at y = 130 whatever the
    // style. With above 22 and below 20 the window starts at 108 and is 325 high, which leaves 283
    // between the two bars.
    setGeometry(44, 130 - above, 684, 283 + above + below);

    // A logout is announced by the application object, not by an event to this window, so it needs
    // a connection of its own.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &frmMDI::sessionEnding);
}

void frmMDI::buildMenus()
{
    // The menu bar stays inside the window on every platform; the constructor counts its height
    // into the geometry.
    menuBar()->setNativeMenuBar(false);

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    m_openState = menuCommand(file, QStringLiteral("&Open State"), QKeySequence::keyBindings(QKeySequence::Open));
    FollowButton(m_openState, m_command1);
    m_selectTiles = menuCommand(file, QStringLiteral("Select &Tiles"));
    FollowButton(m_selectTiles, m_command2);
    m_changeTileset = menuCommand(file, QStringLiteral("&Change Tileset"));
    // The button it goes with belongs to the level window. showChildWindows ties the two together
    // once that window exists, and does the same for Save.
    m_changeTileset->setEnabled(false);
    file->addSeparator();
    m_save = menuCommand(file, QStringLiteral("&Save"), QKeySequence::keyBindings(QKeySequence::Save));
    m_save->setEnabled(false);
    m_saveAndExit = menuCommand(file, QStringLiteral("Save &and Exit"));
    m_saveAndExit->setEnabled(false);
    connect(m_saveAndExit, &QAction::triggered, this, &frmMDI::saveAndExit);
    file->addSeparator();
    m_play = menuCommand(file, QStringLiteral("&Play"), {QKeySequence(Qt::Key_F5)});
    m_play->setEnabled(false);
    // Both functions are called when needed, so they see the file and the placements of that
    // moment. The second tells whether the file is up to date: true without a level window or with
    // nothing unsaved, otherwise whatever save() achieves. The test of m_frmLevel comes first
    // because save() uses it untested.
    m_playCommand = new PlayCommand(
        this, m_prompter, [this] { return m_session.savestateFile(); },
        [this] { return !m_frmLevel || m_session.unsavedPlacements() == 0 || save(); });
    connect(m_play, &QAction::triggered, m_playCommand, &PlayCommand::run);
    file->addSeparator();
    m_exit = menuCommand(file, QStringLiteral("E&xit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});
    FollowButton(m_exit, m_command3);

    // Undo and redo of placements, whichever window or control has the focus.
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // The undo stack enables and disables these two actions itself as steps become available, so
    // nothing else here has to touch their state.
    m_undo = m_session.undoStack().createUndoAction(this);
    m_undo->setShortcuts(QKeySequence::Undo);
    m_redo = m_session.undoStack().createRedoAction(this);
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Both usual redo keys work on every platform; one that the platform already binds is not
    // listed a second time.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        if (!redoKeys.contains(key))
            redoKeys.append(key);
    }
    m_redo->setShortcuts(redoKeys);
    edit->addActions({m_undo, m_redo});

    m_viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    m_overviewAction = viewEntry(m_viewMenu, QStringLiteral("&Overview"));
    m_tilesAction = viewEntry(m_viewMenu, QStringLiteral("&Tiles"));
    // toggled comes for a click on the entry as well as for the setChecked(false) of a closed
    // window, so one path serves both.
    connect(m_overviewAction, &QAction::toggled, this, &frmMDI::showOverview);
    connect(m_tilesAction, &QAction::toggled, this, &frmMDI::showTiles);

    m_helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    m_usage = menuCommand(m_helpMenu, QStringLiteral("&Usage"), QKeySequence::keyBindings(QKeySequence::HelpContents));
    connect(m_usage, &QAction::triggered, this, &frmMDI::showUsage);
    m_about = menuCommand(m_helpMenu, QStringLiteral("&About MIRVO"));
    connect(m_about, &QAction::triggered, this, &frmMDI::showAbout);
}

void frmMDI::buildStatusLine()
{
    m_hoverStatus = new QLabel(this);
    m_hoverStatus->setObjectName(QStringLiteral("hoverStatus"));
    m_currentTileStatus = new QLabel(this);
    m_currentTileStatus->setObjectName(QStringLiteral("currentTileStatus"));
    m_unsavedStatus = new QLabel(this);
    m_unsavedStatus->setObjectName(QStringLiteral("unsavedStatus"));
    for (QLabel *label : {m_hoverStatus, m_currentTileStatus, m_unsavedStatus}) {
        // A long text is cut, never lets the line grow.
        label->setMinimumWidth(1);
        label->setContentsMargins(4, 0, 8, 0);
    }
    // Temporary messages from showMessage cover widgets added with addWidget but not permanent
    // ones: a refusal hides the hover text for a while, and the current tile and the unsaved count
    // stay in view.
    statusBar()->addWidget(m_hoverStatus, 1);
    statusBar()->addPermanentWidget(m_currentTileStatus);
    statusBar()->addPermanentWidget(m_unsavedStatus);
}

void frmMDI::showHoverText(const QString &text)
{
    // One line: the reason a picture could not be read follows the place.
    m_hoverStatus->setText(QString(text).replace(u'\n', QStringLiteral("; ")));
}

void frmMDI::showUnsavedPlacements(int unsaved)
{
    m_unsavedStatus->setText(m_session.unsavedPlacementsNote());
    // The argument only decides whether the entry is usable; the wording comes from the session,
    // which does its own count.
    m_saveAndExit->setEnabled(unsaved > 0);
}

// Goes through the level window's own button, so a save from the menu and one from that window
// behave alike. click() runs the connected slots before it returns, so written is set by then if
// savestateWritten was emitted. A disabled button ignores click(), and the result is false.
// m_frmLevel must exist.
bool frmMDI::save()
{
    bool written = false;
    const QMetaObject::Connection watch =
        connect(m_frmLevel, &frmLevel::savestateWritten, this, [&written] { written = true; });
    m_frmLevel->cmdWriteState()->click();
    // The connection refers to the local variable written and must not outlive this call.
    disconnect(watch);
    return written;
}

void frmMDI::saveAndExit()
{
    // A save that wrote nothing keeps the program open. After a good one, the Exit button still
    // asks both quit questions.
    if (save())
        m_command3->click();
}

void frmMDI::showUsage()
{
    if (!m_usageWindow) {
        m_usageWindow = new UsageWindow(this);
        // Over the middle of the main window, as the message boxes open, and
        // inside its screen; a window manager would put a window of its own
        // over the maximised main window's menu bar. Later the user's place
        // stays.
        // Its frame, not yet there, taken as wide as the main window's.
        const QRect client = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, m_usageWindow->size(), geometry());
        // The main window's frame widths: a client area starting at x = 10 in a frame starting at
        // 2 gives a left margin of 8.
        const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                             frameGeometry().right() - geometry().right(),
                             frameGeometry().bottom() - geometry().bottom());
        QRect place = client.marginsAdded(frame);
        if (const QScreen *screen = this->screen()) {
            const QRect room = screen->availableGeometry();
            // right() is the last pixel inside, hence the + 1: in a room from 0 to 1919 a window
            // 500 wide may start at 1420 at most. For a window wider than the room the inner max
            // raises that limit to room.left(), because std::clamp needs its lower bound not to
            // exceed the upper; the window then starts at the left edge.
            place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() + 1 - place.width())));
            place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() + 1 - place.height())));
        }
        // setGeometry takes the area without the frame, so the margins added for the clamping come
        // off again.
        m_usageWindow->setGeometry(place.marginsRemoved(frame));
    }
    m_usageWindow->show();
    m_usageWindow->raise();
    m_usageWindow->activateWindow();
}

void frmMDI::showAbout()
{
    QFile licence(QStringLiteral(":/app/text/LICENSE"));
    QStringList paragraphs{QStringLiteral("MIRVO edits the levels stored inside Genecyst emulator savestates."),
                           QStringLiteral("Technical information comes from public notes on the savestate format.")};
    // The file's lines are wrapped for a terminal; the box wraps them itself.
    if (licence.open(QIODevice::ReadOnly)) {
        // A blank line separates paragraphs, a single line break only wraps: "A\nB\n\nC" becomes
        // "A B" and "C". If the resource cannot be opened, the box shows the first two paragraphs
        // alone.
        for (const QString &paragraph : QString::fromUtf8(licence.readAll()).trimmed().split(QStringLiteral("\n\n")))
            paragraphs << QString(paragraph).replace(u'\n', u' ');
    }
    m_prompter.informToRead(this, QStringLiteral("About MIRVO"), paragraphs.join(QStringLiteral("\n\n")));
}

bool frmMDI::focusNextPrevChild(bool next)
{
    // Tab from the toolbar arrives here, while the child windows hand theirs to the same ring
    // through their tabRing function.
    return m_focusRing->move(next);
}

frmMDI::~frmMDI()
{
    // The overview and the chooser show the thumbnails, which go with this
    // object, before the child windows would go with its widgets.
    delete m_overviewFrame;
    delete m_tilesFrame;
}

// Cancelling or a failed open leaves the buttons as they were, so another file can be tried. After
// a success the button is disabled and nothing here enables it again: one savestate is opened per
// run.
void frmMDI::Command1_Click()
{
    if (!m_prompter.openFile(this, CommonDialog))
        return;
    QString error;
    if (!m_session.openSavestate(CommonDialog.fileName, &error)) {
        m_prompter.warn(this, ApplicationTitle(), error);
        return;
    }
    m_command2->setEnabled(true);
    m_command1->setEnabled(false);
    m_play->setEnabled(true);
    m_prompter.inform(this, ApplicationTitle(),
                      QStringLiteral("Savestate loaded successfully! Please select a tileset."));
}

void frmMDI::Command2_Click()
{
    chooseTileset();
}

void frmMDI::chooseTileset()
{
    // showChildWindows raises m_choicesShown each time it runs. An unchanged count after
    // ChooseTileset means that no choice got as far as showing the windows, and the thumbnails
    // keep their tileset. Whether the windows exist would not tell, since they remain from an
    // earlier choice.
    const int shownBefore = m_choicesShown;
    ChooseTileset(*this, m_session.state(), CommonDialogT);
    if (m_choicesShown == shownBefore)
        return;
    // The level view's folder, by the rule that each of its redraws applies.
    const EditorState &state = m_session.state();
    m_thumbnails.setTileset(DeriveTileFolder(state.TilesetFile).value_or(QString()), state.TilePrefix);
}

void frmMDI::Command3_Click()
{
    // Emits programEnding directly rather than calling close(), whose closeEvent would ask both
    // questions again.
    if (confirmQuit())
        emit programEnding();
}

bool frmMDI::confirmQuit()
{
    const QString title = QStringLiteral("Bah??");
    // A No to the first question skips the second, and only Yes to both gives true.
    return m_prompter.askYesNo(this, title, QStringLiteral("Are you sure you want to quit?"), Prompter::Default::Yes)
           && m_prompter.askYesNo(this, title, QStringLiteral("Are you really, really sure you want to quit?"),
                                  Prompter::Default::Yes);
}

bool frmMDI::MDIForm_QueryUnload()
{
    // The sense is reversed against confirmQuit: true means that the window must stay open.
    return !confirmQuit();
}

void frmMDI::MDIForm_Unload()
{
    emit programEnding();
}

// Logging off or shutting down is a close request like any other: it asks
// the same two questions, and anything but Yes to both cancels the logout.
void frmMDI::sessionEnding(QSessionManager &manager)
{
    // Without leave to interact no question may be put to the user, so the handler neither asks
    // nor cancels, and programEnding is not emitted from here.
    if (!manager.allowsInteraction())
        return;
    if (MDIForm_QueryUnload()) {
        manager.cancel();
        return;
    }
    // allowsInteraction() reserved the user's attention for this program; it is given back before
    // the program ends, so that others can ask their questions.
    manager.release();
    MDIForm_Unload();
}

void frmMDI::closeEvent(QCloseEvent *event)
{
    if (MDIForm_QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    MDIForm_Unload();
}

EditingWindows frmMDI::showChildWindows()
{
    // The windows are built on the first call only; later calls, after another tileset choice,
    // just count and show them again. Building them twice would double every connection below.
    if (!m_frmList) {
        const auto tabRing = [this](bool next) { return m_focusRing->move(next); };
        m_frmList = new frmList(m_session.palette());
        m_listFrame = m_mdiArea->addSubWindow(new FixedChildWindow(m_frmList, tabRing));
        m_frmLevel = new frmLevel(m_session, m_prompter);
        m_levelFrame = m_mdiArea->addSubWindow(new FixedChildWindow(m_frmLevel, tabRing));
        m_focusRing->addEditingWindows(*m_frmList, *m_frmLevel);
        m_placement.emplace(*m_mdiArea, *m_listFrame, *m_levelFrame);
        connect(m_frmLevel, &frmLevel::changeTilesetRequested, this, &frmMDI::chooseTileset);
        FollowButton(m_changeTileset, m_frmLevel->cmdTiles());
        FollowButton(m_save, m_frmLevel->cmdWriteState());
        connect(m_frmLevel, &frmLevel::unsavedPlacementsChanged, this, &frmMDI::showUnsavedPlacements);
        connect(m_frmLevel, &frmLevel::hoverTextChanged, this, &frmMDI::showHoverText);
        connect(m_frmList, &frmList::hoverTextChanged, this, &frmMDI::showHoverText);
        connect(m_frmList, &frmList::currentTileShown, m_currentTileStatus, &QLabel::setText);
    }
    // chooseTileset compares this count to learn whether a choice was carried through.
    ++m_choicesShown;
    m_overviewAction->setEnabled(true);
    m_tilesAction->setEnabled(true);
    m_listFrame->show();
    m_levelFrame->show();
    // The level window passes the focus on to its hidden focus sink: a key
    // pressed next must not run "Save".
    m_mdiArea->setActiveSubWindow(m_levelFrame);
    m_frmLevel->setFocus(Qt::OtherFocusReason);
    return {*m_frmList, *m_frmLevel};
}

void frmMDI::disableToolbarCommands()
{
    m_command1->setEnabled(false);
    m_command2->setEnabled(false);
}

void frmMDI::placeChildWindows()
{
    // showChildWindows has to run first, since it gives m_placement its value.
    m_placement->placeEditingWindows();
}

void frmMDI::showOverview(bool shown)
{
    // The overview may already exist though it was never shown, because the chooser's keys create
    // it; then only its visibility changes.
    createOverview();
    m_overviewFrame->setVisible(shown);
}

// Builds the overview without showing it and does nothing on later calls, so callers may use it
// freely before touching m_frmOverview. It connects to the palette and level windows, which must
// exist.
void frmMDI::createOverview()
{
    if (!m_frmOverview) {
        m_frmOverview = new frmOverview(m_session, m_thumbnails);
        auto *pane = new OverviewPane(*m_frmOverview, new FittingScrollArea(m_frmOverview));
        m_overviewFrame = m_mdiArea->addSubWindow(new HidingChildWindow(
            pane, m_overviewAction, windowIcon(), [this](bool next) { return m_focusRing->move(next); }));
        connect(pane, &OverviewPane::contentResized, this, [this, pane](QPoint global, QPoint contentPixel) {
            m_placement->fitOverview(*m_overviewFrame, *pane->scrollArea(), m_frmOverview->size(), global,
                                     contentPixel);
        });
        connect(m_frmOverview, &frmOverview::viewRequested, m_frmLevel, &frmLevel::scrollTo);
        connect(m_frmOverview, &frmOverview::hoverTextChanged, this, &frmMDI::showHoverText);
        connect(m_frmOverview, &frmOverview::tileChosen, m_frmList, &frmList::chooseTile);
        connect(m_frmOverview, &frmOverview::refused, this, [this](const QString &why) {
            m_refusal = why;
            statusBar()->showMessage(why, 8000);
        });
        // A refusal still shown is no longer true once a paste is accepted.
        connect(m_frmOverview, &frmOverview::pasted, this, [this] {
            // The status line is shared. If the chooser's "Overview tool" message has replaced the
            // refusal, the texts differ and that message is left to run out.
            if (!m_refusal.isEmpty() && statusBar()->currentMessage() == m_refusal)
                statusBar()->clearMessage();
            m_refusal.clear();
        });
        connect(m_frmLevel, &frmLevel::savestateWritten, m_frmOverview, &frmOverview::refresh);
        const auto follow = [this] {
            m_frmOverview->showView(m_frmLevel->Horizontal()->value(), m_frmLevel->Vertical()->value());
        };
        // The overview is the context object of both connections, so they end with it; the
        // destructor deletes it while the level window's scroll bars are still there.
        connect(m_frmLevel->Vertical(), &QScrollBar::valueChanged, m_frmOverview, follow);
        connect(m_frmLevel->Horizontal(), &QScrollBar::valueChanged, m_frmOverview, follow);
        // valueChanged reports changes only, so the present position is passed on once by hand.
        follow();
        m_placement->placeOverview(*m_overviewFrame);
        // The ring compares its stops with the widget that really holds the focus, so it is given
        // the pane's focus proxy and not the pane; the pane must have one set.
        m_focusRing->addOverview(*m_overviewFrame->widget()->focusProxy());
    }
}

// The chooser is created on the first call and afterwards only shown or hidden. Its choice goes to
// the palette's chooseTile, as the overview's does, so the palette remains the one place that sets
// the current tile for both.
void frmMDI::showTiles(bool shown)
{
    if (!m_frmTiles) {
        m_frmTiles = new frmTiles(m_session, m_thumbnails);
        m_tilesFrame = m_mdiArea->addSubWindow(new HidingChildWindow(
            m_frmTiles, m_tilesAction, windowIcon(), [this](bool next) { return m_focusRing->move(next); }));
        m_tilesFrame->layout()->setSizeConstraint(QLayout::SetFixedSize);
        connect(m_frmTiles, &frmTiles::tileChosen, m_frmList, &frmList::chooseTile);
        connect(m_frmTiles, &frmTiles::hoverTextChanged, this, &frmMDI::showHoverText);
        // The overview's keys from the chooser: the overview takes them
        // even while it is hidden, and shows their outcome once shown.
        connect(m_frmTiles, &frmTiles::toolRequested, this, [this](OverviewToolKind tool) {
            createOverview();
            m_frmOverview->setTool(tool);
            // Each tool that the chooser can request must have an entry in OverviewTools, because
            // the entry found is used directly for its name.
            const auto info = std::find_if(std::begin(OverviewTools), std::end(OverviewTools),
                                           [tool](const OverviewToolInfo &each) { return each.kind == tool; });
            statusBar()->showMessage(QStringLiteral("Overview tool: %1").arg(QLatin1String(info->name)), 4000);
        });
        connect(m_frmTiles, &frmTiles::selectAllRequested, this, [this] {
            createOverview();
            m_frmOverview->selectAll();
        });
        connect(m_frmTiles, &frmTiles::deleteRequested, this, [this] {
            createOverview();
            m_frmOverview->refuseDelete();
        });
        m_focusRing->addTiles(*m_frmTiles);
        connect(m_frmList, &frmList::currentTileShown, m_frmTiles, &frmTiles::showCurrentTile);
        m_placement->placeTiles(*m_tilesFrame);
    }
    m_tilesFrame->setVisible(shown);
}
