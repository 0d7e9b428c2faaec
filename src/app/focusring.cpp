/*
 * Builds the list of keyboard stops anew at each Tab and moves the focus one stop along it,
 * wrapping at both ends. The stops are borrowed pointers: the toolbar's come with the constructor,
 * the others through the add methods once their windows exist. Two window-wide actions switch
 * between child windows instead.
 */
#include "app/focusring.h"

#include "palette/frmlist.h"
#include "view/frmlevel.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

FocusRing::FocusRing(QWidget &window, QMdiArea &area, QList<QWidget *> toolbar)
    : QObject(&window)
    , m_area(area)
    , m_toolbar(std::move(toolbar))
{
    // Ctrl+Tab and Ctrl+Shift+Tab from the toolbar as well as from the child
    // windows.
    auto *nextWindow = new QAction(&window);
    nextWindow->setShortcuts(QKeySequence::NextChild);
    connect(nextWindow, &QAction::triggered, this, [this] { activateChildWindow(true); });
    auto *previousWindow = new QAction(&window);
    // X11 gives Ctrl+Shift+Tab as Ctrl+Shift+Backtab, which the standard
    // binding does not match; the key itself does.
    previousWindow->setShortcuts(QKeySequence::keyBindings(QKeySequence::PreviousChild)
                                 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    connect(previousWindow, &QAction::triggered, this, [this] { activateChildWindow(false); });
    window.addActions({nextWindow, previousWindow});
}

void FocusRing::addEditingWindows(frmList &palette, frmLevel &level)
{
    m_palette = &palette;
    m_level = &level;
}

void FocusRing::addOverview(QWidget &overview)
{
    m_overview = &overview;
}

void FocusRing::addTiles(QWidget &tiles)
{
    m_tiles = &tiles;
}

bool FocusRing::move(bool next)
{
    QList<QWidget *> candidates = m_toolbar;
    // addEditingWindows sets both pointers together, so testing m_level covers m_palette as well.
    if (m_level)
        candidates << m_palette->picNull() << m_level->picNull() << m_level->cmdWriteState() << m_level->cmdTiles();
    for (QWidget *window : {m_overview, m_tiles}) {
        if (window)
            candidates << window;
    }
    QList<QWidget *> ring;
    for (QWidget *widget : candidates) {
        // A control inside a hidden window is not visible either, so a closed overview drops out
        // here.
        if (widget->isEnabled() && widget->isVisible())
            ring << widget;
    }
    if (ring.isEmpty())
        return false;
    const qsizetype at = ring.indexOf(QApplication::focusWidget());
    const qsizetype count = ring.size();
    // With four stops, next from 3 gives 4 % 4 = 0 and back from 0 gives 3 % 4 = 3; adding count -
    // 1 keeps the operand from going negative. Focus outside the ring (at is -1) enters at the
    // first or the last stop.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    ring[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void FocusRing::activateChildWindow(bool next)
{
    if (!m_level)
        return;
    if (next)
        m_area.activateNextSubWindow();
    else
        m_area.activatePreviousSubWindow();
    // With no active child window the focus stays where it is.
    if (QMdiSubWindow *active = m_area.activeSubWindow())
        active->widget()->setFocus(Qt::OtherFocusReason);
}
