/*
 * Drives the level window with mouse, wheel and button events and checks what it shows, which
 * pictures it reads and what it writes to the savestate. Each test gets a fresh file, session and
 * window; the temporary folder, the counting loader and the prompter with its prepared answers are
 * shared members. Scrolling and drawing come first, then placing tiles, then saves during which
 * the file, its folder or the system calls change under the program. Throughout, byte i of the
 * layout lies at offset 42104 + i of the file, and cell 0 at the origin shows byte 256.
 */
#include "editor/editorsession.h"
#include "editor/palette.h"
#include "savestate/savestate.h"
#include "support/countingloader.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "support/scrollbarparts.h"
#ifndef Q_OS_WIN
#include "support/filesizelimit.h"
#include "support/systemcalls.h"
#endif
#include "support/wheel.h"
#include "view/frmlevel.h"
#include "view/tileview.h"

#include "gifwriter.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using Expected::layoutIndex;

#ifndef Q_OS_WIN
// Tells a rewrite in place, which keeps the inode, from a new file put at the same name. stat
// follows symbolic links, so a link gives the inode of its target. Where stat fails, the zeroed
// struct makes the result 0.
static ino_t inodeOf(const QString &fileName)
{
    struct stat status {};
    stat(QFile::encodeName(fileName).constData(), &status);
    return status.st_ino;
}
#endif

// Notes which of the widgets it watches have painted.
class PaintWatcher : public QObject
{
public:
    // Nothing here empties the set, so it covers the whole time since the filter was installed.
    // The pointers serve as keys and are not followed.
    QSet<QObject *> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.insert(watched);
        // The base class returns false, which lets the event go on to the widget. Returning true
        // for a paint event would keep the cell from being drawn at all.
        return QObject::eventFilter(watched, event);
    }
};

class FrmLevelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowLayout();
    void settingABarRedrawsBeforeItReturns();
    void arrowClickIsAOneStepShift_data();
    void arrowClickIsAOneStepShift();
    void thumbDragChangesOnceOnRelease();
    void wheelStepsTheBars_data();
    void wheelStepsTheBars();
    void barsNeverKeepTheFocus();
    void cellsShowTheirTilesOnScreen();
    void picturesAreStretchedWithoutSmoothing();
    void unreadablePictureShowsItsMark();
    void transparentPixelsShowTheBlackBackground();

    void everyButtonPlacesTheCurrentTile_data();
    void everyButtonPlacesTheCurrentTile();
    void placingPastTheLayoutChangesNothing();
    void saveWritesOnlyWhenAsked();
    void failedSaveWarnsAndKeepsTheEdits();
    void saveTellsHowManyPlacementsAreNotSaved();
    void saveAsksWhenTheFileChangedOnDisk_data();
    void saveAsksWhenTheFileChangedOnDisk();
    void saveAsksWhatStandsInTheFilesPlace_data();
    void saveAsksWhatStandsInTheFilesPlace();
    void aChangeDuringTheQuestionIsAskedAbout();
    void aFailedSaveLeavesNothingToAskAbout();
    void aFolderThatCannotTakeAFileGetsTheOffer_data();
    void aFolderThatCannotTakeAFileGetsTheOffer();
    void aChangeDuringTheOfferTriesANewCopyAgain();
    void aFailedFolderFlushCountsAsSaved();
    void aChangedFileIsAskedAboutOnceWithTheOffer();
    void aChangeAtTheMomentOfTheSaveIsAskedAbout_data();
    void aChangeAtTheMomentOfTheSaveIsAskedAbout();
    void aSecondChangeAtTheMomentOfTheSaveIsNamed();
    void aReplacedFolderIsNotAskedAbout();
    void aChangeAfterTheYesIsAskedAboutAgain();
    void aFailedWriteInPlaceAsksOnlyAboutOthersChanges_data();
    void aFailedWriteInPlaceAsksOnlyAboutOthersChanges();

private:
    void bringUp();
    // Brought up, with tile 1 placed by a click on cell 0 (layout index 256)
    // and not saved.
    void placeOneTile();
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QPoint cellCentre(int cell) const;

    // One folder for the whole run: what a test leaves in it is still there for the next, except
    // for what init() removes or writes again.
    QTemporaryDir m_dir;
    // The savestate as it is before any edit. Tests copy it and change single bytes to get the
    // contents they expect in the file, so it must stay unmodified.
    QByteArray m_savestate;
    std::unique_ptr<EditorSession> m_session;
    EditorState *m_state = nullptr;
    // Counts the picture files read, which is how the tests tell a one-step shift (3 or 4 reads)
    // from a full redraw (12) and from no update at all (0).
    CountingLoader m_loader;
    ScriptedPrompter m_prompter;
    Palette *m_palette = nullptr;
    // Declared last and so destroyed first, while the session and the prompter it was constructed
    // with still exist.
    std::unique_ptr<frmLevel> m_window;
};

void FrmLevelTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Fixtures::writeTileset(m_dir.path(), "t");
    m_savestate = Fixtures::savestateBytes();
}

