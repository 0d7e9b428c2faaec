#pragma once

#include "app/fileopendialog.h"
#include "overview/tilethumbnails.h"
#include "tileset/choosetileset.h"

#include <QMainWindow>

class EditorSession;
class Prompter;
class QAction;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QPushButton;
class QSessionManager;
class frmLevel;
class frmList;
class frmOverview;
class frmTiles;

// The main window: the toolbar with "Open State", "Select Tiles" and "Exit"
// above the area that holds the palette and level windows, and the View menu
// that shows the overview and the tile chooser. It owns the two file
// dialogs, which keep the chosen names between showings.
class frmMDI : public QMainWindow, public TilesetChoiceHost
{
    Q_OBJECT

public:
    frmMDI(EditorSession &session, Prompter &prompter, QWidget *parent = nullptr);

    FileOpenDialog CommonDialog = SavestateDialogSettings();
    FileOpenDialog CommonDialogT = TilesetDialogSettings();

    QWidget *topBar() const { return m_topBar; }
    QPushButton *Command1() const { return m_command1; }
    QPushButton *Command2() const { return m_command2; }
    QPushButton *Command3() const { return m_command3; }
    QMdiArea *mdiArea() const { return m_mdiArea; }

    // The child windows, created the first time they are shown; null before.
    frmList *paletteWindow() const { return m_frmList; }
    frmLevel *levelWindow() const { return m_frmLevel; }
    QMdiSubWindow *paletteFrame() const { return m_listFrame; }
    QMdiSubWindow *levelFrame() const { return m_levelFrame; }

    // The View menu's entries, checked while their window is shown; usable
    // from the first tileset choice that gets past reading its description.
    QMenu *viewMenu() const { return m_viewMenu; }
    QAction *overviewAction() const { return m_overviewAction; }
    QAction *tilesAction() const { return m_tilesAction; }
    // Created the first time they are shown; null before.
    frmOverview *overviewWindow() const { return m_frmOverview; }
    frmTiles *tilesWindow() const { return m_frmTiles; }
    QMdiSubWindow *overviewFrame() const { return m_overviewFrame; }
    QMdiSubWindow *tilesFrame() const { return m_tilesFrame; }
    // The pictures that the overview and the tile chooser draw.
    TileThumbnails &thumbnails() { return m_thumbnails; }

    // For the tileset choice.
    QWidget *dialogParent() override { return this; }
    Prompter &prompter() override { return m_prompter; }
    EditingWindows showChildWindows() override;
    void placeChildWindows() override;
    void disableToolbarCommands() override;

signals:
    // The user confirmed quitting: the program ends now, without saving.
    void programEnding();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    // The tileset choice, from either of its buttons; a choice that shows
    // the editing windows brings the overview and the chooser a new tileset.
    void chooseTileset();
    void showOverview(bool shown);
    void showTiles(bool shown);
    bool MDIForm_QueryUnload();
    void MDIForm_Unload();
    void sessionEnding(QSessionManager &manager);
    bool confirmQuit();

    EditorSession &m_session;
    Prompter &m_prompter;

    QWidget *m_topBar = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QMdiArea *m_mdiArea = nullptr;
    frmList *m_frmList = nullptr;
    frmLevel *m_frmLevel = nullptr;
    QMdiSubWindow *m_listFrame = nullptr;
    QMdiSubWindow *m_levelFrame = nullptr;
    // How many tileset choices got as far as showing the editing windows.
    int m_choicesShown = 0;

    TileThumbnails m_thumbnails;
    QMenu *m_viewMenu = nullptr;
    QAction *m_overviewAction = nullptr;
    QAction *m_tilesAction = nullptr;
    frmOverview *m_frmOverview = nullptr;
    frmTiles *m_frmTiles = nullptr;
    QMdiSubWindow *m_overviewFrame = nullptr;
    QMdiSubWindow *m_tilesFrame = nullptr;
};
