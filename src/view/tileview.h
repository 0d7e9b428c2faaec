#pragma once

#include "tileset/tilepicture.h"

#include <QFrame>

// An image view: shows one tile picture stretched to its size (nearest
// neighbour, for pixel art), or a mark for a picture that could not be read.
// An empty view shows its parent's background.
class TileView : public QFrame
{
    Q_OBJECT

public:
    explicit TileView(QWidget *parent = nullptr);

    // The tooltip is the description, with the reason below it when the
    // picture could not be read.
    void setPicture(const TilePicture &picture, const QString &description = QString());
    const TilePicture &picture() const { return m_picture; }

signals:
    // Any mouse button let go over the view, or away from it after a press on it.
    void released();
    // The left button pressed and let go over the view.
    void clicked();
    // The tooltip while the pointer is over the view: when it enters, and
    // again with every picture the view is given meanwhile; empty when it leaves.
    void hoverTextChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TilePicture m_picture;
};