void FrmLevelTest::init()
{
    // A fresh file: a link a test left there is not written through.
    QFile::remove(path("level.gs0"));
    // The link tests keep their targets in this folder. Without the removal, a file from an
    // earlier row could still stand there when the next row makes its links.
    QDir(path("other")).removeRecursively();
    Fixtures::writeFile(path("level.gs0"), m_savestate);
    m_session = std::make_unique<EditorSession>(m_loader);
    m_state = &m_session->state();
    m_palette = &m_session->palette();
    QString error;
    QVERIFY2(m_session->openSavestate(path("level.gs0"), &error), qPrintable(error));
    ViewGeometry::SetLayoutConstants(*m_state);
    // The tileset is named here, but TilesetLoaded is set by bringUp() or by the test itself. That
    // is why windowLayout() finds empty cells and disabled bars.
    m_state->TilePrefix = "t";
    m_state->TilesetFile = path("set.sts");
    // Loader and prompter get new values in place and keep their addresses, so the session, made
    // above, and the window, made below, work with the very objects the tests inspect. Counts,
    // failing paths, answers and recorded messages of the last test are gone with it.
    m_loader = CountingLoader();
    m_prompter = ScriptedPrompter();
    m_window = std::make_unique<frmLevel>(*m_session, m_prompter);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void FrmLevelTest::cleanup()
{
    // The window goes before the next init() replaces the session. The other way round it would
    // hold a reference to a session that no longer exists.
    m_window.reset();
}

// What a tileset choice does to the window: a tileset, live bars at the origin.
void FrmLevelTest::bringUp()
{
    m_state->TilesetLoaded = true;
    m_window->Horizontal()->setEnabled(true);
    m_window->Vertical()->setEnabled(true);
    m_state->ForceRedraw = 1;
    m_window->DrawView(0, 0);
    // A new window's bars stand at 62 and 6, so both calls move a bar and run the update that goes
    // with it.
    m_window->Vertical()->setValue(0);
    m_window->Horizontal()->setValue(0);
    // Reset last, so that the reads of the drawing above do not count: a test that follows sees
    // its own reads alone.
    m_loader.reset();
}

void FrmLevelTest::placeOneTile()
{
    bringUp();
    // The palette starts at the tile given here and pick() counts from it, so 0 and 1 choose tile
    // 1. In the same way 40 and 2 choose tile 42 further down.
    m_palette->FillPalette(0);
    m_palette->pick(1);
    QTest::mouseClick(m_window->mapTile(0), Qt::LeftButton);
}

QPoint FrmLevelTest::cellCentre(int cell) const
{
    // Adds the map's position to get window coordinates, which the grabbed pictures and the wheel
    // positions use. Cell 5 starts at (129, 129) in the map, its centre is (192, 192), and with
    // the map at (8, 8) the result is (200, 200).
    return m_window->mapTile(cell)->geometry().center() + m_window->mapWindow()->pos();
}

void FrmLevelTest::windowLayout()
{
    frmLevel &w = *m_window;
    QCOMPARE(w.windowTitle(), QStringLiteral(" Level"));
    QCOMPARE(w.size(), QSize(547, 461));
    QCOMPARE(w.mapWindow()->geometry(), QRect(8, 8, 532, 405));
    // Three rows of four cells. The step of 129 for cells 128 wide leaves a line of one pixel
    // between neighbours: cell 6 is column 2 of row 1 and starts at (258, 129).
    for (int cell = 0; cell < 12; ++cell)
        QCOMPARE(w.mapTile(cell)->geometry(), QRect(129 * (cell % 4), 129 * (cell / 4), 128, 128));
    QCOMPARE(w.Vertical()->geometry(), QRect(512, 0, 17, 385));
    QCOMPARE(w.Horizontal()->geometry(), QRect(0, 384, 513, 17));

    struct Bar { QScrollBar *bar; int maximum; int initial; };
    // The maxima follow from the layout: at 124 the fourth column of cells shows column 127, and
    // at 13 the third row begins at (13 + 3) * 256 = 4096, the last index there is. Both bars
    // start at half their maximum, 13 / 2 being rounded down to 6.
    for (const Bar &b : {Bar{w.Vertical(), 13, 6}, Bar{w.Horizontal(), 124, 62}}) {
        QCOMPARE(b.bar->minimum(), 0);
        QCOMPARE(b.bar->maximum(), b.maximum);
        QCOMPARE(b.bar->value(), b.initial);
        QCOMPARE(b.bar->singleStep(), 1);
        QCOMPARE(b.bar->pageStep(), 1);
        QVERIFY(!b.bar->isEnabled());
        QVERIFY(!b.bar->hasTracking());
    }
    QCOMPARE(w.cmdWriteState()->text(), QStringLiteral("Save"));
    QCOMPARE(w.cmdWriteState()->geometry(), QRect(8, 423, 75, 27));
    QCOMPARE(w.cmdTiles()->text(), QStringLiteral("Change Tileset"));
    QCOMPARE(w.cmdTiles()->geometry(), QRect(88, 423, 115, 27));
    QCOMPARE(w.cmdTiles()->font().pointSizeF(), 8.25);
    // The widget lies wholly outside the visible window, yet it has to exist: it is where the
    // focus goes when a bar is given it, as barsNeverKeepTheFocus() checks.
    QVERIFY(!w.rect().intersects(w.picNull()->geometry()));
    for (int cell = 0; cell < 12; ++cell)
        QVERIFY(w.mapTile(cell)->picture().isEmpty());
}

void FrmLevelTest::settingABarRedrawsBeforeItReturns()
{
    m_state->TilesetLoaded = true;
    m_state->ForceRedraw = 1;
    // Drawn at the bars' own starting values, so that the step to 63 below is a shift by one
    // column and not a jump.
    m_window->DrawView(62, 6);
    m_loader.reset();
    QSignalSpy changes(m_window->Horizontal(), &QScrollBar::valueChanged);
    PaintWatcher watcher;
    // No event loop runs between setValue() and the check of this set. A repaint that was merely
    // scheduled would still be waiting then, and its cell would be missing.
    for (int cell = 0; cell < 12; ++cell)
        m_window->mapTile(cell)->installEventFilter(&watcher);

    m_window->Horizontal()->setValue(63);
    QCOMPARE(m_state->LastHorz, qint16(63)); // the whole update ran inside setValue
    QCOMPARE(m_loader.count(), 3);
    QCOMPARE(changes.count(), 1);
    for (int cell = 0; cell < 12; ++cell) // and so did the repaint of every cell
        QVERIFY2(watcher.painted.contains(m_window->mapTile(cell)), qPrintable(QString("cell %1").arg(cell)));

    m_window->Horizontal()->setValue(63); // the same value: no event at all
    QCOMPARE(changes.count(), 1);
    QCOMPARE(m_loader.count(), 3);

    m_window->Vertical()->setValue(0); // six steps: a full redraw
    QCOMPARE(m_state->LastVert, qint16(0));
    QCOMPARE(m_loader.count(), 3 + 12);
}

void FrmLevelTest::arrowClickIsAOneStepShift_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("forward");
    // A step to the right brings in one new column, three cells high, and a step down one new row,
    // four cells wide. The other pictures are handed on from cell to cell without a read.
    QTest::addColumn<int>("reads");
    QTest::newRow("right arrow") << true << true << 3;
    QTest::newRow("down arrow") << false << true << 4;
}

void FrmLevelTest::arrowClickIsAOneStepShift()
{
    QFETCH(bool, horizontal);
    QFETCH(bool, forward);
    QFETCH(int, reads);
    bringUp();
    QScrollBar *bar = horizontal ? m_window->Horizontal() : m_window->Vertical();
    // The arrow's place depends on the widget style, so it is asked for and not written down as a
    // number.
    const QRect arrow = ScrollBarPart(bar, forward ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
    QTest::mouseClick(bar, Qt::LeftButton, {}, arrow.center());
    QCOMPARE(bar->value(), 1);
    QCOMPARE(m_loader.count(), reads);
    // All twelve cells are compared, not just the new ones, because a shift that handed the old
    // pictures on in the wrong direction would give the same number of reads.
    const int h = m_window->Horizontal()->value(), v = m_window->Vertical()->value();
    for (int cell = 0; cell < 12; ++cell)
        QCOMPARE(m_window->mapTile(cell)->picture().tile, m_state->LevelLayout[layoutIndex(cell, h, v)]);
}

void FrmLevelTest::thumbDragChangesOnceOnRelease()
{
    bringUp();
    QScrollBar *bar = m_window->Horizontal();
    const QRect thumb = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    // With tracking off the bar keeps its value while the thumb moves and takes the new one on
    // release. The moves must therefore give neither a signal nor a read, and the release exactly
    // one change.
    QSignalSpy changes(bar, &QScrollBar::valueChanged);

    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    for (int dx = 10; dx <= 100; dx += 10)
        QTest::mouseMove(bar, thumb.center() + QPoint(dx, 0));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_loader.count(), 0);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb.center() + QPoint(100, 0));
    QCOMPARE(changes.count(), 1);
    // One step would be a shift with 3 reads. The drag has to cover at least two for the full
    // redraw of 12 cells expected next.
    QVERIFY(bar->value() >= 2);
    QCOMPARE(m_loader.count(), 12);

    // Dragged away and back again: no change, no update.
    const QRect now = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    m_loader.reset();
    QTest::mousePress(bar, Qt::LeftButton, {}, now.center());
    QTest::mouseMove(bar, now.center() + QPoint(60, 0));
    QTest::mouseMove(bar, now.center());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, now.center());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(m_loader.count(), 0);
}

