#include "app/frmmdi.h"

#include "app/editorsession.h"
#include "app/prompter.h"
#include "app/version.h"
#include "palette/frmlist.h"
#include "view/frmlevel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSessionManager>
#include <QVBoxLayout>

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
    ChooseTileset(*this, m_session.state(), CommonDialogT);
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
        connect(m_frmLevel, &frmLevel::changeTilesetRequested, this,
                [this] { ChooseTileset(*this, m_session.state(), CommonDialogT); });
    }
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
