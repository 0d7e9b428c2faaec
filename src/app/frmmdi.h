#pragma once

#include "app/fileopendialog.h"
#include "tileset/choosetileset.h"

#include <QMainWindow>

class EditorSession;
class Prompter;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QSessionManager;
class frmLevel;
class frmList;

// The main window: the toolbar with "Open State", "Select Tiles" and "Exit"
// above the area that holds the palette and level windows. It owns the two
// file dialogs, which keep the chosen names between showings.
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
};