void FrmLevelTest::wheelStepsTheBars_data()
{
    QTest::addColumn<QString>("over");
    // Start and end hold the two bars' values, horizontal first. Deltas are in Qt's wheel units,
    // 120 to a notch, and negative ones go down or right.
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QList<QPoint>>("deltas");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<int>("reads");
    const QPoint down(0, -120), up(0, 120), right(-120, 0), left(120, 0);
    QTest::newRow("a notch down over a cell") << "cell" << QPoint(0, 0) << QList{down} << false << QPoint(0, 1) << 4;
    QTest::newRow("a notch up over a cell") << "cell" << QPoint(3, 5) << QList{up} << false << QPoint(3, 4) << 4;
    QTest::newRow("a notch down over a gap") << "gap" << QPoint(0, 0) << QList{down} << false << QPoint(0, 1) << 4;
    QTest::newRow("a notch right") << "cell" << QPoint(0, 0) << QList{right} << false << QPoint(1, 0) << 3;
    QTest::newRow("a notch left") << "cell" << QPoint(7, 2) << QList{left} << false << QPoint(6, 2) << 3;
    // Shift turns an up or down notch into a horizontal step, hence the 3 reads of a column. A
    // sideways notch is horizontal already and goes the same way with Shift as without, as the two
    // rows after the next show.
    QTest::newRow("Shift and a notch down") << "cell" << QPoint(0, 0) << QList{down} << true << QPoint(1, 0) << 3;
    QTest::newRow("Shift and a notch up") << "cell" << QPoint(4, 4) << QList{up} << true << QPoint(3, 4) << 3;
    QTest::newRow("Shift and a notch right") << "cell" << QPoint(4, 4) << QList{right} << true << QPoint(5, 4) << 3;
    QTest::newRow("Shift and a notch left") << "cell" << QPoint(4, 4) << QList{left} << true << QPoint(3, 4) << 3;
    // Eight reads are two shifts of one row, 4 each. A single jump by two rows would redraw the
    // whole map and read 12.
    QTest::newRow("two notches at once") << "cell" << QPoint(0, 0) << QList{QPoint(0, -240)} << false << QPoint(0, 2)
                                         << 8;
    // The parts add up: 30 + 50 + 40 = 120, one notch, so the bar moves once although no single
    // move was enough.
    QTest::newRow("a touchpad's small moves, a notch in all") << "cell" << QPoint(0, 0)
                                                              << QList{QPoint(0, -30), QPoint(0, -50), QPoint(0, -40)}
                                                              << false << QPoint(0, 1) << 4;
    // Here the sum is 30 + 50 + 30 = 110, ten short of a notch, and nothing may move or be read.
    QTest::newRow("a touchpad's small moves, short of a notch") << "cell" << QPoint(0, 0)
                                                                << QList{QPoint(0, -30), QPoint(0, -50), QPoint(0, -30)}
                                                                << false << QPoint(0, 0) << 0;
    // At the end of a bar the value cannot change, so there is no update and no read, though the
    // window still takes the event.
    QTest::newRow("up at the top") << "cell" << QPoint(5, 0) << QList{up} << false << QPoint(5, 0) << 0;
    QTest::newRow("down at the bottom") << "cell" << QPoint(5, 13) << QList{down} << false << QPoint(5, 13) << 0;
    QTest::newRow("left at the left end") << "cell" << QPoint(0, 3) << QList{left} << false << QPoint(0, 3) << 0;
    QTest::newRow("right at the right end") << "cell" << QPoint(124, 3) << QList{right} << false << QPoint(124, 3) << 0;
    QTest::newRow("over the buttons") << "Save" << QPoint(0, 0) << QList{down} << false << QPoint(0, 0) << 0;
}

void FrmLevelTest::wheelStepsTheBars()
{
    QFETCH(QString, over);
    QFETCH(QPoint, start);
    QFETCH(QList<QPoint>, deltas);
    QFETCH(bool, shift);
    QFETCH(QPoint, end);
    QFETCH(int, reads);
    bringUp();
    m_window->Horizontal()->setValue(start.x());
    m_window->Vertical()->setValue(start.y());
    // Moving the bars to the starting point may already have read pictures, which must not count
    // as reads of the wheel.
    m_loader.reset();
    // Positions are in window coordinates because the wheel events are sent for the window. Cell 5
    // lies inside the map, away from the bars and the buttons.
    QPoint at = cellCentre(5);
    if (over == "gap") // the black line between cells 0 and 1
        at = m_window->mapWindow()->pos() + QPoint(128, 60);
    else if (over == "Save")
        at = m_window->cmdWriteState()->geometry().center();

    for (const QPoint &delta : deltas) // taken always, also when nothing moves
        QVERIFY(TurnWheel(m_window.get(), at, delta, shift ? Qt::ShiftModifier : Qt::NoModifier));
    QCOMPARE(QPoint(m_window->Horizontal()->value(), m_window->Vertical()->value()), end);
    QCOMPARE(m_loader.count(), reads);
    // The state's own record of the drawn position has to agree with the bars, since the next
    // update is measured from it.
    QCOMPARE(QPoint(m_state->LastHorz, m_state->LastVert), end);
}

void FrmLevelTest::barsNeverKeepTheFocus()
{
    bringUp();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    for (QScrollBar *bar : {m_window->Vertical(), m_window->Horizontal()}) {
        // The focus is put on a button first in each pass. Otherwise the second bar could pass
        // merely because the focus was still where the first had sent it.
        m_window->cmdTiles()->setFocus();
        bar->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), m_window->picNull());
    }
}

void FrmLevelTest::cellsShowTheirTilesOnScreen()
{
    bringUp();
    // One step off the origin, so the cells are checked after their pictures were handed on and
    // not just after a full redraw.
    m_window->Horizontal()->setValue(1);
    const QImage shot = m_window->grab().toImage();
    for (int cell = 0; cell < 12; ++cell) {
        const quint8 tile = m_state->LevelLayout[layoutIndex(cell, 1, 0)];
        QCOMPARE(QColor(shot.pixel(cellCentre(cell))), Fixtures::tileColour(tile));
    }
    // The one-pixel line between cells shows the black background.
    const QPoint gap = m_window->mapWindow()->pos() + QPoint(128, 60);
    QCOMPARE(QColor(shot.pixel(gap)), QColor(Qt::black));
}

void FrmLevelTest::picturesAreStretchedWithoutSmoothing()
{
    // A 2 x 1 picture, red then blue, fills cell 0: sharp halves, no blend.
    QImage halves(2, 1, QImage::Format_RGB32);
    halves.setPixel(0, 0, qRgb(255, 0, 0));
    halves.setPixel(1, 0, qRgb(0, 0, 255));
    QString error;
    const quint8 tile = m_state->LevelLayout[layoutIndex(0, 0, 0)];
    // A folder of its own, because the tileset in the shared folder is used by the other tests and
    // must keep its colours.
    QTemporaryDir other;
    QVERIFY(WriteGif(other.filePath(Expected::pictureName("t", tile)), halves, &error));
    m_state->TilesetFile = other.filePath("set.sts");
    bringUp();

    const QImage shot = m_window->grab().toImage();
    const QPoint origin = m_window->mapWindow()->pos();
    // Each source pixel covers 128 / 2 = 64 columns, so 63 is the last red one and 64 the first
    // blue one. Smoothing would mix the two colours right at this edge.
    QCOMPARE(QColor(shot.pixel(origin + QPoint(63, 64))), QColor(255, 0, 0));
    QCOMPARE(QColor(shot.pixel(origin + QPoint(64, 64))), QColor(0, 0, 255));
}

