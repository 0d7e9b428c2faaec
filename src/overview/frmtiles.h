#pragma once

#include <QWidget>

#include <optional>

class EditorSession;
class TileThumbnails;

// The tile chooser: all 256 tiles of the tileset in a 16 by 16 grid, the
// current tile framed. A click asks for that tile to become current.
class frmTiles : public QWidget
{
    Q_OBJECT

public:
    frmTiles(EditorSession &session, TileThumbnails &thumbnails, QWidget *parent = nullptr);

    // The palette shows another current tile: the frame follows it.
    void showCurrentTile();
    // The framed tile, none before a tile has been made current.
    std::optional<quint8> framedTile() const { return m_framed; }

signals:
    // A left click on tile.
    void tileChosen(quint8 tile);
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
    void requestPictures();
    void hover(std::optional<quint8> tile);
    void updateFrame(std::optional<quint8> tile);

    EditorSession &m_session;
    TileThumbnails &m_thumbnails;
    std::optional<quint8> m_framed;
    std::optional<quint8> m_pressed;
    std::optional<quint8> m_hovered;
};
