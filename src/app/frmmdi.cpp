#include "app/frmmdi.h"

#include "app/editorsession.h"
#include "app/prompter.h"
#include "app/version.h"
#include "overview/frmoverview.h"
#include "overview/frmtiles.h"
#include "overview/tilegrid.h"
#include "palette/frmlist.h"
#include "tileset/tilenames.h"
#include "view/frmlevel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSessionManager>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A child window with a fixed border and no control box: the user can move
// it but neither resize nor close it.
class FixedChildWindow : public QMdiSubWindow
{
public:
    explicit FixedChildWindow(QWidget *content)
        : QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setWidget(content);
        setWindowTitle(content->windowTitle());
        setOption(QMdiSubWindow::RubberBandResize, false);
        setSystemMenu(nullptr);
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// A child window that the user may close, which only hides it and unchecks
// the menu entry that shows it.
class HidingChildWindow : public QMdiSubWindow
{
public:
    HidingChildWindow(QWidget *content, QAction *shows, const QIcon &icon)
        : QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                     | Qt::WindowCloseButtonHint)
        , m_shows(shows)
    {
        setWidget(content);
        setWindowTitle(content->windowTitle());
        setWindowIcon(icon);
        setSystemMenu(nullptr);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        m_shows->setChecked(false);
    }

private:
    QAction *m_shows;
};

// Scrolls its content when the window is made smaller than the content,
// and is never made larger.
class FittingScrollArea : public QScrollArea
{
public:
    explicit FittingScrollArea(QWidget *content)
    {
        setWidget(content);
        setWindowTitle(content->windowTitle());
        setWidgetResizable(false);
        setMaximumSize(sizeHint());
    }

    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget()->size() + QSize(frame, frame);
    }
};

QAction *viewEntry(QMenu *menu, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setEnabled(false);
    return action;
}

QPushButton *toolbarButton(const QString &caption, const char *name, int left, QWidget *strip)
{
    auto *button = new QPushButton(caption, strip);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 4, 89, 29);
    return button;
}

} // namespace

frmMDI::frmMDI(EditorSession &session, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_prompter(prompter)
    , m_thumbnails({OverviewGeometry::TileSide, TileGrid::TileSide})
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

    // The restored size and place; StartUp shows the window maximised.
    setGeometry(44, 130, 684, 283);

    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &frmMDI::sessionEnding);

    // Undo and redo of placements, whichever window or control has the focus.
    QAction *undo = session.undoStack().createUndoAction(this);
    undo->setShortcuts(QKeySequence::Undo);
    QAction *redo = session.undoStack().createRedoAction(this);
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        if (!redoKeys.contains(key))
            redoKeys.append(key);
    }
    redo->setShortcuts(redoKeys);
    addActions({undo, redo});

    menuBar()->setNativeMenuBar(false);
    m_viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    m_overviewAction = viewEntry(m_viewMenu, QStringLiteral("&Overview"));
    m_tilesAction = viewEntry(m_viewMenu, QStringLiteral("&Tiles"));
    connect(m_overviewAction, &QAction::toggled, this, &frmMDI::showOverview);
    connect(m_tilesAction, &QAction::toggled, this, &frmMDI::showTiles);
}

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
    m_prompter.inform(this, ApplicationTitle(),
                      QStringLiteral("Savestate loaded successfully! Please select a tileset."));
}

void frmMDI::Command2_Click()
{
    chooseTileset();
}

void frmMDI::chooseTileset()
{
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
    if (confirmQuit())
        emit programEnding();
}

bool frmMDI::confirmQuit()
{
    const QString title = QStringLiteral("Bah??");
    return m_prompter.askYesNo(this, title, QStringLiteral("Are you sure you want to quit?"), Prompter::Default::Yes)
           && m_prompter.askYesNo(this, title, QStringLiteral("Are you really, really sure you want to quit?"),
                                  Prompter::Default::Yes);
}

bool frmMDI::MDIForm_QueryUnload()
{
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
    if (!manager.allowsInteraction())
        return;
    if (MDIForm_QueryUnload()) {
        manager.cancel();
        return;
    }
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
    if (!m_frmList) {
        m_frmList = new frmList(m_session.palette());
        m_listFrame = m_mdiArea->addSubWindow(new FixedChildWindow(m_frmList));
        m_frmLevel = new frmLevel(m_session, m_prompter);
        m_levelFrame = m_mdiArea->addSubWindow(new FixedChildWindow(m_frmLevel));
        connect(m_frmLevel, &frmLevel::changeTilesetRequested, this, &frmMDI::chooseTileset);
    }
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
    m_listFrame->move(4, 4);
    m_levelFrame->move(m_listFrame->frameGeometry().width() + 8, 4);
}

void frmMDI::showOverview(bool shown)
{
    if (!m_frmOverview) {
        m_frmOverview = new frmOverview(m_session, m_thumbnails);
        m_overviewFrame = m_mdiArea->addSubWindow(new HidingChildWindow(new FittingScrollArea(m_frmOverview),
                                                                        m_overviewAction, windowIcon()));
        connect(m_frmOverview, &frmOverview::viewRequested, m_frmLevel, &frmLevel::scrollTo);
        connect(m_frmLevel, &frmLevel::saved, m_frmOverview, &frmOverview::refresh);
        const auto follow = [this] {
            m_frmOverview->showView(m_frmLevel->Horizontal()->value(), m_frmLevel->Vertical()->value());
        };
        connect(m_frmLevel->Vertical(), &QScrollBar::valueChanged, m_frmOverview, follow);
        connect(m_frmLevel->Horizontal(), &QScrollBar::valueChanged, m_frmOverview, follow);
        follow();
        // Below the palette and the level window, as wide as the area allows.
        m_overviewFrame->adjustSize();
        const int top = 4 + std::max(m_levelFrame->frameGeometry().height(), m_listFrame->frameGeometry().height()) + 4;
        m_overviewFrame->setGeometry(4, top, std::min(m_overviewFrame->width(), m_mdiArea->viewport()->width() - 8),
                                     m_overviewFrame->height());
    }
    m_overviewFrame->setVisible(shown);
}

void frmMDI::showTiles(bool shown)
{
    if (!m_frmTiles) {
        m_frmTiles = new frmTiles(m_session, m_thumbnails);
        m_tilesFrame = m_mdiArea->addSubWindow(new HidingChildWindow(m_frmTiles, m_tilesAction, windowIcon()));
        m_tilesFrame->layout()->setSizeConstraint(QLayout::SetFixedSize);
        connect(m_frmTiles, &frmTiles::tileChosen, m_frmList, &frmList::chooseTile);
        connect(m_frmList, &frmList::currentTileShown, m_frmTiles, &frmTiles::showCurrentTile);
        // To the right of the level window at its usual place.
        m_tilesFrame->move(m_listFrame->frameGeometry().width() + 8 + m_levelFrame->frameGeometry().width() + 4, 4);
    }
    m_tilesFrame->setVisible(shown);
}