void FrmLevelTest::unreadablePictureShowsItsMark()
{
    const quint8 tile = 0xAB;
    m_state->LevelLayout[layoutIndex(2, 0, 0)] = tile;
    const QString missing = m_dir.path() + '/' + Expected::pictureName("t", tile);
    // The loader fails for this exact path, so it has to be spelled as the program builds it: the
    // tileset's folder, a slash and the picture's name.
    m_loader.failing.insert(missing);
    bringUp();
    TileView *cell = m_window->mapTile(2);
    QCOMPARE(cell->picture().kind, TilePicture::Kind::Unreadable);
    // Cell 2 at the origin: layout row 1, column 2.
    const QString picture = Expected::pictureName("t", tile);
    // The name is the prefix t, two hexadecimal digits and .gif. For tAB.gif, seven characters
    // long, mid(1, 2) cuts out AB. The index is row 1 * 256 + column 2 = 258.
    QCOMPARE(cell->toolTip(), QStringLiteral("Tile %1 (%2), row 1, column 2, layout index 258\n"
                                             "Could not read %3: made to fail by the test.")
                                  .arg(picture.mid(1, picture.size() - 5), picture, QDir::toNativeSeparators(missing)));
    const QImage shot = m_window->grab().toImage();
    // This point is off both diagonals and above the number, so it shows the mark's plain
    // background. From a centre of (63, 63) it is (93, 23), while the rising diagonal passes x =
    // 93 at about y = 34.
    QCOMPARE(QColor(shot.pixel(cellCentre(2) + QPoint(30, -40))), QColor(48, 16, 16));

    // A red cross from corner to corner, and the number in white: "AB", two
    // characters apart from each other, not the three of "171".
    const QRect area = cell->contentsRect();
    const QImage mark = cell->grab(area).toImage();
    QCOMPARE(QColor(mark.pixel(10, 10)), QColor(200, 60, 60));
    QCOMPARE(QColor(mark.pixel(area.width() - 11, 10)), QColor(200, 60, 60));
    // Green alone is enough to pick out the letters: it is 60 in the cross and 16 in the
    // background, both well under 128, and high in white.
    const auto white = [&](int x, int y) { return QColor(mark.pixel(x, y)).green() > 128; };
    int characters = 0;
    bool inCharacter = false;
    // Counts runs of neighbouring columns that hold white. A column without any ends a run, so two
    // letters with a gap give 2, and three digits would give 3.
    for (int x = 0; x < mark.width(); ++x) {
        bool column = false;
        for (int y = 0; y < mark.height(); ++y)
            column = column || white(x, y);
        if (column && !inCharacter)
            ++characters;
        inCharacter = column;
    }
    QCOMPARE(characters, 2);
    // Letters a quarter of the cell high: capitals at least half of that.
    int rows = 0;
    // Counts the pixel rows that hold white, which is the height of the letters as drawn. Half of
    // a quarter is an eighth, so a cell 128 pixels high needs at least 16 such rows.
    for (int y = 0; y < mark.height(); ++y) {
        bool row = false;
        for (int x = 0; x < mark.width(); ++x)
            row = row || white(x, y);
        rows += row ? 1 : 0;
    }
    QVERIFY2(rows >= area.height() / 8, qPrintable(QString::number(rows)));
}

void FrmLevelTest::transparentPixelsShowTheBlackBackground()
{
    // Tile 0xAB is clear in its upper half and red in its lower half.
    QTemporaryDir other;
    // A whole tileset is written first, so the other cells find their pictures in this folder too.
    // The file for tile 0xAB is replaced below.
    Fixtures::writeTileset(other.path(), "t");
    QImage halves(16, 16, QImage::Format_ARGB32);
    halves.fill(Qt::transparent);
    // Rows 8 to 15 of 16 are red. Stretched to 128 pixels the border lies at 64, so the samples at
    // y = 20 and y = 100 fall into the clear and the red half.
    for (int y = 8; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            halves.setPixel(x, y, qRgb(255, 0, 0));
    QString error;
    QVERIFY2(WriteGif(other.filePath("tAB.gif"), halves, &error), qPrintable(error));
    m_state->TilesetFile = other.filePath("set.sts");
    m_state->LevelLayout[256] = 0x10; // cell 0 at the origin
    m_state->LevelLayout[257] = 0xAB; // cell 1
    bringUp();

    // Painted over what was on the screen before, as a repaint is.
    QImage screen(m_window->size(), QImage::Format_RGB32);
    screen.fill(Qt::magenta);
    const auto at = [this](int cell, QPoint inCell) {
        return m_window->mapWindow()->pos() + m_window->mapTile(cell)->pos() + inCell;
    };
    // Black in the clear half means that the cell paints its own background. Were transparent
    // pixels simply left out, the magenta of the prepared image would still be there.
    m_window->render(&screen);
    QCOMPARE(QColor(screen.pixel(at(1, {64, 20}))), QColor(Qt::black));
    QCOMPARE(QColor(screen.pixel(at(1, {64, 100}))), QColor(255, 0, 0));

    // One step right hands the picture on to cell 0, which showed tile 0x10.
    m_window->Horizontal()->setValue(1);
    // Just the new column on the right was read. Cell 0 got its picture from cell 1, and nothing
    // of the opaque tile it showed before may remain behind the clear half.
    QCOMPARE(m_loader.count(), 3);
    m_window->render(&screen);
    QCOMPARE(QColor(screen.pixel(at(0, {64, 20}))), QColor(Qt::black));
    QCOMPARE(QColor(screen.pixel(at(0, {64, 100}))), QColor(255, 0, 0));
}

void FrmLevelTest::everyButtonPlacesTheCurrentTile_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // In the cell's own coordinates. The last row's (-30, 400) lies far outside the cell, but the
    // press makes the cell grab the mouse and so the release still reaches it.
    QTest::addColumn<QPoint>("releasedAt"); // pressed at (10, 100)
    QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << QPoint(10, 100);
    QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << QPoint(10, 100);
    QTest::newRow("middle") << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
                            << QPoint(10, 100);
    // The cell pressed gets the tile, wherever the button comes up.
    QTest::newRow("left, released away from the cell") << Qt::LeftButton << Qt::KeyboardModifiers() << QPoint(-30, 400);
}

void FrmLevelTest::everyButtonPlacesTheCurrentTile()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, releasedAt);
    bringUp();
    // Reached in two single steps, so that cell 5 holds a picture that was handed on twice before
    // the new tile is placed over it.
    m_window->Horizontal()->setValue(1);
    m_window->Horizontal()->setValue(2);
    m_palette->FillPalette(40);
    m_palette->pick(2);
    QCOMPARE(m_state->CurrentTile, quint8(42));
    m_loader.reset();
    const auto before = m_state->LevelLayout;

    TileView *cell = m_window->mapTile(5);
    QTest::mousePress(cell, button, modifiers, QPoint(10, 100));
    // A press alone leaves the layout as it was. Placing waits for the release, whichever button
    // it is.
    QCOMPARE(m_state->LevelLayout[515], before[515]); // on release only
    QTest::mouseRelease(cell, button, modifiers, releasedAt);

    auto expected = before;
    expected[515] = 42; // (0 + 2) * 256 + 2 + 1
    QVERIFY(m_state->LevelLayout == expected);
    // Copies of one QImage share their cache key, so equal keys mean that the cell shows the
    // palette's own picture and did not decode the file again.
    QCOMPARE(cell->picture().image.cacheKey(), m_palette->current().image.cacheKey());
    QCOMPARE(cell->toolTip(), QStringLiteral("Tile 2A (t2A.gif), row 2, column 3, layout index 515"));
    QCOMPARE(QColor(m_window->grab().toImage().pixel(cellCentre(5))), Fixtures::tileColour(42));
    QCOMPARE(m_loader.count(), 0); // no redraw, no file
    // The other cells must still show what the layout held before, which rules out that placing a
    // tile disturbs its neighbours.
    for (int other = 0; other < 12; ++other)
        if (other != 5)
            QCOMPARE(m_window->mapTile(other)->picture().tile, before[layoutIndex(other, 2, 0)]);
}

void FrmLevelTest::placingPastTheLayoutChangesNothing()
{
    bringUp();
    // At 13 the bottom row begins at index (13 + 3) * 256 = 4096. Cell 8 shows that last byte, and
    // cells 9 to 11 would need 4097 to 4099, which are past the end of the layout.
    m_window->Vertical()->setValue(13);
    m_palette->FillPalette(0);
    m_palette->pick(3);
    const auto before = m_state->LevelLayout;
    for (int cell : {9, 10, 11}) {
        QTest::mouseClick(m_window->mapTile(cell), Qt::LeftButton);
        QVERIFY(m_window->mapTile(cell)->picture().isEmpty());
        QCOMPARE(m_window->mapTile(cell)->toolTip(), QStringLiteral("Outside the layout"));
    }
    QVERIFY(m_state->LevelLayout == before);
    // A click outside must not leave an empty step on the undo stack either, or it would count as
    // a placement that is not saved.
    QCOMPARE(m_session->undoStack().count(), 0);

    // The last byte of the layout can still be edited, so the limit is neither one too high nor
    // one too low.
    QTest::mouseClick(m_window->mapTile(8), Qt::LeftButton);
    QCOMPARE(m_state->LevelLayout[4096], quint8(3));
}

