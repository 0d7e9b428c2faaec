#pragma once

#include "view/levelview.h"
#include "view/wheelstepper.h"

#include <QWidget>

#include <array>

class EditorSession;
class Prompter;
class QPushButton;
class QScrollBar;
class TileView;

// The level window: 4 by 3 cells of the layout, two scroll bars, "Save" and
// "Change Tileset".
class frmLevel : public QWidget
{
    Q_OBJECT

public:
    frmLevel(EditorSession &session, Prompter &prompter, QWidget *parent = nullptr);

    void DrawView(qint16 h, qint16 v);
    void PlaceTile(int cell);

    // Enables the horizontal scroll bar, then the vertical one.
    void enableScrolling();
    // Sets the vertical scroll bar to 0, then the horizontal one; each that
    // moves redraws the view before this returns.
    void scrollToOrigin();
    // The same for view position (h, v).
    void scrollTo(int h, int v);

    QWidget *mapWindow() const { return m_mapWindow; }
    TileView *mapTile(int cell) const { return m_mapTile[cell]; }
    QScrollBar *Vertical() const { return m_vertical; }
    QScrollBar *Horizontal() const { return m_horizontal; }
    QPushButton *cmdWriteState() const { return m_cmdWriteState; }
    QPushButton *cmdTiles() const { return m_cmdTiles; }
    QWidget *picNull() const { return m_picNull; }

signals:
    void changeTilesetRequested();
    // "Save" wrote the savestate.
    void savestateWritten();
    // After every placement, undo, redo and save.
    void unsavedPlacementsChanged(int unsaved);
    // The tooltip of the cell under the pointer, also when a scroll or a
    // placement changes it; empty when the pointer leaves the cells.
    void hoverTextChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void Vertical_Change();
    void Horizontal_Change();
    void mapTile_MouseUp(int cell);
    void cmdWriteState_Click();
    // The tooltip of "Save" tells how many placements it would write.
    void showUnsavedPlacements();

    EditorSession &m_session;
    Prompter &m_prompter;
    LevelView m_view;

    QWidget *m_mapWindow = nullptr;
    QWidget *m_cellArea = nullptr;
    std::array<TileView *, ViewGeometry::CellCount> m_mapTile{};
    QScrollBar *m_vertical = nullptr;
    QScrollBar *m_horizontal = nullptr;
    QPushButton *m_cmdWriteState = nullptr;
    QPushButton *m_cmdTiles = nullptr;
    QWidget *m_picNull = nullptr;
    WheelStepper m_verticalWheel;
    WheelStepper m_horizontalWheel;
};
