#pragma once

#include "app/childwindowplacement.h"
#include "app/choosetileset.h"
#include "editor/fileopendialog.h"
#include "overview/tilethumbnails.h"

#include <QMainWindow>

#include <optional>

class EditorSession;
class FocusRing;
class Prompter;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QPushButton;
class QSessionManager;
class frmLevel;
class frmList;
class frmOverview;
class frmTiles;
class UsageWindow;

// The main window: the toolbar with "Open State", "Select Tiles" and "Exit"
// above the area that holds the palette and level windows, a menu bar above
// that and a status line below it. The View menu shows the overview and the
// tile chooser. It owns the two file dialogs, which keep the chosen names
// between showings.
class frmMDI : public QMainWindow, public TilesetChoiceHost
{
    Q_OBJECT

public:
    frmMDI(EditorSession &session, Prompter &prompter, QWidget *parent = nullptr);
    ~frmMDI() override;

    FileOpenDialog CommonDialog = SavestateDialogSettings();
    FileOpenDialog CommonDialogT = TilesetDialogSettings();

    QWidget *topBar() const { return m_topBar; }
    QPushButton *Command1() const { return m_command1; }
    QPushButton *Command2() const { return m_command2; }
    QPushButton *Command3() const { return m_command3; }
    QMdiArea *mdiArea() const { return m_mdiArea; }

    // The menu commands. Those with a button click it, and are enabled when
    // it is; those of the level window are disabled until it first shows.
    QAction *openStateAction() const { return m_openState; }
    QAction *selectTilesAction() const { return m_selectTiles; }
    QAction *changeTilesetAction() const { return m_changeTileset; }
    QAction *saveAction() const { return m_save; }
    QAction *saveAndExitAction() const { return m_saveAndExit; }
    QAction *exitAction() const { return m_exit; }
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    QAction *usageAction() const { return m_usage; }
    QAction *aboutAction() const { return m_about; }
    // A menu of its own goes in front of Help: insertMenu(helpMenu()->menuAction(), menu).
    QMenu *helpMenu() const { return m_helpMenu; }
    // Null until Help > Usage first shows it.
    UsageWindow *usageWindow() const { return m_usageWindow; }

    // The status line: what lies under the pointer, the current tile, and
    // how many placements are not saved.
    QLabel *hoverStatus() const { return m_hoverStatus; }
    QLabel *currentTileStatus() const { return m_currentTileStatus; }
    QLabel *unsavedStatus() const { return m_unsavedStatus; }
    // What lies under the pointer, from any window that shows things to
    // point at; empty when the pointer has left them.
    void showHoverText(const QString &text);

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
    bool focusNextPrevChild(bool next) override;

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
    void buildMenus();
    void buildStatusLine();
    // Save, then Exit with its questions only if the savestate was written.
    void saveAndExit();
    void showUsage();
    void showAbout();
    void showUnsavedPlacements(int unsaved);

    EditorSession &m_session;
    Prompter &m_prompter;

    QWidget *m_topBar = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QMdiArea *m_mdiArea = nullptr;
    FocusRing *m_focusRing = nullptr;
    frmList *m_frmList = nullptr;
    frmLevel *m_frmLevel = nullptr;
    QMdiSubWindow *m_listFrame = nullptr;
    QMdiSubWindow *m_levelFrame = nullptr;
    std::optional<ChildWindowPlacement> m_placement;
    // How many tileset choices got as far as showing the editing windows.
    int m_choicesShown = 0;

    TileThumbnails m_thumbnails;
    QMenu *m_viewMenu = nullptr;
    QAction *m_overviewAction = nullptr;
    QAction *m_tilesAction = nullptr;
    frmOverview *m_frmOverview = nullptr;
    QString m_refusal; // the overview's last refusal, while the status line may show it
    frmTiles *m_frmTiles = nullptr;
    QMdiSubWindow *m_overviewFrame = nullptr;
    QMdiSubWindow *m_tilesFrame = nullptr;

    QAction *m_openState = nullptr;
    QAction *m_selectTiles = nullptr;
    QAction *m_changeTileset = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveAndExit = nullptr;
    QAction *m_exit = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_usage = nullptr;
    QAction *m_about = nullptr;
    QMenu *m_helpMenu = nullptr;
    UsageWindow *m_usageWindow = nullptr;

    QLabel *m_hoverStatus = nullptr;
    QLabel *m_currentTileStatus = nullptr;
    QLabel *m_unsavedStatus = nullptr;
};