void FrmLevelTest::saveWritesOnlyWhenAsked()
{
    bringUp();
    m_window->Vertical()->setValue(13);
    m_palette->FillPalette(200);
    m_palette->pick(4);
    QTest::mouseClick(m_window->mapTile(8), Qt::LeftButton);  // index 4096
    m_window->Vertical()->setValue(0);
    QTest::mouseClick(m_window->mapTile(0), Qt::RightButton); // index 256
    // Two tiles are placed by now, yet the file is byte for byte the one that was opened: edits
    // live in memory until Save is pressed.
    QCOMPARE(Fixtures::readFile(path("level.gs0")), m_savestate);

    m_window->cmdWriteState()->click();
    QByteArray expected = m_savestate;
    // Offset 42104 + 4096 = 46200, and the tile is 200 + 4 = 204. Where char is signed the cast
    // gives a negative number, but the byte stored is the same.
    expected[46200] = char(204);
    expected[42104 + 256] = char(204);
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
    QCOMPARE(m_prompter.shown.size(), 1);
    QCOMPARE(m_prompter.shown[0].kind, ScriptedPrompter::Shown::Information);
    QCOMPARE(m_prompter.shown[0].title, QStringLiteral("MIRVO"));
    QCOMPARE(m_prompter.shown[0].text, QStringLiteral("Savestate written successfully."));

    m_window->cmdWriteState()->click(); // again: the same file
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Information).size(), 2);
}

void FrmLevelTest::failedSaveWarnsAndKeepsTheEdits()
{
    placeOneTile();
    QVERIFY(QFile::remove(path("level.gs0")));
    // A directory at the savestate's name makes the write fail whatever rights the test runs with.
    QVERIFY(QDir(m_dir.path()).mkdir("level.gs0"));

    m_window->cmdWriteState()->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Warning),
             QStringList{QStringLiteral("Could not write %1: Is a directory.").arg(QDir::toNativeSeparators(path("level.gs0")))});
    QVERIFY(m_prompter.texts(ScriptedPrompter::Shown::Information).isEmpty());

    // Nothing stands at the name now. The second save has to produce the whole savestate from
    // memory, not patch a file on the disk, and still contain the placement from before the
    // failure.
    QVERIFY(QDir(m_dir.path()).rmdir("level.gs0"));
    m_window->cmdWriteState()->click();
    QByteArray expected = m_savestate;
    expected[42104 + 256] = char(1);
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Information),
             QStringList{QStringLiteral("Savestate written successfully.")});
}

void FrmLevelTest::saveTellsHowManyPlacementsAreNotSaved()
{
    bringUp();
    m_palette->FillPalette(0);
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QString());
    m_palette->pick(1);
    QTest::mouseClick(m_window->mapTile(0), Qt::LeftButton);
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QStringLiteral("1 placement not saved"));
    m_palette->pick(2);
    QTest::mouseClick(m_window->mapTile(1), Qt::LeftButton);
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QStringLiteral("2 placements not saved"));

    m_window->cmdWriteState()->click();
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QString());
    // The saved state had two placements and the undo leaves one, so the file and the layout
    // differ by one step. The count is the distance from the last save, and it grows backwards as
    // well as forwards.
    m_session->undoStack().undo();
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QStringLiteral("1 placement not saved"));
    // The undo shows the cell's tile from the layout again: index 257.
    QCOMPARE(m_window->mapTile(1)->picture().tile, quint8(m_savestate[42104 + 257]));

    // The same tile on the same cell again records nothing: index 256 holds tile 1.
    const int recorded = m_session->undoStack().count();
    m_palette->pick(1);
    QTest::mouseClick(m_window->mapTile(0), Qt::LeftButton);
    QCOMPARE(m_session->undoStack().count(), recorded);
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QStringLiteral("1 placement not saved"));

    // The file saved afterwards holds the byte as it was opened.
    m_window->cmdWriteState()->click();
    QByteArray expected = m_savestate;
    expected[42104 + 256] = char(1);
    QCOMPARE(Fixtures::readFile(path("level.gs0")), expected);
}

void FrmLevelTest::saveAsksWhenTheFileChangedOnDisk_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("question");
    const QString changed = QStringLiteral("%1 has changed since it was opened. Overwrite it with the savestate as it "
                                           "was opened and your edits?");
    // Two wordings for two situations: another file now has the name, or the same file has new
    // contents or a new time. The rows below pair each way of changing the file with the question
    // it must raise.
    const QString replaced = QStringLiteral("%1 was replaced by another file since it was opened. Put the savestate "
                                            "as it was opened and your edits in its place?");
    QTest::newRow("replaced by a newer savestate, No") << "replaced" << false << replaced;
    QTest::newRow("replaced by a newer savestate, Yes") << "replaced" << true << replaced;
    QTest::newRow("rewritten in place, No") << "rewritten" << false << changed;
    QTest::newRow("rewritten in place, Yes") << "rewritten" << true << changed;
    QTest::newRow("only its time changed, Yes") << "touched" << true << changed;
}

void FrmLevelTest::saveAsksWhenTheFileChangedOnDisk()
{
    QFETCH(QString, change);
    QFETCH(bool, overwrite);
    QFETCH(QString, question);
    placeOneTile();

    // The emulator saved the same slot again while the editor had it open.
    const QString file = path("level.gs0");
    const QByteArray newer = Fixtures::savestateBytes(140408, 99);
    if (change == "replaced") {
        Fixtures::replaceFile(file, newer);
    } else if (change == "rewritten") {
        Fixtures::writeFile(file, newer);
    }
    // Runs in every row. In the "touched" row neither branch above applies, so the contents are
    // still those that were opened and the time alone has to raise the question.
    Fixtures::setModified(file, 1000000000, 123);
    const QByteArray onDisk = Fixtures::readFile(file);

    m_prompter.answers = {overwrite};
    m_window->cmdWriteState()->click();
    // A Yes gives the question and then the message of success, a No the question alone.
    QCOMPARE(m_prompter.shown.size(), overwrite ? 2 : 1);
    QCOMPARE(m_prompter.shown[0].kind, ScriptedPrompter::Shown::Question);
    QCOMPARE(m_prompter.shown[0].title, QStringLiteral("MIRVO"));
    QCOMPARE(m_prompter.shown[0].text, question.arg(QDir::toNativeSeparators(file)));
    // This is the default button that was offered, not the reply taken from the answers: it is No
    // in the rows that go on to overwrite as well. Pressing Enter by mistake must not lose the
    // newer file.
    QCOMPARE(m_prompter.shown[0].answer, Prompter::Default::No);

    QByteArray edited = m_savestate;
    edited[42104 + 256] = char(1);
    if (!overwrite) {
        QCOMPARE(Fixtures::readFile(file), onDisk);
        QCOMPARE(m_state->LevelLayout[256], quint8(1)); // the edit stays
        QCOMPARE(m_window->cmdWriteState()->toolTip(), QStringLiteral("1 placement not saved"));
        return;
    }
    QCOMPARE(m_prompter.shown[1].text, QStringLiteral("Savestate written successfully."));
    QCOMPARE(Fixtures::readFile(file), edited);

    // The file as written is the one remembered: the next save asks nothing.
    m_prompter.shown.clear();
    m_window->cmdWriteState()->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question), QStringList());
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Information),
             QStringList{QStringLiteral("Savestate written successfully.")});
}

