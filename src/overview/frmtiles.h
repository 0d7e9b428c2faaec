#pragma once

#include "overview/cursorstatus.h"
#include "overview/overviewtool.h"

#include <QWidget>

#include <optional>

class EditorSession;
class QPainter;
class TileThumbnails;

// The tile chooser: all 256 tiles of the tileset in a 16 by 16 grid, the
// current tile framed. A click asks for that tile to become current. With
// the focus, the cursor keys move a cursor over the grid and Space or Return
// asks for its tile as a click does; the overview's tool keys, Ctrl+A and
// Delete are passed on to the overview.
class frmTiles : public QWidget
{
    Q_OBJECT

public:
    frmTiles(EditorSession &session, TileThumbnails &thumbnails, QWidget *parent = nullptr);

    // The palette shows another current tile: the frame follows it.
    void showCurrentTile();
    // The framed tile, none before a tile has been made current.
    std::optional<quint8> framedTile() const { return m_framed; }
    quint8 cursor() const { return m_cursor; }

signals:
    // A left click on tile, or Space or Return with the cursor on it.
    void tileChosen(quint8 tile);
    // The overview's keys: a tool's letter, Ctrl+A, Delete.
    void toolRequested(OverviewToolKind tool);
    void selectAllRequested();
    void deleteRequested();
    // What the pointer is over, as the tooltip says it; empty when it leaves.
    void hoverTextChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::optional<quint8> cursorTarget(int key, bool control) const;
    void moveCursor(quint8 tile);
    QString describe(quint8 tile) const;
    void requestPictures();
    void hover(std::optional<quint8> tile);
    void updateFrame(std::optional<quint8> tile);
    void paintFrame(QPainter &painter, quint8 tile, const QColor &colour, const QColor &inside) const;

    EditorSession &m_session;
    TileThumbnails &m_thumbnails;
    std::optional<quint8> m_framed;
    std::optional<quint8> m_pressed;
    std::optional<quint8> m_hovered;
    quint8 m_cursor = 0;
    // What the status line was last told, and whether the cursor has it.
    CursorStatus m_status;
};
