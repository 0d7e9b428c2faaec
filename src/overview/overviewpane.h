#pragma once

#include "overview/overviewtool.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QScrollArea;
class frmOverview;

// The overview's window: a strip of its tools along the top, the overview
// below in its scrolling area. The keys pressed while the area has the focus
// go to the overview; Ctrl with the wheel or with +, - and 0 zooms it, the
// byte under the pointer staying under it.
class OverviewPane : public QWidget
{
    Q_OBJECT

public:
    // area shows overview, and goes into this window.
    OverviewPane(frmOverview &overview, QScrollArea *area, QWidget *parent = nullptr);

    QAbstractButton *toolButton(OverviewToolKind tool) const;
    QScrollArea *scrollArea() const { return m_area; }

    // One size larger (steps > 0) or smaller, holding the overview's pixel at
    // in place within the area.
    void zoom(int steps, QPoint at);
    // Ctrl+0: back to 8 pixels a tile.
    void resetZoom(QPoint at);

signals:
    // The overview has a new size: the window should fit it, as far as
    // room allows, with the overview's pixel contentPixel kept at the
    // screen's point global.
    void contentResized(QPoint global, QPoint contentPixel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void zoomTo(int side, QPoint at);
    // The overview's pixel under the pointer, or the middle of the cursor's
    // byte.
    QPoint zoomAnchor() const;

    frmOverview &m_overview;
    QScrollArea *m_area;
    QButtonGroup *m_tools;
};