void FrmLevelTest::saveAsksWhatStandsInTheFilesPlace_data()
{
    QTest::addColumn<QString>("swap");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("question");
    const QString leads = QStringLiteral("%1 now leads to %2. Put the savestate as it was opened and your edits in "
                                         "place of the link? %2 is left as it is.");
    const QString replaced = QStringLiteral("%1 was replaced by another file since it was opened. Put the savestate "
                                            "as it was opened and your edits in its place?");
    for (const bool overwrite : {false, true}) {
        const char *answer = overwrite ? ", Yes" : ", No";
        // The first argument puts "%1" back in its own place, so the file's path can be filled in
        // later by the test, when it is known. Passing both in one call matters: a chained second
        // arg() would take that "%1" as the next place to fill.
        QTest::addRow("a link to another file%s", answer)
            << "link" << overwrite << leads.arg("%1", QStringLiteral("other/victim.gs0"));
        QTest::addRow("a hard link to another file%s", answer) << "hard link" << overwrite << replaced;
        QTest::addRow("a link to nothing%s", answer)
            << "dangling" << overwrite << leads.arg("%1", QStringLiteral("other/nothing.gs0"));
    }
}

void FrmLevelTest::saveAsksWhatStandsInTheFilesPlace()
{
#ifdef Q_OS_WIN
    QSKIP("links: a symbolic link needs rights a test does not have, QFile::link makes a shortcut");
#else
    QFETCH(QString, swap);
    QFETCH(bool, overwrite);
    QFETCH(QString, question);
    placeOneTile();

    QDir(m_dir.path()).mkdir("other");
    const QString file = path("level.gs0");
    const QString victim = path("other/victim.gs0");
    const QByteArray victimBytes = Fixtures::savestateBytes(140408, 5);
    Fixtures::writeFile(victim, victimBytes);
    QVERIFY(QFile::remove(file));
    const QByteArray name = QFile::encodeName(file);
    // A hard link is a second name for the victim's own file, so nothing about the entry shows
    // that it is a link and the question is the one for a replaced file. The symbolic links have
    // relative targets, which are resolved from the folder the link is in.
    if (swap == "hard link")
        QCOMPARE(link(QFile::encodeName(victim).constData(), name.constData()), 0);
    else
        QCOMPARE(symlink(swap == "link" ? "other/victim.gs0" : "other/nothing.gs0", name.constData()), 0);

    m_prompter.answers = {overwrite};
    m_window->cmdWriteState()->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question), QStringList{question.arg(file)});
    QCOMPARE(m_prompter.shown[0].answer, Prompter::Default::No);
    // What the entry led to is never written.
    QCOMPARE(Fixtures::readFile(victim), victimBytes);
    // Writing through the dangling link would have created its target. The file must not exist
    // after a Yes either, since the save takes the place of the link.
    QVERIFY(!QFileInfo::exists(path("other/nothing.gs0")));
    if (!overwrite) {
        // After a No the entry itself is untouched: the symbolic links are still links, and a hard
        // link never looked like one.
        QCOMPARE(QFileInfo(file).isSymLink(), swap != "hard link");
        QCOMPARE(m_prompter.shown.size(), 1);
        return;
    }
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Information),
             QStringList{QStringLiteral("Savestate written successfully.")});
    QVERIFY(!QFileInfo(file).isSymLink());
    QByteArray edited = m_savestate;
    edited[42104 + 256] = char(1);
    QCOMPARE(Fixtures::readFile(file), edited);
#endif
}

// Answers like the scripted prompter, but runs a step while the question is
// up, as another program would.
class SwappingPrompter : public ScriptedPrompter
{
public:
    std::function<void()> duringQuestion;

    bool askYesNo(QWidget *parent, const QString &title, const QString &text, Default answer) override
    {
        // The step is moved out of the member before it runs, so it happens during the first
        // question only. Later questions find the member empty and go straight to the prepared
        // answer.
        if (duringQuestion)
            std::exchange(duringQuestion, nullptr)();
        return ScriptedPrompter::askYesNo(parent, title, text, answer);
    }
};

void FrmLevelTest::aChangeDuringTheQuestionIsAskedAbout()
{
#ifdef Q_OS_WIN
    QSKIP("links: a symbolic link needs rights a test does not have, QFile::link makes a shortcut");
#else
    SwappingPrompter prompter;
    // A second window on the same session, as the one from init() is tied to the plain prompter.
    // It need not be shown for its button to be clicked.
    frmLevel window(*m_session, prompter);
    const QString file = path("level.gs0");
    QDir(m_dir.path()).mkdir("other");
    const QByteArray victim = Fixtures::savestateBytes(140408, 5);
    Fixtures::writeFile(path("other/victim.gs0"), victim);
    // The changed time raises the first question. While that is open, the step below puts a link
    // at the name, so the Yes was given for a file that is no longer there.
    Fixtures::setModified(file, 1000000000, 7);
    prompter.duringQuestion = [&] {
        QFile::remove(file);
        QFile::link("other/victim.gs0", file);
    };
    prompter.answers = {true, true};
    window.cmdWriteState()->click();

    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Question),
             (QStringList{QStringLiteral("%1 has changed since it was opened. Overwrite it with the savestate as it was "
                                         "opened and your edits?")
                              .arg(file),
                          QStringLiteral("%1 now leads to other/victim.gs0. Put the savestate as it was opened and "
                                         "your edits in place of the link? other/victim.gs0 is left as it is.")
                              .arg(file)}));
    QCOMPARE(Fixtures::readFile(path("other/victim.gs0")), victim);
    QVERIFY(!QFileInfo(file).isSymLink());
    // No tile was placed in this test, so the file written has exactly the bytes that were opened.
    QCOMPARE(Fixtures::readFile(file), m_savestate);
#endif
}

void FrmLevelTest::aFailedSaveLeavesNothingToAskAbout()
{
#ifdef Q_OS_WIN
    QSKIP("a file-size limit, which Windows does not have; tst_windowsfiles fills a small disk");
#else
    placeOneTile();
    {
        // The savestate is longer than 45000 bytes (offset 46200 belongs to its layout), so
        // writing the new copy is cut off part way. The limit ends with the block and the second
        // save runs without it.
        FileSizeLimit full(45000);
        QVERIFY(full.isSet());
        m_window->cmdWriteState()->click();
    }
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Warning),
             QStringList{QStringLiteral("Could not write %1: File too large.").arg(path("level.gs0"))});
    // The cut-off write went to a copy beside the file, so the savestate itself is still complete
    // and as it was opened.
    QCOMPARE(Fixtures::readFile(path("level.gs0")), m_savestate);
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QStringLiteral("1 placement not saved"));

    // Cleared so that the lists below cover the second save alone. The failed attempt must not
    // make the program take its own doings for a change by somebody else.
    m_prompter.shown.clear();
    m_window->cmdWriteState()->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question), QStringList());
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Information),
             QStringList{QStringLiteral("Savestate written successfully.")});
    QCOMPARE(Fixtures::readFile(path("level.gs0")).at(42104 + 256), char(1));
#endif
}

void FrmLevelTest::aFolderThatCannotTakeAFileGetsTheOffer_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void FrmLevelTest::aFolderThatCannotTakeAFileGetsTheOffer()
{
#ifdef Q_OS_WIN
    QSKIP("the system-call interposer, which is Linux's");
#else
    QFETCH(bool, inPlace);
    placeOneTile();
    // Taken before the save, to tell at the end whether the bytes went into this file or into a
    // new one at the same name.
    const ino_t inode = inodeOf(path("level.gs0"));

    m_prompter.answers = {inPlace};
    {
        // No room for the new file; the savestate's own space is there.
        SystemCalls::Failure full(SystemCalls::Call::Reserve, ENOSPC, SystemCalls::On::Files, 1);
        m_window->cmdWriteState()->click();
    }
    const QString file = path("level.gs0");
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question),
             QStringList{QStringLiteral("Could not write a new copy of %1 in its folder: No space left on device. "
                                        "Write into the savestate in place instead? If that is cut short (a crash, "
                                        "a power cut), it is left part old and part new.")
                             .arg(file)});
    QCOMPARE(m_prompter.shown[0].answer, Prompter::Default::No);
    if (!inPlace) {
        QCOMPARE(m_prompter.shown.size(), 1);
        QCOMPARE(Fixtures::readFile(file), m_savestate);
        QCOMPARE(m_window->cmdWriteState()->toolTip(), QStringLiteral("1 placement not saved"));
        return;
    }
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Information),
             QStringList{QStringLiteral("Savestate written successfully.")});
    QCOMPARE(Fixtures::readFile(file).at(42104 + 256), char(1));
    QCOMPARE(inodeOf(file), inode); // the very file, rewritten
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QString());
#endif
}

