#pragma once

#include "app/editorstate.h"
#include "app/fileopendialog.h"
#include "palette/palette.h"

#include <QMainWindow>

class Prompter;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QSessionManager;
class TileLoader;
class frmLevel;
class frmList;

// The main window: the toolbar with "Open State", "Select Tiles" and "Exit"
// above the area that holds the palette and level windows. It owns the two
// file dialogs, which keep the chosen names between showings.
class frmMDI : public QMainWindow
{
    Q_OBJECT

public:
    frmMDI(EditorState &state, Prompter &prompter, TileLoader &loader, QWidget *parent = nullptr);
    ~frmMDI() override;

    FileOpenDialog CommonDialog = SavestateDialogSettings();
    FileOpenDialog CommonDialogT = TilesetDialogSettings();

    EditorState &state() const { return m_state; }
    Prompter &prompter() const { return m_prompter; }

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

    // Shows the palette window, then the level window.
    void showChildWindows();
    // Puts the palette at (4, 4) and the level window 4 pixels to its right.
    void placeChildWindows();

signals:
    // The user confirmed quitting: the program ends now, without saving.
    void programEnding();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    bool MDIForm_QueryUnload();
    void MDIForm_Unload();
    void sessionEnding(QSessionManager &manager);
    bool confirmQuit();

    EditorState &m_state;
    Prompter &m_prompter;
    TileLoader &m_loader;
    Palette m_palette;

    QWidget *m_topBar = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QMdiArea *m_mdiArea = nullptr;
    frmList *m_frmList = nullptr;
    frmLevel *m_frmLevel = nullptr;
    QMdiSubWindow *m_listFrame = nullptr;
    QMdiSubWindow *m_levelFrame = nullptr;
};
