/*
 * Shows a run of consecutive tiles beside a scroll bar, and the current tile in a larger sample.
 * The scroll bar's value is the first tile shown: a change refills the palette and then the
 * entries. A click picks an entry in the palette, and the sample, the holder and the border marks
 * are then read back from there. The current tile is kept in the palette object, which must
 * outlive this window.
 */
#include "palette/frmlist.h"

#include "view/tileview.h"

#include <QEvent>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

frmList::frmList(Palette &palette, QWidget *parent) : QWidget(parent), m_palette(palette)
{
    setObjectName(QStringLiteral("frmList"));
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(106, 461);

    m_vScroll = new QScrollBar(Qt::Vertical, this);
    m_vScroll->setObjectName(QStringLiteral("vScroll"));
    m_vScroll->setGeometry(9, 10, 16, 342);
    m_vScroll->setRange(0, Palette::MaxFirstTile);
    m_vScroll->setSingleStep(1);
    m_vScroll->setPageStep(1);
    // valueChanged then comes when a dragged slider is let go, not for each step on the way, so
    // the entries are filled once per drag.
    m_vScroll->setTracking(false);
    // A click gives the bar the focus, which its focus handler passes on at once.
    m_vScroll->setFocusPolicy(Qt::ClickFocus);
    m_vScroll->installEventFilter(this);
    connect(m_vScroll, &QScrollBar::valueChanged, this, &frmList::vScroll_Change);

    for (int i = 0; i < Palette::EntryCount; ++i) {
        auto *entry = new TileView(this);
        entry->setObjectName(QStringLiteral("imgList%1").arg(i));
        entry->setFrameStyle(QFrame::Box | QFrame::Plain);
        entry->setGeometry(34, 10 + 70 * i, 64, 64);
        // The index is captured by value, as i is gone by the time of a click.
        connect(entry, &TileView::clicked, this, [this, i] { imgList_Click(i); });
        connect(entry, &TileView::hoverTextChanged, this, &frmList::hoverTextChanged);
        m_imgList[i] = entry;
    }

    m_imgSample = new TileView(this);
    m_imgSample->setObjectName(QStringLiteral("imgSample"));
    m_imgSample->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_imgSample->setGeometry(9, 362, 90, 90);

    // The holder and the focus sink lie outside the client area, never seen.
    m_picture1 = new TileView(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setGeometry(128, 128, 25, 25);

    m_picNull = new QWidget(this);
    m_picNull->setObjectName(QStringLiteral("picNull"));
    m_picNull->setGeometry(136, 324, 86, 39);
    m_picNull->setFocusPolicy(Qt::StrongFocus);
    // A click on an entry or anywhere else in the window puts the focus there too.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(m_picNull);
}

// The palette is filled first because the entries copy their pictures from it. The scroll bar is
// not moved here, so a direct call with another tile leaves firstTile() unchanged.
void frmList::FillPalette(int firstTile)
{
    m_palette.FillPalette(firstTile);
    for (int i = 0; i < Palette::EntryCount; ++i)
        m_imgList[i]->setPicture(m_palette.entry(i), m_palette.entryDescription(i));
    markCurrentEntry();
}

int frmList::firstTile() const
{
    return m_vScroll->value();
}

// Changes the palette only; the sample and the marks stay as they were until showCurrentTile is
// called.
void frmList::pickFirstEntry()
{
    m_palette.pick(0);
}

void frmList::vScroll_Change()
{
    FillPalette(m_vScroll->value());
}

void frmList::imgList_Click(int index)
{
    m_palette.pick(index);
    showCurrentTile();
}

void frmList::showCurrentTile()
{
    m_imgSample->setPicture(m_palette.current(), m_palette.currentDescription());
    m_picture1->setPicture(m_palette.current());
    markCurrentEntry();
    emit currentTileShown(m_palette.currentDescription());
}

void frmList::chooseTile(quint8 tile)
{
    // A changed value runs FillPalette before setValue returns, so the click below finds the new
    // entries. Tiles up to MaxFirstTile end up in entry 0, and MaxFirstTile + 2 in entry 2.
    m_vScroll->setValue(std::min(int(tile), Palette::MaxFirstTile));
    imgList_Click(tile - m_vScroll->value());
}

void frmList::markCurrentEntry()
{
    // -1 matches no entry, so without a current tile all borders get the plain colour.
    const int current = m_palette.current().isEmpty() ? -1 : m_palette.currentEntry();
    for (int i = 0; i < Palette::EntryCount; ++i) {
        TileView *entry = m_imgList[i];
        // Starts from the window's own palette each time, which also takes the highlight off the
        // entry marked before.
        QPalette colours = palette();
        if (i == current)
            colours.setColor(QPalette::WindowText, colours.color(QPalette::Highlight));
        entry->setPalette(colours);
    }
}

bool frmList::eventFilter(QObject *watched, QEvent *event)
{
    // vScroll_GotFocus: the bar never keeps the focus.
    if (watched == m_vScroll && event->type() == QEvent::FocusIn)
        m_picNull->setFocus();
    // The focus event is passed on rather than swallowed, so the bar still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void frmList::wheelEvent(QWheelEvent *event)
{
    // Taken wherever it is turned: at the bar's end nothing moves, and the
    // area around the window does not scroll instead.
    event->accept();
    // Only a turn over one of the entries scrolls. childAt gives null over bare window, which
    // matches none of them.
    if (std::find(m_imgList.begin(), m_imgList.end(), childAt(event->position().toPoint())) != m_imgList.end())
        m_wheel.turn(*m_vScroll, event->angleDelta().y());
}