void FrmLevelTest::aChangeDuringTheOfferTriesANewCopyAgain()
{
#ifdef Q_OS_WIN
    QSKIP("the system-call interposer, which is Linux's");
#else
    SwappingPrompter prompter;
    frmLevel window(*m_session, prompter);
    const QString file = path("level.gs0");
    const ino_t inode = inodeOf(file);
    // Set in the layout directly, not by a click, so no placement is recorded, but the byte still
    // has to reach the file.
    m_state->LevelLayout[256] = 1;
    // The emulator saves the slot while the offer to write in place is up.
    prompter.duringQuestion = [&] {
        Fixtures::writeFile(file, Fixtures::savestateBytes(140408, 99));
        Fixtures::setModified(file, 1000000000, 7);
    };
    prompter.answers = {true, true, true};
    {
        // The folder takes no new file at all.
        SystemCalls::Failure refused(SystemCalls::Call::CreateFile, EACCES, SystemCalls::On::Any);
        window.cmdWriteState()->click();
    }
    const QString offer = QStringLiteral("Could not write a new copy of %1 in its folder: Permission denied. Write "
                                         "into the savestate in place instead? If that is cut short (a crash, a "
                                         "power cut), it is left part old and part new.")
                              .arg(file);
    // Yes to the change: a new copy is tried first again, so the offer comes again.
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Question),
             (QStringList{offer,
                          QStringLiteral("%1 has changed since it was opened. Overwrite it with the savestate as it "
                                         "was opened and your edits?")
                              .arg(file),
                          offer}));
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Information),
             QStringList{QStringLiteral("Savestate written successfully.")});
    QByteArray edited = m_savestate;
    edited[42104 + 256] = char(1);
    QCOMPARE(Fixtures::readFile(file), edited);
    // The name still leads to the same inode: both the emulator's save and the editor's went into
    // the existing file.
    QCOMPARE(inodeOf(file), inode);
#endif
}

void FrmLevelTest::aFailedFolderFlushCountsAsSaved()
{
#ifdef Q_OS_WIN
    QSKIP("the system-call interposer, which is Linux's");
#else
    placeOneTile();
    {
        // Flushing fails for folders alone, so the data of the new file itself reaches the disk.
        // What stays uncertain is the folder's entry, which is why this ends as a warning about a
        // saved file and not as a failed save.
        SystemCalls::Failure failing(SystemCalls::Call::Flush, EIO, SystemCalls::On::Folders);
        m_window->cmdWriteState()->click();
    }
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Warning),
             QStringList{QStringLiteral("%1 was saved, but its folder could not be flushed to the disk: Input/output "
                                        "error. A power cut now may still undo the save.")
                             .arg(path("level.gs0"))});
    QVERIFY(m_prompter.texts(ScriptedPrompter::Shown::Information).isEmpty());
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QString());
    // The edits count as saved, since the file already has them under its name. Keeping them as
    // unsaved would contradict what the warning says.
    QCOMPARE(m_session->unsavedPlacements(), 0);
    QCOMPARE(Fixtures::readFile(path("level.gs0")).at(42104 + 256), char(1));
#endif
}

void FrmLevelTest::aChangedFileIsAskedAboutOnceWithTheOffer()
{
#ifdef Q_OS_WIN
    QSKIP("the system-call interposer, which is Linux's");
#else
    placeOneTile();
    const QString file = path("level.gs0");
    // The contents stay the same and just the time differs, which is enough for the question about
    // a change.
    Fixtures::setModified(file, 1000000000, 123);

    m_prompter.answers = {true, true};
    {
        // No room for the new file; the savestate's own space is there.
        SystemCalls::Failure full(SystemCalls::Call::Reserve, ENOSPC, SystemCalls::On::Files, 1);
        m_window->cmdWriteState()->click();
    }
    // The order matters: first leave to overwrite at all, then leave to do it in place. The Yes to
    // the first still holds when the new copy fails, as the file has not changed again in between.
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question),
             (QStringList{QStringLiteral("%1 has changed since it was opened. Overwrite it with the savestate as it was "
                                         "opened and your edits?")
                              .arg(file),
                          QStringLiteral("Could not write a new copy of %1 in its folder: No space left on device. "
                                         "Write into the savestate in place instead? If that is cut short (a crash, "
                                         "a power cut), it is left part old and part new.")
                              .arg(file)}));
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Information),
             QStringList{QStringLiteral("Savestate written successfully.")});
    QCOMPARE(Fixtures::readFile(file).at(42104 + 256), char(1));
#endif
}

void FrmLevelTest::aChangeAtTheMomentOfTheSaveIsAskedAbout_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void FrmLevelTest::aChangeAtTheMomentOfTheSaveIsAskedAbout()
{
#ifdef Q_OS_WIN
    QSKIP("the system-call interposer, which is Linux's");
#else
    QFETCH(bool, overwrite);
    placeOneTile();
    const QString file = path("level.gs0");
    const QByteArray newer = Fixtures::savestateBytes(140408, 99);

    // The emulator saves the same slot just as the name is replaced.
    m_prompter.answers = {overwrite};
    {
        // The step runs when the save reaches its exchange of names, after the program last looked
        // at the file. The change can therefore be noticed only from what the exchange brings out.
        const SystemCalls::Hold emulator(SystemCalls::Call::Exchange, [&] { Fixtures::replaceFile(file, newer); });
        m_window->cmdWriteState()->click();
        // Makes sure that the save really came to this call. Without the check, a save that used
        // some other way would skip the emulator's part and the test would show nothing.
        QVERIFY(emulator.held());
    }
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question),
             QStringList{QStringLiteral("%1 was replaced by another file since it was opened. Put the savestate as it "
                                        "was opened and your edits in its place?")
                             .arg(file)});
    QCOMPARE(m_prompter.shown[0].answer, Prompter::Default::No);
    if (!overwrite) {
        QCOMPARE(m_prompter.shown.size(), 1);
        // The newer file has to be back at its name after a No, although the exchange had already
        // taken it away from there.
        QCOMPARE(Fixtures::readFile(file), newer);
        QCOMPARE(m_window->cmdWriteState()->toolTip(), QStringLiteral("1 placement not saved"));
        return;
    }
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Information),
             QStringList{QStringLiteral("Savestate written successfully.")});
    QByteArray edited = m_savestate;
    edited[42104 + 256] = char(1);
    QCOMPARE(Fixtures::readFile(file), edited);
#endif
}

