#pragma once

#include "editor/palette.h"
#include "view/wheelstepper.h"

#include <QWidget>

#include <array>

class QScrollBar;
class TileView;

// The palette window: five consecutive tiles, a scroll bar through the tile
// numbers, and the sample of the current tile.
class frmList : public QWidget
{
    Q_OBJECT

public:
    explicit frmList(Palette &palette, QWidget *parent = nullptr);

    void FillPalette(int firstTile);
    // The tile of entry 0: where the scroll bar stands.
    int firstTile() const;
    // Makes entry 0 the current tile; showCurrentTile then shows its picture.
    void pickFirstEntry();
    // The sample, then the holder, take the current tile's picture.
    void showCurrentTile();
    // Makes tile current as a user would: the scroll bar goes as near to it
    // as it can, then the entry that shows it is clicked.
    void chooseTile(quint8 tile);

    QScrollBar *vScroll() const { return m_vScroll; }
    TileView *imgList(int index) const { return m_imgList[index]; }
    TileView *imgSample() const { return m_imgSample; }
    TileView *Picture1() const { return m_picture1; }
    QWidget *picNull() const { return m_picNull; }

signals:
    // The tooltip of the entry under the pointer, also when a scroll changes
    // it; empty when the pointer leaves the entries.
    void hoverTextChanged(const QString &text);
    // "Current tile: 2A", whenever the sample takes the current tile's picture.
    void currentTileShown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void vScroll_Change();
    void imgList_Click(int index);
    // The entry that shows the current tile, when one does, has its border coloured.
    void markCurrentEntry();

    Palette &m_palette;
    QScrollBar *m_vScroll = nullptr;
    std::array<TileView *, Palette::EntryCount> m_imgList{};
    TileView *m_imgSample = nullptr;
    TileView *m_picture1 = nullptr;
    QWidget *m_picNull = nullptr;
    WheelStepper m_wheel;
};
