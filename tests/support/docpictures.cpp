#include "docpictures.h"

#include "app/frmmdi.h"
#include "editor/editorsession.h"
#include "overview/frmoverview.h"
#include "overview/overviewpane.h"
#include "overview/tilethumbnails.h"
#include "palette/frmlist.h"
#include "scriptedprompter.h"
#include "tileset/tileloader.h"
#include "view/frmlevel.h"
#include "view/tileview.h"
#include "view/viewgeometry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

// Turns the event loop until done() holds, for at most ten seconds.
bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
    return true;
}

// A mouse event on the overview at the middle of a layout byte.
void overviewMouse(frmOverview &overview, QEvent::Type type, int row, int column)
{
    const int side = overview.tileSide();
    const QPointF local(column * side + side / 2, (row - 1) * side + side / 2);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, local, overview.mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(&overview, &event);
}

// A numbered mark, for the README's list of what the picture shows.
void mark(QPainter &painter, QPoint at, int number)
{
    const QRect disc(at - QPoint(13, 13), QSize(26, 26));
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(220, 30, 60));
    painter.drawEllipse(disc);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(15);
    painter.setFont(font);
    painter.drawText(disc, Qt::AlignCenter, QString::number(number));
}

QPoint overviewPoint(const frmMDI &mdi, const frmOverview &overview, int row, int column)
{
    const int side = overview.tileSide();
    return overview.mapTo(&mdi, QPoint(column * side + side / 2, (row - 1) * side + side / 2));
}

} // namespace

QList<DocPicture> DrawDocPictures(const QString &demoFolder, QString *error)
{
    const QDir demo(demoFolder);
#ifdef Q_OS_WIN
    // Windows' own style, as the program has it on the windows platform.
    QApplication::setStyle(QStringLiteral("windowsvista"));
#endif
    ScriptedPrompter prompter;
    GifTileLoader loader;
    EditorSession session(loader);
    ViewGeometry::SetLayoutConstants(session.state());
    frmMDI mdi(session, prompter);
    mdi.resize(1100, 820);
    mdi.show();
    if (!QTest::qWaitForWindowExposed(&mdi)) {
        *error = QStringLiteral("the main window was not shown");
        return {};
    }
    prompter.files = {demo.filePath(QStringLiteral("level.gs0")), demo.filePath(QStringLiteral("demo.sts"))};
    mdi.Command1()->click();
    mdi.Command2()->click();
    frmLevel *level = mdi.levelWindow();
    if (!level) {
        *error = QStringLiteral("the demo did not open: %1").arg(prompter.shown.isEmpty() ? QString() : prompter.shown.last().text);
        return {};
    }
    QList<DocPicture> pictures;

    // The level window with two placements of a block, the palette with it
    // current, the status line naming the cell under the pointer.
    mdi.paletteWindow()->chooseTile(0x33);
    QTest::mouseClick(level->mapTile(5), Qt::LeftButton);
    QTest::mouseClick(level->mapTile(6), Qt::LeftButton);
    mdi.showHoverText(level->mapTile(6)->toolTip());
    QCoreApplication::processEvents();
#ifdef Q_OS_WIN
    // Of the Windows build, the main window alone.
    return {{QStringLiteral("windows-main-window.png"), mdi.grab().toImage()}};
#endif
    pictures.append({QStringLiteral("level-window.png"), mdi.grab().toImage()});

    // The overview with its tools: a brush stroke, a selection, and a stamp
    // of what the selection copied, following the pointer.
    mdi.resize(1100, 900);
    mdi.overviewAction()->trigger();
    frmOverview *overview = mdi.overviewWindow();
    if (!overview || !waitFor([&mdi] { return mdi.thumbnails().decoding() == 0; })) {
        *error = QStringLiteral("the overview did not load its pictures within 10 seconds");
        return {};
    }
    // At 16 pixels a tile, the overview's left part in its window.
    auto *pane = qobject_cast<OverviewPane *>(mdi.overviewFrame()->widget());
    pane->zoom(1, QPoint(0, 0));
    mdi.paletteWindow()->chooseTile(0x47);
    overview->setTool(OverviewToolKind::Brush);
    overviewMouse(*overview, QEvent::MouseButtonPress, 4, 8);
    for (int column = 9; column <= 22; ++column)
        overviewMouse(*overview, QEvent::MouseMove, 4 + (column - 8) / 5, column);
    overviewMouse(*overview, QEvent::MouseButtonRelease, 6, 22);
    overview->setTool(OverviewToolKind::Select);
    overviewMouse(*overview, QEvent::MouseButtonPress, 2, 29);
    overviewMouse(*overview, QEvent::MouseMove, 4, 35);
    overviewMouse(*overview, QEvent::MouseButtonRelease, 4, 35);
    QTest::keyClick(pane->scrollArea(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(pane->scrollArea(), Qt::Key_V, Qt::ControlModifier);
    overviewMouse(*overview, QEvent::MouseMove, 6, 48);
    if (!waitFor([&mdi] { return mdi.thumbnails().decoding() == 0; })) {
        *error = QStringLiteral("the overview did not load the stroke's picture within 10 seconds");
        return {};
    }
    QImage annotated = mdi.grab().toImage();
    {
        QPainter painter(&annotated);
        painter.setRenderHint(QPainter::Antialiasing);
        const QWidget *last = pane->toolButton(OverviewToolKind::Select);
        mark(painter, last->mapTo(&mdi, QPoint(last->width() + 18, last->height() / 2)), 1);
        mark(painter, overviewPoint(mdi, *overview, 6, 7), 2);
        mark(painter, overviewPoint(mdi, *overview, 2, 37), 3);
        mark(painter, overviewPoint(mdi, *overview, 6, 53), 4);
        mark(painter, overviewPoint(mdi, *overview, 1, 6), 5);
    }
    pictures.append({QStringLiteral("overview.png"), annotated});
    return pictures;
}