void FrmLevelTest::aSecondChangeAtTheMomentOfTheSaveIsNamed()
{
#ifdef Q_OS_WIN
    QSKIP("the system-call interposer, which is Linux's");
#else
    placeOneTile();
    const QString file = path("level.gs0");
    const QByteArray first = Fixtures::savestateBytes(140408, 98);
    const QByteArray second = Fixtures::savestateBytes(140408, 99);

    // The emulator saves the slot just before the exchange and again just
    // after it.
    m_prompter.answers = {false};
    {
        // Declared before the hold that fills it: the inner step is set up while the outer one
        // runs, by reference to this variable, so it must exist for as long as the outer hold
        // does.
        std::optional<SystemCalls::Hold> after;
        const SystemCalls::Hold before(SystemCalls::Call::Exchange, [&] {
            Fixtures::replaceFile(file, first);
            // Set up from within the first step, so that it waits for the next status call after
            // the exchange has begun and not for one of the earlier checks of the save.
            after.emplace(SystemCalls::Call::Status, [&] { Fixtures::replaceFile(file, second); });
        });
        m_window->cmdWriteState()->click();
        QVERIFY(after && after->held());
    }
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question),
             QStringList{QStringLiteral("%1 was replaced by another file since it was opened. Put the savestate as it "
                                        "was opened and your edits in its place? Another file that came to its name "
                                        "during the save is kept as %2.")
                             .arg(file, path("level.gs0.kept-1"))});
    QCOMPARE(m_prompter.shown.size(), 1);
    // Neither of the emulator's files is lost. The one that the exchange took out is back at the
    // name, and the one that had come there meanwhile moves to the name with .kept-1, which the
    // question tells the user.
    QCOMPARE(Fixtures::readFile(file), first);
    QCOMPARE(Fixtures::readFile(path("level.gs0.kept-1")), second);
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QStringLiteral("1 placement not saved"));
#endif
}

void FrmLevelTest::aReplacedFolderIsNotAskedAbout()
{
    QDir(m_dir.path()).mkdir("slot");
    const QString file = path("slot/level.gs0");
    Fixtures::writeFile(file, m_savestate);
    // Opened anew from a folder that can be moved. The file that init() opened lies directly in
    // the temporary folder, which has to stay where it is.
    QVERIFY(m_session->openSavestate(file));
    m_state->LevelLayout[256] = 1;
    // The folder moved away, and another with a savestate of the same name
    // put at its path.
    QVERIFY(QDir(m_dir.path()).rename("slot", "moved"));
    QDir(m_dir.path()).mkdir("slot");
    const QByteArray other = Fixtures::savestateBytes(140408, 99);
    Fixtures::writeFile(file, other);

    // There is no prepared answer, as no question may come: with another folder at the path, the
    // save is refused outright and not offered as an overwrite.
    m_window->cmdWriteState()->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question), QStringList());
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Warning),
             QStringList{QStringLiteral("Could not write %1: its folder was replaced by another since it was opened.")
                             .arg(QDir::toNativeSeparators(file))});
    // Both files are checked, the stranger's at the old path and the opened one in the moved
    // folder. The save may write to neither.
    QCOMPARE(Fixtures::readFile(file), other);
    QCOMPARE(Fixtures::readFile(path("moved/level.gs0")), m_savestate);
    // init() does not clear these two folders, so the test does it itself.
    QVERIFY(QDir(path("moved")).removeRecursively());
    QVERIFY(QDir(path("slot")).removeRecursively());
}

void FrmLevelTest::aChangeAfterTheYesIsAskedAboutAgain()
{
#ifdef Q_OS_WIN
    QSKIP("the system-call interposer, which is Linux's");
#else
    placeOneTile();
    const QString file = path("level.gs0");
    const QByteArray newest = Fixtures::savestateBytes(140408, 98);
    Fixtures::setModified(file, 1000000000, 123);

    // The user says Yes to the emulator's save; the emulator saves the slot
    // again just as the new copy is made.
    m_prompter.answers = {true, false};
    {
        const SystemCalls::Hold emulator(SystemCalls::Call::CreateFile, [&] {
            Fixtures::writeFile(file, newest);
            // Another time than the 123 set above, so this change cannot be mistaken for the one
            // the user has already agreed to.
            Fixtures::setModified(file, 1000000000, 456);
        });
        m_window->cmdWriteState()->click();
        QVERIFY(emulator.held());
    }
    const QString changed = QStringLiteral("%1 has changed since it was opened. Overwrite it with the savestate as it "
                                           "was opened and your edits?")
                                .arg(file);
    // The same words twice, for two different changes. A Yes covers the file as it was when the
    // question was asked, and a later save by the emulator needs its own.
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question), (QStringList{changed, changed}));
    QCOMPARE(m_prompter.shown.size(), 2);
    QCOMPARE(Fixtures::readFile(file), newest);
    QCOMPARE(m_window->cmdWriteState()->toolTip(), QStringLiteral("1 placement not saved"));
#endif
}

void FrmLevelTest::aFailedWriteInPlaceAsksOnlyAboutOthersChanges_data()
{
    QTest::addColumn<int>("reservations"); // how many reservations fail for want of space
    QTest::addColumn<int>("limit");        // how far files may grow, 0 for no limit
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("askedAgain");
    // Both reservations fail, the one for the new copy and the one for writing in place. Nothing
    // is written, so the emulator's save is still whole on the disk and must be asked about again.
    QTest::newRow("failed before any byte was written") << 2 << 0 << "No space left on device" << true;
    // The reservation for the new copy fails, then the write in place stops at the limit of 100000
    // bytes. The file now holds part of the editor's own data, and asking whether to overwrite
    // that would make no sense.
    QTest::newRow("failed once it had written") << 1 << 100000 << "File too large" << false;
}

void FrmLevelTest::aFailedWriteInPlaceAsksOnlyAboutOthersChanges()
{
#ifdef Q_OS_WIN
    QSKIP("the system-call interposer, which is Linux's");
#else
    QFETCH(int, reservations);
    QFETCH(int, limit);
    QFETCH(QString, reason);
    QFETCH(bool, askedAgain);
    placeOneTile();
    const QString file = path("level.gs0");
    const QByteArray newer = Fixtures::savestateBytes(140408, 99);
    // The emulator saved the slot; the user agrees to overwrite it, and to
    // write in place where the folder has no room for a new copy.
    Fixtures::writeFile(file, newer);
    Fixtures::setModified(file, 1000000000, 123);
    m_prompter.answers = {true, true};
    {
        const SystemCalls::Failure full(SystemCalls::Call::Reserve, ENOSPC, SystemCalls::On::Files, reservations);
        // Optional because the first row has no limit. It is declared outside the condition so
        // that a limit, once set, lasts through the click and ends with the block.
        std::optional<FileSizeLimit> limited;
        if (limit > 0)
            QVERIFY(limited.emplace(rlim_t(limit)).isSet());
        m_window->cmdWriteState()->click();
    }
    const QString changed = QStringLiteral("%1 has changed since it was opened. Overwrite it with the savestate as it "
                                           "was opened and your edits?")
                                .arg(file);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question),
             (QStringList{changed, QStringLiteral("Could not write a new copy of %1 in its folder: No space left on "
                                                  "device. Write into the savestate in place instead? If that is cut "
                                                  "short (a crash, a power cut), it is left part old and part new.")
                                       .arg(file)}));
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Warning),
             QStringList{QStringLiteral("Could not write %1: %2.").arg(file, reason)});
    // One flag serves for both facts: the file still equals the emulator's save exactly where the
    // next save has to ask about it.
    QCOMPARE(Fixtures::readFile(file) == newer, askedAgain);

    // The emulator's save is still asked about where nothing was written;
    // what the failed write left is the program's own.
    m_prompter.shown.clear();
    // One Yes is prepared in both rows. In the row that expects no question it is simply left
    // over.
    m_prompter.answers = {true};
    m_window->cmdWriteState()->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Question), askedAgain ? QStringList{changed} : QStringList());
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Information),
             QStringList{QStringLiteral("Savestate written successfully.")});
    // Whatever the failed attempt left behind, the next save ends with the complete savestate as
    // it was opened, plus the one placed tile.
    QByteArray edited = m_savestate;
    edited[42104 + 256] = char(1);
    QCOMPARE(Fixtures::readFile(file), edited);
#endif
}

QTEST_MAIN(FrmLevelTest)
#include "tst_frmlevel.moc"
