#pragma once

#include "editor/editorstate.h"
#include "overview/cursorstatus.h"
#include "overview/overviewgeometry.h"
#include "overview/overviewtool.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class EditorSession;
class QKeyEvent;
class StampTool;
class TileThumbnails;

// The overview window: every byte that the level view can reach as its
// tile's picture scaled down, with the view's 4 by 3 bytes framed. The left
// button goes to the current tool: with Navigate, the default, a click or a
// drag asks for the view position that shows the byte let go on; the others
// edit the layout through the session, each edit one step for undo. A
// right click, or P, makes the tile under the pointer or the cursor current.
// Keys move a cursor byte, which the view follows, and extend a selection.
class frmOverview : public QWidget, private OverviewToolHost
{
    Q_OBJECT

public:
    static constexpr int TileSides[] = {4, 8, 16, 32};

    frmOverview(EditorSession &session, TileThumbnails &thumbnails, QWidget *parent = nullptr);
    ~frmOverview() override;

    // The level view now shows position (h, v).
    void showView(int h, int v);
    // Repaints the bytes whose value, or whose value as last saved, changed
    // since they were painted.
    void refresh();

    OverviewGeometry::ViewPosition view() const { return m_view; }

    OverviewToolKind tool() const { return m_tool; }
    void setTool(OverviewToolKind tool);
    // Pixels to a tile, one of TileSides.
    int tileSide() const { return m_side; }
    void setTileSide(int side);

    OverviewGeometry::Byte cursor() const { return m_cursor; }
    std::optional<QRect> selection() const { return m_selection; }
    // Whether a pasted stamp follows the pointer.
    bool pasting() const { return m_stamp != nullptr; }

    // Ctrl+C: the selection to the clipboard as text.
    void copy();
    // Ctrl+V: the clipboard's text becomes a stamp, or a message says why not.
    void paste();
    // Escape: the stamp goes, or else the selection.
    void dropStamp();
    // Ctrl+A: every reachable byte selected.
    void selectAll();
    // Delete places nothing, for there is no empty tile: the status line
    // says so.
    void refuseDelete();

    // The keys of the overview, wherever its focus lies; false for keys it
    // does not take.
    bool handleKey(QKeyEvent *event);
    // The cursor shows while the overview has the keyboard focus.
    void setFocusShown(bool shown);

signals:
    // The user let go on a byte: the level view should go to (h, v).
    void viewRequested(int h, int v);
    // What the pointer is over, as the tooltip says it, empty when it leaves;
    // after a cursor key, the cursor's byte until the pointer moves again.
    void hoverTextChanged(const QString &text);
    // A right click on a byte, or P on the cursor's: its tile should become
    // current.
    void tileChosen(quint8 tile);
    void toolChanged(OverviewToolKind tool);
    // The cursor moved to the given pixels, which should be kept in sight.
    void cursorMoved(const QRect &pixels);
    // Something the user asked for could not be done, and why.
    void refused(const QString &message);
    // A paste was accepted: its stamp follows the pointer.
    void pasted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // OverviewToolHost
    const ToolGeometry::Layout &layout() const override;
    quint8 currentTile() const override;
    void write(const std::vector<Placement> &changes) override;
    void record(const QString &tool, std::vector<Placement> changes) override;
    void setDragFrame(std::optional<OverviewGeometry::ViewPosition> frame) override;
    void requestView(OverviewGeometry::ViewPosition position) override;
    void setSelection(std::optional<QRect> area) override;
    void updateArea(const QRect &bytes) override;

    OverviewTool &current() const;
    OverviewPointer pointer(const QPointF &position) const;
    // Asks for the picture of every tile that a reachable byte holds.
    void requestPictures();
    // Repaints the bytes that show tile.
    void repaintTile(quint8 tile);
    void moveFrame(OverviewGeometry::ViewPosition from);
    void hover(std::optional<OverviewGeometry::Byte> byte);
    OverviewGeometry::ViewPosition framed() const { return m_drag.value_or(m_view); }
    // Where a cursor key takes the cursor, Ctrl held or not; nothing for
    // other keys.
    std::optional<OverviewGeometry::Byte> cursorTarget(int key, bool control) const;
    int rowsInSight() const;
    void moveCursorTo(OverviewGeometry::Byte to, bool extend);
    void updateCursor();
    QString describe(OverviewGeometry::Byte byte) const;
    // Space and Return: the stamp, the selection filled, or the cursor's byte.
    void placeAtCursor();

    EditorSession &m_session;
    TileThumbnails &m_thumbnails;
    OverviewGeometry::ViewPosition m_view{0, 0};
    // Where a drag has taken the frame, until it is let go.
    std::optional<OverviewGeometry::ViewPosition> m_drag;
    std::optional<OverviewGeometry::Byte> m_hovered;
    // The layout and the layout as saved, as the bytes were last painted.
    std::array<quint8, EditorState::LayoutSize> m_painted{};
    std::array<quint8, EditorState::LayoutSize> m_paintedSaved{};

    int m_side = OverviewGeometry::TileSide;
    OverviewToolKind m_tool = OverviewToolKind::Navigate;
    std::array<std::unique_ptr<OverviewTool>, std::size(OverviewTools)> m_tools;
    std::unique_ptr<StampTool> m_stamp;
    std::optional<QRect> m_selection;
    // Where Shift and the arrows began the selection.
    std::optional<OverviewGeometry::Byte> m_anchor;
    OverviewGeometry::Byte m_cursor{OverviewGeometry::FirstRow, 0};
    bool m_focusShown = false;
    // What the status line was last told, and whether the cursor or the
    // pointer has it.
    CursorStatus m_status;
};
