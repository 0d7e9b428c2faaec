#pragma once

#include "app/editorstate.h"
#include "overview/overviewgeometry.h"

#include <QWidget>

#include <array>
#include <optional>

class EditorSession;
class TileThumbnails;

// The overview window: every byte that the level view can reach as its
// tile's picture scaled down, with the view's 4 by 3 bytes framed. A click
// or a drag asks for the view position that shows the byte let go on.
class frmOverview : public QWidget
{
    Q_OBJECT

public:
    frmOverview(EditorSession &session, TileThumbnails &thumbnails, QWidget *parent = nullptr);

    // The level view now shows position (h, v).
    void showView(int h, int v);
    // Repaints the bytes whose value, or whose value as last saved, changed
    // since they were painted.
    void refresh();

    OverviewGeometry::ViewPosition view() const { return m_view; }

signals:
    // The user let go on a byte: the level view should go to (h, v).
    void viewRequested(int h, int v);
    // What the pointer is over, as the tooltip says it; empty when it leaves.
    void hoverTextChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Asks for the picture of every tile that a reachable byte holds.
    void requestPictures();
    // Repaints the bytes that show tile.
    void repaintTile(quint8 tile);
    void moveFrame(OverviewGeometry::ViewPosition to);
    void hover(std::optional<OverviewGeometry::Byte> byte);
    OverviewGeometry::ViewPosition framed() const { return m_drag.value_or(m_view); }

    EditorSession &m_session;
    TileThumbnails &m_thumbnails;
    OverviewGeometry::ViewPosition m_view{0, 0};
    // Where a drag has taken the frame, until it is let go.
    std::optional<OverviewGeometry::ViewPosition> m_drag;
    std::optional<OverviewGeometry::Byte> m_hovered;
    // The layout and the layout as saved, as the bytes were last painted.
    std::array<quint8, EditorState::LayoutSize> m_painted{};
    std::array<quint8, EditorState::LayoutSize> m_paintedSaved{};
};
