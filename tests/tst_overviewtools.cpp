/*
 * Drives a level overview and its editing tools inside the real main window with synthetic mouse
 * and key events, then checks the results in the layout bytes, the undo stack, the status line,
 * the level view and the painted pixels. init() builds a new session and window for each test run
 * and loads a level and a tileset, and cleanup() takes the window down again. A test usually
 * prepares bytes straight in the shared layout, calls bringUp(), chooses a tile and a tool, and
 * sends events through mouse() and key(). Pictures are decoded in the background, so tests wait
 * for that to end before they compare pixels or repaints.
 */
#include "app/frmmdi.h"
#include "editor/editorsession.h"
#include "overview/frmoverview.h"
#include "overview/frmtiles.h"
#include "overview/overviewpane.h"
#include "palette/frmlist.h"
#include "support/countingloader.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "support/onscreen.h"
#include "support/scriptedprompter.h"
#include "view/frmlevel.h"
#include "view/tileview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// The layout keeps 256 bytes to a row, though the overview shows columns 0 to 127 of them. Rows
// count from 1, so (1, 0) is index 256, (3, 12) is 780, and (16, 0) is 4096, the one byte of row
// 16 that the tests can reach.
constexpr int at(int row, int column)
{
    return row * 256 + column;
}

// Gathers the region of every paint event of the widget it watches.
class PaintWatcher : public QObject
{
public:
    // In the watched widget's own pixels. It only grows, so a test installs a new watcher once the
    // earlier paints are done.
    QRegion painted;

protected:
    // Looks at the event and passes it on, so the widget still paints as it would without the
    // watcher.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(watched, event);
    }
};

// Rows 2 to 4, columns 20 to 24.
QList<int> block()
{
    // Fifteen indexes in rising order, from 532 for (2, 20) to 1048 for (4, 24).
    QList<int> bytes;
    for (int row = 2; row <= 4; ++row) {
        for (int column = 20; column <= 24; ++column)
            bytes << at(row, column);
    }
    return bytes;
}

// Whether two colours differ by no more than a rounding of a blend would.
bool near(const QColor &a, const QColor &b)
{
    // Each channel is compared by itself: a blend computed as 63.75 may come out as 63 or 64, and
    // both pass against 64.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
           && std::abs(a.blue() - b.blue()) <= 3;
}

// Puts the colour actually found into the message of a failed QVERIFY2, which prints no values by
// itself.
QString named(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// The colour of the outlines round a selection, a dragged rectangle and a stamp.
const QColor White(255, 255, 255);
// The inner ring round the keyboard cursor; a black ring lies outside it.
const QColor Cyan(0, 255, 255);

// The singular is a case of its own. With nothing unsaved the status text is empty, so tests
// compare with an empty string there and do not call this with 0.
QString unsavedNote(qsizetype placements)
{
    return placements == 1 ? QStringLiteral("1 placement not saved")
                           : QStringLiteral("%1 placements not saved").arg(placements);
}

} // namespace

// The overview's tools inside the main window, end to end: the mouse and
// the keys, the undo stack, the palette and the level view's cells.
class OverviewToolsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase();
    // Qt Test runs init() and cleanup() around every data row as well, so no row sees the edits of
    // the one before it.
    void init();
    void cleanup();

    void toolsThroughTheUndoStack_data();
    void toolsThroughTheUndoStack();
    void strokesThatChangeNothingAddNoStep();
    void strokeWithoutReleaseIsStillOneStep();
    void brushRepaintsOnlyWhatChanged();
    void diagonalStrokeRepaintsItsLineAlone();
    void strokeFollowsThePointerOverBytesItLeavesAlone();
    void rectangleShowsWhileDragging();
    void rightClickTakesTheTile_data();
    void rightClickTakesTheTile();
    void keyboardPath();
    void navigateKeysEditNothing();
    void toolsAtTheCursor_data();
    void toolsAtTheCursor();
    void statusLineFollowsTheCursor();
    void cursorKeys_data();
    void cursorKeys();
    void pagesAreTheRowsInSight();
    void selectAllAndDelete();
    void pickAtTheCursor();
    void levelCellsFollow();
    void copyAndPaste();
    void stampShowsOverTheBytes();
    void refusedPasteTellsWhy();
    void anAcceptedPasteClearsTheRefusal();
    void zoomKeepsTheByteUnderThePointer();
    void picturesShowAtEveryZoom();
    void windowFitsTheZoom_data();
    void windowFitsTheZoom();
    void windowGrowsNoLargerThanTheOverview();
    void toolStrip();
    void hiddenOverviewReadsAndChangesNothing();

    void strokeShowsWhileHeldAndSkipsWhereThePointerLeft();
    void outlineShowsAtThePress_data();
    void outlineShowsAtThePress();
    void rectangleCutOffByAToolSwitchIsGone();
    void strokeCutOffIsOneStep_data();
    void strokeCutOffIsOneStep();
    void hoverFollowsAnEditUnderThePointer();
    void newSelectionTakesTheOldOutlineAway();
    void outlinesSpanTheirRowsAndColumns_data();
    void outlinesSpanTheirRowsAndColumns();
    void undoAfterTheTileChangedMidStroke();

    void shiftArrowsSelectAsTheyMove_data();
    void shiftArrowsSelectAsTheyMove();
    void escapeThenShiftSelectsFromTheCursor();
    void cursorRing();
    void placeKeysAtTheCursor_data();
    void placeKeysAtTheCursor();
    void zoomedCursorKeepsItsTileInSight();
    void zoomKeys_data();
    void zoomKeys();

    void stampMovesCleanlyOverTheTiles();
    void pasteShowsTheStampUnderThePointer();
    void stampFollowsTheCursor_data();
    void stampFollowsTheCursor();
    void toolKeyWhilePastingDropsTheStamp_data();
    void toolKeyWhilePastingDropsTheStamp();
    void stampOfTilesNotShownYetGetsTheirPictures();

private:
    void bringUp();
    // Dereferenced without a check, so a test calls bringUp() before it uses this, pane(), keys()
    // or the mouse helpers.
    frmOverview &overview() const { return *m_mdi->overviewWindow(); }
    OverviewPane &pane() const { return *qobject_cast<OverviewPane *>(m_mdi->overviewFrame()->widget()); }
    // Keys go to the scroll area round the overview, not to the overview widget itself.
    QWidget *keys() const { return pane().scrollArea(); }
    // The middle of a byte's tile at the present zoom, in the overview's own pixels.
    QPoint pixel(int row, int column) const;
    // The button defaults to the left one, and for a move it is the button held. A plain call with
    // MouseMove is therefore a drag; a hover has to pass Qt::NoButton.
    void mouse(QEvent::Type type, int row, int column, Qt::MouseButton button = Qt::LeftButton);
    void mouseAt(QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton);
    // Moves the keyboard cursor from its first place, row 1 and column 0.
    void cursorTo(int row, int column);
    // Fills rows first to last, columns 0 to 127, with tile, as the overview shows.
    void fillRows(int first, int last, quint8 tile);
    // One press and release of a key.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Makes a tile the current one, which the brush, rectangle and fill then place.
    void choose(quint8 tile);
    QString undoText() const { return m_mdi->undoAction()->text(); }

    // Removed with its files when the test object goes.
    QTemporaryDir m_dir;
    QString m_a;
    // Declared before m_mdi, which works on this session, so that at the end the window is
    // destroyed first.
    std::unique_ptr<EditorSession> m_session;
    // Points into m_session and is set again by init() whenever the session is replaced.
    EditorState *m_state = nullptr;
    // Records the names of the pictures read, which lets tests count reads after a reset().
    CountingLoader m_loader;
    // Answers the window's file questions from a prepared list, so no dialog waits for a user.
    ScriptedPrompter m_prompter;
    std::unique_ptr<frmMDI> m_mdi;
};

// The files are written once and serve all tests. Tests edit the layout in memory, and init()
// loads it again from the savestate.
void OverviewToolsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_a = m_dir.filePath("a");
    Fixtures::writeTileset(m_a, "a", 0);
    Fixtures::writeDescription(m_a, "a.sts", "a\n");
    Fixtures::writeFile(m_dir.filePath("level.gs0"), Fixtures::savestateBytes());
}

// Order matters here: the session is built on the loader and the window on the session, and the
// old window is already gone through cleanup() when its session is replaced.
void OverviewToolsTest::init()
{
    m_loader = CountingLoader();
    m_session = std::make_unique<EditorSession>(m_loader);
    m_state = &m_session->state();
    ViewGeometry::SetLayoutConstants(*m_state);
    // A new prompter drops answers that an earlier test left over.
    m_prompter = ScriptedPrompter();
    m_mdi = std::make_unique<frmMDI>(*m_session, m_prompter);
    // Wide enough for the whole overview at 8 pixels a tile, 1024 pixels, but not at 16, where it
    // needs 2048. windowFitsTheZoom() counts on that.
    m_mdi->resize(1280, 900);
    m_mdi->show();
    // Nothing is painted reliably before the window is exposed, and many tests read pixels.
    QVERIFY(QTest::qWaitForWindowExposed(m_mdi.get()));
    // Queued before the two clicks below, in the order in which they ask: the savestate first,
    // then the tileset's description.
    m_prompter.files = {m_dir.filePath("level.gs0"), m_a + "/a.sts"};
    m_mdi->Command1()->click();
    m_mdi->Command2()->click();
    // The level window is there only once the loading has worked, and tests dereference it
    // unchecked.
    QVERIFY(m_mdi->levelWindow());
}

// The window goes here rather than in the next init(), which replaces the session the window
// refers to.
void OverviewToolsTest::cleanup()
{
    m_mdi.reset();
    // The pointer away from where the next test's overview will be.
    QCursor::setPos(QPoint(0, 0));
}

// Shows the overview and lets it settle. A check that fails in a helper returns from the helper
// alone: the test is marked as failed but runs on.
void OverviewToolsTest::bringUp()
{
    m_mdi->overviewAction()->trigger();
    QVERIFY(m_mdi->overviewWindow() && m_mdi->overviewWindow()->isVisible());
    // Pictures that arrive late cause repaints of their own, which would spoil pixel checks and
    // PaintWatcher regions.
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    // Delivers the paints still queued after the last picture came in.
    QCoreApplication::processEvents();
}

// Row 1 is the topmost, hence row - 1. At 8 pixels a tile byte (10, 60) gives (484, 76); the zoom
// is asked for on each call, so the result holds only until the next zoom.
QPoint OverviewToolsTest::pixel(int row, int column) const
{
    const int side = overview().tileSide();
    return {column * side + side / 2, (row - 1) * side + side / 2};
}

void OverviewToolsTest::mouse(QEvent::Type type, int row, int column, Qt::MouseButton button)
{
    mouseAt(type, pixel(row, column), button);
}

// A move sent with Qt::NoButton is one with no button held.
void OverviewToolsTest::mouseAt(QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    const QPointF local = at;
    // What is held after the event: nothing once a button is released, otherwise the button given.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // Qt reports NoButton as the cause of a move and tells the held ones apart in buttons(), so
    // the event is built the same way.
    QMouseEvent event(type, local, overview().mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    // Sent directly, so the handlers have run when this returns, and the real pointer does not
    // move.
    QApplication::sendEvent(&overview(), &event);
}

void OverviewToolsTest::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(keys(), Qt::Key(key), modifiers);
}

// Steps down before stepping right, because row 16 can be entered at column 0 alone. For (16, 0)
// that makes 15 steps down and none to the right.
void OverviewToolsTest::cursorTo(int row, int column)
{
    // The steps are counted from (1, 0), so this works just once in a test, before other cursor
    // keys.
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{1, 0}));
    for (int i = 1; i < row; ++i)
        key(Qt::Key_Down);
    for (int i = 0; i < column; ++i)
        key(Qt::Key_Right);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{row, column}));
}

// Writes past the undo stack, so the bytes count as the level's starting state: no step and no
// unsaved placement. Columns 128 to 255 keep what they held.
void OverviewToolsTest::fillRows(int first, int last, quint8 tile)
{
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < 128; ++column)
            m_state->LevelLayout[at(row, column)] = tile;
    }
    // A direct write tells nobody, so the overview has to be told to look at the layout again.
    overview().refresh();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    // Painted now, so that what a test does next shows by its own repaints.
    QCoreApplication::processEvents();
}

// Goes through the palette window, as a user's click would, so that the palette and the status
// line follow too.
void OverviewToolsTest::choose(quint8 tile)
{
    m_mdi->paletteWindow()->chooseTile(tile);
    QCOMPARE(m_state->CurrentTile, tile);
}

// In each row changed lists the indexes the tool must alter, and the last column is the text of
// the undo action, whose count is the number of bytes changed and not of bytes touched.
void OverviewToolsTest::toolsThroughTheUndoStack_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<QString>("undo");

    QTest::newRow("brush, one fast move") << "brush" << QList<int>{at(2, 0), at(2, 1), at(2, 2), at(2, 3), at(2, 4),
                                                                    at(2, 5), at(2, 6), at(2, 7), at(2, 8), at(2, 9)}
                                          << "Undo Brush (10 tiles)";
    // The drag runs to column 5, but of row 16 only column 0, index 4096, belongs to the layout,
    // so a single tile is placed.
    QTest::newRow("brush along row 16") << "brush16" << QList<int>{4096} << "Undo Brush (1 tile)";
    // Dragged backwards, from (7, 7) up to (5, 5): the corners have to be put in order before the
    // nine bytes are filled.
    QTest::newRow("rectangle") << "rectangle"
                               << QList<int>{at(5, 5), at(5, 6), at(5, 7), at(6, 5), at(6, 6), at(6, 7), at(7, 5),
                                             at(7, 6), at(7, 7)}
                               << "Undo Rectangle (9 tiles)";
    // The last move stops at (6, 6) and the button is released at (5, 5). Nine tiles, not four,
    // show that the release position counts.
    QTest::newRow("rectangle let go where no move went")
        << "rectangle, no move to the release"
        << QList<int>{at(5, 5), at(5, 6), at(5, 7), at(6, 5), at(6, 6), at(6, 7), at(7, 5), at(7, 6), at(7, 7)}
        << "Undo Rectangle (9 tiles)";
    QTest::newRow("fill") << "fill" << block() << "Undo Fill (15 tiles)";
    // The order of the indexes matters for a paste: the first takes the first tile of the stamp,
    // the second the next, and so on.
    QTest::newRow("paste") << "paste" << QList<int>{at(8, 30), at(8, 31), at(9, 30), at(9, 31)}
                           << "Undo Paste (4 tiles)";
    QTest::newRow("paste clicked where no move went")
        << "paste, no move to the click" << QList<int>{at(8, 30), at(8, 31), at(9, 30), at(9, 31)}
        << "Undo Paste (4 tiles)";
    // (8, 30) holds tile 01 already: three bytes change, three placements.
    QTest::newRow("paste over a tile it holds")
        << "paste over 01" << QList<int>{at(8, 31), at(9, 30), at(9, 31)} << "Undo Paste (3 tiles)";
}

void OverviewToolsTest::toolsThroughTheUndoStack()
{
    QFETCH(QString, tool);
    QFETCH(QList<int>, changed);
    QFETCH(QString, undo);
    // Nothing near the bytes holds the tiles the tools put there.
    for (int row = 1; row <= 15; ++row) {
        for (int column = 0; column < 40; ++column)
            m_state->LevelLayout[at(row, column)] = 0x10;
    }
    // The loop above ends at row 15, because at(16, column) lies outside the layout for columns
    // past 0. This is the one byte left to set.
    m_state->LevelLayout[4096] = 0x10;
    // A block of 0x41 in a ring of 0x42, for the fill.
    for (int row = 1; row <= 5; ++row) {
        // Written as a full area of rows 1 to 5 and columns 19 to 25. The block written over its
        // inside leaves a ring one byte thick, which must stop the fill.
        for (int column = 19; column <= 25; ++column)
            m_state->LevelLayout[at(row, column)] = 0x42;
    }
    for (int index : block())
        m_state->LevelLayout[index] = 0x41;
    if (tool == "paste over 01")
        m_state->LevelLayout[at(8, 30)] = 0x01;
    // A copy of the whole layout, so that check() below also notices bytes changed where the tool
    // had no business.
    const auto before = m_state->LevelLayout;
    bringUp();
    choose(0x33);
    QUndoStack &stack = m_session->undoStack();
    // Counted first, so that the test asks for exactly one more step and not for a total.
    const int steps = stack.count();

    // Round brackets give as many entries of 0x33 as there are changed bytes; braces would make a
    // list of two numbers.
    QList<int> tiles(changed.size(), 0x33);
    if (tool == "brush") {
        overview().setTool(OverviewToolKind::Brush);
        mouse(QEvent::MouseButtonPress, 2, 0);
        // One jump over nine columns: the brush has to paint the bytes between the two events as
        // well.
        mouse(QEvent::MouseMove, 2, 9);
        // Painted while the drag lasts.
        QCOMPARE(int(m_state->LevelLayout[at(2, 5)]), 0x33);
        // The bytes change at once, but the step is put on the stack only when the stroke ends.
        QCOMPARE(stack.count(), steps);
        mouse(QEvent::MouseButtonRelease, 2, 9);
    } else if (tool == "brush16") {
        overview().setTool(OverviewToolKind::Brush);
        mouse(QEvent::MouseButtonPress, 16, 0);
        mouse(QEvent::MouseMove, 16, 5);
        mouse(QEvent::MouseButtonRelease, 16, 5);
    } else if (tool == "rectangle") {
        overview().setTool(OverviewToolKind::Rectangle);
        mouse(QEvent::MouseButtonPress, 7, 7);
        mouse(QEvent::MouseMove, 5, 5);
        // Unlike the brush, the rectangle writes nothing before the release; until then it is just
        // an outline.
        QCOMPARE(m_state->LevelLayout, before);
        mouse(QEvent::MouseButtonRelease, 5, 5);
    } else if (tool == "rectangle, no move to the release") {
        overview().setTool(OverviewToolKind::Rectangle);
        mouse(QEvent::MouseButtonPress, 7, 7);
        mouse(QEvent::MouseMove, 6, 6);
        mouse(QEvent::MouseButtonRelease, 5, 5);
    } else if (tool == "fill") {
        overview().setTool(OverviewToolKind::Fill);
        mouse(QEvent::MouseButtonPress, 3, 22);
        mouse(QEvent::MouseButtonRelease, 3, 22);
    } else {
        // The format of a stamp is two hexadecimal digits a tile, blanks between tiles and a line
        // for each row.
        QGuiApplication::clipboard()->setText("01 02\n03 04\n");
        key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY(overview().pasting());
        // Without the move the stamp has not been at (8, 30) before, so the press itself must
        // bring it there.
        if (tool != "paste, no move to the click")
            mouse(QEvent::MouseMove, 8, 30);
        // A stamp that floats over the level has written nothing yet.
        QCOMPARE(m_state->LevelLayout, before);
        mouse(QEvent::MouseButtonPress, 8, 30);
        mouse(QEvent::MouseButtonRelease, 8, 30);
        // Paired with changed by position. Over 01 the first tile is already there, so the list
        // starts with the second.
        tiles = tool == "paste over 01" ? QList<int>{2, 3, 4} : QList<int>{1, 2, 3, 4};
    }

    // Compares the whole layout with what is expected after the tool ran (true) or after an undo
    // (false).
    const auto check = [&](bool made) {
        for (int index = 0; index < EditorState::LayoutSize; ++index) {
            // Gives -1 for a byte the tool must leave alone, which then has to equal its old value
            // in both cases.
            const qsizetype which = changed.indexOf(index);
            const int expected = made && which >= 0 ? tiles[which] : before[index];
            QVERIFY2(m_state->LevelLayout[index] == expected, qPrintable(QString::number(index)));
        }
    };
    check(true);
    // Ten tiles or one, a finished action is a single step.
    QCOMPARE(stack.count(), steps + 1);
    QCOMPARE(undoText(), undo);
    QCOMPARE(m_mdi->unsavedStatus()->text(), unsavedNote(changed.size()));
    m_mdi->undoAction()->trigger();
    check(false);
    // The undo takes the placements back from the count too, and at zero the note disappears.
    QCOMPARE(m_mdi->unsavedStatus()->text(), QString());
    // Copied first, because replace() changes the string it is called on.
    QCOMPARE(m_mdi->redoAction()->text(), QString(undo).replace("Undo", "Redo"));
    m_mdi->redoAction()->trigger();
    check(true);
    // The overview shows the new tiles.
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    const QImage picture = overview().grab().toImage();
    // Division and remainder undo at(): 521 gives row 2 and column 9. The last changed byte stands
    // for the rest.
    QCOMPARE(picture.pixelColor(pixel(changed.last() / 256, changed.last() % 256)),
             Fixtures::tileColour(quint8(tiles.last())));
}


void OverviewToolsTest::strokesThatChangeNothingAddNoStep()
{
    bringUp();
    // Taken from the level itself, so that placing it at (4, 4) changes nothing whatever the
    // savestate holds.
    const quint8 tile = m_state->LevelLayout[at(4, 4)];
    choose(tile);
    const int steps = m_session->undoStack().count();
    // The brush chosen, the pointer moved over bytes with no button: nothing painted.
    const auto before = m_state->LevelLayout;
    overview().setTool(OverviewToolKind::Brush);
    mouse(QEvent::MouseMove, 6, 6);
    mouse(QEvent::MouseMove, 6, 9);
    QCOMPARE(m_state->LevelLayout, before);
    // A click that writes the tile a byte already has must leave neither a step nor an unsaved
    // placement, for the fill as well, whose area already has the chosen tile.
    for (OverviewToolKind tool : {OverviewToolKind::Brush, OverviewToolKind::Rectangle, OverviewToolKind::Fill}) {
        overview().setTool(tool);
        mouse(QEvent::MouseButtonPress, 4, 4);
        mouse(QEvent::MouseButtonRelease, 4, 4);
    }
    QCOMPARE(m_session->undoStack().count(), steps);
    QCOMPARE(m_mdi->unsavedStatus()->text(), QString());
}

void OverviewToolsTest::strokeWithoutReleaseIsStillOneStep()
{
    bringUp();
    // One more than the byte holds, wrapped from FF to 00 by the cast, so the tile is sure to
    // differ and the stroke to change something.
    choose(quint8(m_state->LevelLayout[at(6, 6)] + 1));
    overview().setTool(OverviewToolKind::Brush);
    const quint8 before = m_state->LevelLayout[at(6, 6)];
    mouse(QEvent::MouseButtonPress, 6, 6);
    // No release: the next press begins another stroke.
    choose(quint8(m_state->LevelLayout[at(9, 9)] + 1));
    // This press has to close the open stroke before it starts its own. Otherwise both bytes would
    // share one step, or the first would have none.
    mouse(QEvent::MouseButtonPress, 9, 9);
    mouse(QEvent::MouseButtonRelease, 9, 9);
    // One step for each press, though there was a single release.
    QCOMPARE(m_session->undoStack().count(), 2);
    // Two undos are needed to reach (6, 6), since the later stroke is taken back first.
    m_mdi->undoAction()->trigger();
    m_mdi->undoAction()->trigger();
    QCOMPARE(m_state->LevelLayout[at(6, 6)], before);
    QCOMPARE(m_mdi->unsavedStatus()->text(), QString());
}

void OverviewToolsTest::brushRepaintsOnlyWhatChanged()
{
    bringUp();
    choose(quint8(m_state->LevelLayout[at(10, 50)] + 1));
    overview().setTool(OverviewToolKind::Brush);
    // Qt drops an event filter when its object is destroyed, so the local watcher needs no
    // removal.
    PaintWatcher watcher;
    overview().installEventFilter(&watcher);
    mouse(QEvent::MouseButtonPress, 10, 50);
    mouse(QEvent::MouseButtonRelease, 10, 50);
    QTRY_VERIFY(!watcher.painted.isEmpty());
    // The new tile's picture may still be on its way. Its arrival causes a further repaint, which
    // also has to stay within the byte.
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QCoreApplication::processEvents();
    // An exact match, neither more nor less: at 8 pixels a tile, byte (10, 50) covers pixels 400
    // to 407 by 72 to 79.
    QCOMPARE(watcher.painted, QRegion(OverviewGeometry::ByteRect({10, 50})));
}

void OverviewToolsTest::diagonalStrokeRepaintsItsLineAlone()
{
    bringUp();
    // One tile everywhere, so that the stroke changes every byte it passes.
    for (int row = 1; row <= 15; ++row)
        for (int column = 0; column < 128; ++column)
            m_state->LevelLayout[at(row, column)] = 0;
    // The bytes were written directly, so the overview is brought up to date before the stroke
    // starts.
    overview().refresh();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QCoreApplication::processEvents();
    choose(1);
    overview().setTool(OverviewToolKind::Brush);
    // The press comes before the watcher on purpose. It paints the first byte and gets the picture
    // of tile 1 decoded, so that what is watched later comes from the move alone.
    mouse(QEvent::MouseButtonPress, 2, 10);
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QCoreApplication::processEvents();
    PaintWatcher watcher;
    overview().installEventFilter(&watcher);
    // One jump of the pointer, down and far to the right.
    mouse(QEvent::MouseMove, 12, 100);
    mouse(QEvent::MouseButtonRelease, 12, 100);
    QTRY_VERIFY(!watcher.painted.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(m_state->LevelLayout[at(12, 100)], quint8(1));
    // The far end of the stroke must be repainted; without this the checks below would also pass
    // if nothing near it had been painted.
    QVERIFY(watcher.painted.contains(OverviewGeometry::ByteRect({12, 100})));
    // The corners of the rectangle around the line are not on it.
    QVERIFY(!watcher.painted.intersects(OverviewGeometry::ByteRect({12, 11})));
    // The line sinks one row about every nine columns. It crosses row 3 near column 19 and row 12
    // from about column 96, far from both corners, and only a repaint of the bounding rectangle
    // would reach them.
    QVERIFY(!watcher.painted.intersects(OverviewGeometry::ByteRect({3, 100})));
}

// A stroke has to remember where the pointer was, not where it last changed a byte. Along row 5
// the two differ, because nothing changes there.
void OverviewToolsTest::strokeFollowsThePointerOverBytesItLeavesAlone()
{
    bringUp();
    for (int row = 1; row <= 15; ++row)
        for (int column = 0; column < 128; ++column)
            m_state->LevelLayout[at(row, column)] = 0;
    // Row 5 already holds the tile the brush paints.
    for (int column = 0; column < 128; ++column)
        m_state->LevelLayout[at(5, column)] = 1;
    overview().refresh();
    choose(1);
    overview().setTool(OverviewToolKind::Brush);
    // The first two events run over bytes that already hold tile 1, and the third goes straight
    // down from (5, 20).
    mouse(QEvent::MouseButtonPress, 5, 10);
    mouse(QEvent::MouseMove, 5, 20);
    mouse(QEvent::MouseMove, 10, 20);
    mouse(QEvent::MouseButtonRelease, 10, 20);
    // From (5, 20) straight down: the way from (5, 10) is not taken.
    for (int row = 6; row <= 10; ++row)
        QCOMPARE(m_state->LevelLayout[at(row, 20)], quint8(1));
    // This and (8, 16) lie on the straight line from (5, 10) to (10, 20), two columns for each
    // row. They would be painted if the stroke still started from its press.
    QCOMPARE(m_state->LevelLayout[at(7, 14)], quint8(0));
    QCOMPARE(m_state->LevelLayout[at(8, 16)], quint8(0));
}

void OverviewToolsTest::rectangleShowsWhileDragging()
{
    bringUp();
    overview().setTool(OverviewToolKind::Rectangle);
    mouse(QEvent::MouseButtonPress, 8, 40);
    mouse(QEvent::MouseMove, 10, 44);
    // A white outline round rows 8 to 10, columns 40 to 44.
    QImage picture = overview().grab().toImage();
    // The top left pixel of byte (8, 40): column 40 times 8, and row 8 as the eighth from the top,
    // so 7 times 8.
    QCOMPARE(picture.pixelColor(40 * 8, 7 * 8), QColor(Qt::white));
    // The bottom right pixel of byte (10, 44), at (359, 79), so the outline is drawn inside the
    // bytes it encloses.
    QCOMPARE(picture.pixelColor(45 * 8 - 1, 10 * 8 - 1), QColor(Qt::white));
    // One byte further right, where the outline must not reach.
    QVERIFY(picture.pixelColor(46 * 8 - 1, 10 * 8 - 1) != QColor(Qt::white));
    // Drawn back smaller, the old outline's place is painted again.
    QCoreApplication::processEvents();
    PaintWatcher watcher;
    overview().installEventFilter(&watcher);
    // The rectangle shrinks to rows 8 and 9, columns 40 and 41, so byte (10, 44) is no longer part
    // of it and has to be cleared of the old line.
    mouse(QEvent::MouseMove, 9, 41);
    QTRY_VERIFY(!watcher.painted.isEmpty());
    QVERIFY(watcher.painted.contains(OverviewGeometry::ByteRect({10, 44})));
    mouse(QEvent::MouseButtonRelease, 10, 44);
    picture = overview().grab().toImage();
    // After the release the area is filled and the outline is gone, including at the corner that
    // was white above.
    QVERIFY(picture.pixelColor(45 * 8 - 1, 10 * 8 - 1) != QColor(Qt::white));
}

// One row for each entry of the tool table, so a tool added to the table is tested without a
// change here.
void OverviewToolsTest::rightClickTakesTheTile_data()
{
    QTest::addColumn<int>("tool");
    for (const OverviewToolInfo &info : OverviewTools)
        QTest::newRow(info.name) << int(info.kind);
}

void OverviewToolsTest::rightClickTakesTheTile()
{
    QFETCH(int, tool);
    // Near the end of the tile range on purpose: the palette cannot scroll far enough to put it at
    // the top.
    m_state->LevelLayout[at(3, 40)] = 0xFD;
    // Opens the chooser, whose frame is checked below.
    m_mdi->tilesAction()->trigger();
    bringUp();
    overview().setTool(OverviewToolKind(tool));
    const auto before = m_state->LevelLayout;
    const int steps = m_session->undoStack().count();
    mouse(QEvent::MouseButtonPress, 3, 40, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, 3, 40, Qt::RightButton);
    QCOMPARE(m_state->CurrentTile, quint8(0xFD));
    // As a click on tile FD in the chooser: the bar as near as it goes, its
    // entry, the sample, the status line and the chooser's frame.
    frmList &palette = *m_mdi->paletteWindow();
    // The bar ends at 251, so tile FD, 253, is not the topmost entry but stands at 253 - 251 = 2,
    // counted from 0.
    QCOMPARE(palette.vScroll()->value(), 251);
    QCOMPARE(m_session->palette().currentEntry(), 0xFD - 251);
    QCOMPARE(palette.imgSample()->picture().tile, quint8(0xFD));
    QCOMPARE(m_mdi->currentTileStatus()->text(), QStringLiteral("Current tile: FD"));
    QCOMPARE(m_mdi->tilesWindow()->framedTile(), std::optional<quint8>(0xFD));
    // Taking a tile is not an edit, not even with the brush or the fill active.
    QCOMPARE(m_state->LevelLayout, before);
    QCOMPARE(m_session->undoStack().count(), steps);
}

// A long walk in which each part starts from the cursor, selection and view that the part before
// it left, so a step inserted early shifts the numbers further down.
void OverviewToolsTest::keyboardPath()
{
    bringUp();
    choose(0x77);
    frmLevel &level = *m_mdi->levelWindow();
    // At (0, 0) the level view shows rows 1 to 3 and columns 0 to 3, which puts (3, 3) in its last
    // corner.
    level.scrollTo(0, 0);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{1, 0}));
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Right);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{3, 3}));
    // The cursor is still in view: the view stays.
    QCOMPARE(level.Horizontal()->value(), 0);

    key(Qt::Key_B);
    QCOMPARE(overview().tool(), OverviewToolKind::Brush);
    QVERIFY(pane().toolButton(OverviewToolKind::Brush)->isChecked());
    key(Qt::Key_Space);
    QCOMPARE(int(m_state->LevelLayout[at(3, 3)]), 0x77);
    QCOMPARE(undoText(), QStringLiteral("Undo Brush (1 tile)"));

    // Shift and the arrows select (3, 3) to (4, 5); Return fills it.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    // The rectangle holds columns as x and rows as y: from column 3 and row 3, three columns wide
    // and two rows high.
    QCOMPARE(overview().selection(), std::optional<QRect>(QRect(3, 3, 3, 2)));
    // Fills the selection although the brush is the active tool, and is named Rectangle on the
    // undo stack.
    key(Qt::Key_Return);
    for (int index : {at(3, 3), at(3, 4), at(3, 5), at(4, 3), at(4, 4), at(4, 5)})
        QCOMPARE(int(m_state->LevelLayout[index]), 0x77);
    // The count is left out, because it depends on how many of the six bytes held 77 before; (3,
    // 3) did, from the brush above.
    QVERIFY(undoText().startsWith(QStringLiteral("Undo Rectangle (")));
    // An arrow alone drops the selection.
    key(Qt::Key_Left);
    QCOMPARE(overview().selection(), std::nullopt);

    // Past the view's right and lower edges the view follows: row 4, column 6
    // shows at (3, 1).
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{4, 6}));
    // The view moves just far enough: columns 3 to 6 have the cursor in the last one, and rows 2
    // to 4 likewise.
    QCOMPARE(level.Horizontal()->value(), 3);
    QCOMPARE(level.Vertical()->value(), 1);
    QCOMPARE(overview().view(), (OverviewGeometry::ViewPosition{3, 1}));

    // Of row 16 the cursor reaches column 0 only.
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Down);
    // Twenty steps are more than there are rows. At column 6 the cursor stops at row 15, since row
    // 16 has no column 6.
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{15, 6}));
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Left);
    key(Qt::Key_Down);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{16, 0}));
    key(Qt::Key_Space);
    QCOMPARE(int(m_state->LevelLayout[4096]), 0x77);
    // Rows 14 to 16 are the last three, so this is the lowest place of the view.
    QCOMPARE(level.Vertical()->value(), 13);

    for (const OverviewToolInfo &info : OverviewTools) {
        key(info.key);
        QCOMPARE(overview().tool(), info.kind);
    }
}

void OverviewToolsTest::navigateKeysEditNothing()
{
    bringUp();
    // The cursor starts on index 256, (1, 0). A tile that differs from it makes sure that an edit
    // there would show.
    choose(quint8(m_state->LevelLayout[256] + 1));
    const auto before = m_state->LevelLayout;
    QCOMPARE(overview().tool(), OverviewToolKind::Navigate);
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    // Makes a selection, so that the second Return is tried with something it could fill.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Return);
    QCOMPARE(m_state->LevelLayout, before);
    QCOMPARE(m_session->undoStack().count(), 0);
}

// Each row types a short script on the overview. The capitals choose the tool, and the blank or
// the line end places.
void OverviewToolsTest::toolsAtTheCursor_data()
{
    QTest::addColumn<QString>("keys"); // typed on the overview: > and v Shift+Right and Shift+Down
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<QString>("undo");

    // The cursor starts on (3, 22), inside the block of 0x41 rows 2 to 4,
    // columns 20 to 24, which a ring of 0x42 holds.
    QTest::newRow("fill from the cursor") << "F " << block() << "Undo Fill (15 tiles)";
    QTest::newRow("fill, Return") << "F\n" << block() << "Undo Fill (15 tiles)";
    // From (3, 22) two steps right and one down select rows 3 and 4, columns 22 to 24, which is
    // six bytes inside the block.
    QTest::newRow("rectangle selected with Shift") << "R>>v "
                                                   << QList<int>{at(3, 22), at(3, 23), at(3, 24), at(4, 22),
                                                                 at(4, 23), at(4, 24)}
                                                   << "Undo Rectangle (6 tiles)";
    QTest::newRow("brush at the cursor") << "B " << QList<int>{at(3, 22)} << "Undo Brush (1 tile)";
}

void OverviewToolsTest::toolsAtTheCursor()
{
    QFETCH(QString, keys);
    QFETCH(QList<int>, changed);
    QFETCH(QString, undo);
    // The same ring and block as for the mouse tools, so the fill from the keyboard can be
    // compared with the one by click.
    for (int row = 1; row <= 5; ++row) {
        for (int column = 19; column <= 25; ++column)
            m_state->LevelLayout[at(row, column)] = 0x42;
    }
    for (int index : block())
        m_state->LevelLayout[index] = 0x41;
    const auto before = m_state->LevelLayout;
    bringUp();
    choose(0x33);
    // Before the script, because the keys act at the cursor and the fill has to start within the
    // block.
    cursorTo(3, 22);
    // Letters fall through to the last branch, where the character serves as the key code: Qt's
    // codes for A to Z equal the capitals' ASCII values. The marks > and v are no capitals and so
    // collide with no tool.
    for (const QChar c : keys) {
        if (c == u'>')
            key(Qt::Key_Right, Qt::ShiftModifier);
        else if (c == u'v')
            key(Qt::Key_Down, Qt::ShiftModifier);
        else if (c == u' ')
            key(Qt::Key_Space);
        else if (c == u'\n')
            key(Qt::Key_Return);
        else
            key(c.toLatin1());
    }
    // Covers the whole layout, so a fill that leaked through the ring would be found at the first
    // byte outside.
    for (int index = 0; index < EditorState::LayoutSize; ++index) {
        const int expected = changed.contains(index) ? 0x33 : before[index];
        QVERIFY2(m_state->LevelLayout[index] == expected, qPrintable(QString::number(index)));
    }
    QCOMPARE(undoText(), undo);
    QCOMPARE(m_mdi->unsavedStatus()->text(), unsavedNote(changed.size()));
}

// The pointer and the keyboard cursor share one status line, and whichever acted last is named
// there.
void OverviewToolsTest::statusLineFollowsTheCursor()
{
    // Known tiles at the places visited below, so that the texts do not depend on the savestate.
    m_state->LevelLayout[at(3, 12)] = 0x2A;
    m_state->LevelLayout[at(3, 13)] = 0x2C;
    m_state->LevelLayout[at(1, 1)] = 0x05;
    m_state->LevelLayout[4096] = 0x2B;
    bringUp();
    QLabel &status = *m_mdi->hoverStatus();
    // The pointer over (3, 12) names it.
    QTest::mouseMove(&overview(), pixel(3, 12));
    // Waited for, because QTest::mouseMove() moves the real pointer and the event comes back
    // through the window system. The index is 3 * 256 + 12 = 780.
    QTRY_COMPARE(status.text(), QStringLiteral("Tile 2A (a2A.gif), row 3, column 12, layout index 780"));
    // A cursor key: the cursor's byte, though the pointer stays.
    key(Qt::Key_Right);
    // The cursor has gone from (1, 0) to (1, 1), index 257. Tile numbers below 10 are written with
    // a single digit, in the file name too.
    QCOMPARE(status.text(), QStringLiteral("Tile 5 (a5.gif), row 1, column 1, layout index 257"));
    key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(status.text(), QStringLiteral("Tile 2B (a2B.gif), row 16, column 0, layout index 4096"));
    // An edit at the cursor: the status line names the new tile.
    choose(0x3C);
    // The tool and place keys act at (16, 0), where Ctrl+End left the cursor, though the pointer
    // still rests on (3, 12).
    key(Qt::Key_B);
    key(Qt::Key_Space);
    QCOMPARE(status.text(), QStringLiteral("Tile 3C (a3C.gif), row 16, column 0, layout index 4096"));
    // The pointer moves again: it has the status line back.
    QTest::mouseMove(&overview(), pixel(3, 13));
    QTRY_COMPARE(status.text(), QStringLiteral("Tile 2C (a2C.gif), row 3, column 13, layout index 781"));
}

// Start, key, and the cursor, selection and view expected after it. A view at h and v shows
// columns h to h + 3 and rows v + 1 to v + 3, and it moves no further than the cursor needs.
void OverviewToolsTest::cursorKeys_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QRect>("selection"); // none when empty
    QTest::addColumn<int>("h"); // the level view's position after the key
    QTest::addColumn<int>("v");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int both = Qt::ControlModifier | Qt::ShiftModifier;
    // The view starts at (0, 0) with the cursor at (1, 0), or at (50, 5)
    // showing rows 6 to 8, columns 50 to 53, with the cursor at (7, 51).
    QTest::newRow("End") << 1 << 0 << int(Qt::Key_End) << none << 1 << 127 << QRect() << 124 << 0;
    // Column 0 lies left of the view, which therefore goes to 0; row 7 is in sight, so the
    // vertical place stays at 5.
    QTest::newRow("Home") << 7 << 51 << int(Qt::Key_Home) << none << 7 << 0 << QRect() << 0 << 5;
    // Column 0 is both the first and the last column of row 16, so the cursor stays where it is.
    QTest::newRow("End of row 16") << 16 << 0 << int(Qt::Key_End) << none << 16 << 0 << QRect() << 0 << 13;
    QTest::newRow("Ctrl+End") << 1 << 0 << int(Qt::Key_End) << ctrl << 16 << 0 << QRect() << 0 << 13;
    QTest::newRow("Ctrl+Home") << 7 << 51 << int(Qt::Key_Home) << ctrl << 1 << 0 << QRect() << 0 << 0;
    // From column 51 to 127, both included, makes 77 columns.
    QTest::newRow("Shift+End") << 7 << 51 << int(Qt::Key_End) << shift << 7 << 127 << QRect(51, 7, 77, 1) << 124 << 5;
    // The selection runs backwards from (7, 51) to (1, 0): 52 columns and 7 rows, given by its top
    // left corner.
    QTest::newRow("Ctrl+Shift+Home") << 7 << 51 << int(Qt::Key_Home) << both << 1 << 0 << QRect(0, 1, 52, 7) << 0 << 0;
    // Ctrl with an arrow goes eight bytes, here from 51 to 59. The view ends at the cursor: 59 - 3
    // = 56.
    QTest::newRow("Ctrl+Right") << 7 << 51 << int(Qt::Key_Right) << ctrl << 7 << 59 << QRect() << 56 << 5;
    QTest::newRow("Ctrl+Left") << 7 << 51 << int(Qt::Key_Left) << ctrl << 7 << 43 << QRect() << 43 << 5;
    // Eight rows down from 7 is 15, the last row that has a column 51; the view then shows rows 13
    // to 15.
    QTest::newRow("Ctrl+Down") << 7 << 51 << int(Qt::Key_Down) << ctrl << 15 << 51 << QRect() << 50 << 12;
    QTest::newRow("Ctrl+Up stops at row 1") << 7 << 51 << int(Qt::Key_Up) << ctrl << 1 << 51 << QRect() << 50 << 0;
    // 125 + 8 would be 133, so the step is cut at the last column shown.
    QTest::newRow("Ctrl+Right stops at column 127") << 7 << 125 << int(Qt::Key_Right) << ctrl << 7 << 127 << QRect()
                                                    << 124 << 5;
    // 10 + 8 would be 18. It is cut to 16, which can be reached because the cursor is in column 0.
    QTest::newRow("Ctrl+Down to row 16 at column 0") << 10 << 0 << int(Qt::Key_Down) << ctrl << 16 << 0 << QRect()
                                                     << 0 << 13;
    QTest::newRow("Ctrl+Shift+Right") << 7 << 51 << int(Qt::Key_Right) << both << 7 << 59 << QRect(51, 7, 9, 1) << 56
                                      << 5;
    // All 16 rows are in sight at 8 pixels a tile.
    QTest::newRow("Page Down") << 7 << 51 << int(Qt::Key_PageDown) << none << 15 << 51 << QRect() << 50 << 12;
    // A page is 16 rows here, so 7 - 16 is cut to row 1.
    QTest::newRow("Page Up") << 7 << 51 << int(Qt::Key_PageUp) << none << 1 << 51 << QRect() << 50 << 0;
    // Rows 7 to 15, both included, make nine.
    QTest::newRow("Shift+Page Down") << 7 << 51 << int(Qt::Key_PageDown) << shift << 15 << 51 << QRect(51, 7, 1, 9)
                                     << 50 << 12;
}

void OverviewToolsTest::cursorKeys()
{
    QFETCH(int, startRow);
    QFETCH(int, startColumn);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QRect, selection);
    QFETCH(int, h);
    QFETCH(int, v);
    bringUp();
    frmLevel &level = *m_mdi->levelWindow();
    // Brought to the start by the cursor's own first steps, then the view
    // moved by its scroll bars.
    cursorTo(startRow, startColumn);
    // Every row that starts on row 7 expects the view at (50, 5). The others keep the view where
    // the cursor's own steps brought it.
    if (startRow == 7)
        level.scrollTo(50, 5);
    // Scrolling the level view must not drag the keyboard cursor along.
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{startRow, startColumn}));
    // The fetched value is also called key and hides the member function, hence this->.
    this->key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{row, column}));
    // An empty rectangle in the table stands for no selection, which the overview reports as
    // nullopt.
    QCOMPARE(overview().selection(), selection.isNull() ? std::nullopt : std::optional(selection));
    QCOMPARE(level.Horizontal()->value(), h);
    QCOMPARE(level.Vertical()->value(), v);
    // The overview's own idea of the view has to agree with the scroll bars.
    QCOMPARE(overview().view(), (OverviewGeometry::ViewPosition{h, v}));
}

// A page is as many rows as the scroll area shows, not a fixed number, so the window is made small
// first.
void OverviewToolsTest::pagesAreTheRowsInSight()
{
    bringUp();
    // The window cut down to show five rows of the overview.
    QScrollArea &area = *pane().scrollArea();
    QMdiSubWindow &frame = *m_mdi->overviewFrame();
    // Takes off the surplus height alone: with a viewport 128 pixels high, 128 - 40 = 88. Title
    // bar and borders keep their size that way.
    frame.resize(frame.width(), frame.height() - (area.viewport()->height() - 5 * 8));
    // The viewport gets its new size once the layout has followed the window.
    QTRY_COMPARE(area.viewport()->height(), 5 * 8);
    // Five rows a page: from row 1 to 6, then 11, then 16, which is open because the cursor stays
    // in column 0.
    key(Qt::Key_PageDown);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{6, 0}));
    key(Qt::Key_PageDown);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{11, 0}));
    // The area scrolled to keep the cursor in sight.
    QVERIFY(area.verticalScrollBar()->value() > 0);
    key(Qt::Key_PageDown);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{16, 0}));
    key(Qt::Key_PageUp, Qt::ShiftModifier);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{11, 0}));
    // From row 16 back to row 11, both included, makes six rows.
    QCOMPARE(overview().selection(), std::optional(QRect(0, 11, 1, 6)));
}

void OverviewToolsTest::selectAllAndDelete()
{
    m_state->LevelLayout[4096] = 0x2B;
    bringUp();
    const auto before = m_state->LevelLayout;
    key(Qt::Key_A, Qt::ControlModifier);
    // Sixteen rows by 128 columns, although just one byte of the last row exists. The selection is
    // a plain rectangle, and the copy below shows how the gap is filled.
    QCOMPARE(overview().selection(), std::optional(QRect(0, 1, 128, 16)));
    // Its white ring runs along the overview's edges, inside them.
    const QImage picture = overview().grab().toImage();
    // Pixels on the left, right and bottom edge of a picture of 1024 by 128.
    QCOMPARE(picture.pixelColor(0, 60), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(1023, 60), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(500, 127), QColor(Qt::white));
    // Copied whole: row 16 past column 0 lies outside the layout.
    key(Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    // The text ends in a line break, and SkipEmptyParts keeps that from counting as a seventeenth
    // line.
    QCOMPARE(lines.size(), 16);
    QCOMPARE(lines.last(), QStringLiteral("2B") + QStringLiteral(" --").repeated(127));
    // An editing tool, so that Delete is not turned away merely because Navigate is active.
    key(Qt::Key_B);
    key(Qt::Key_Delete);
    QCOMPARE(m_mdi->statusBar()->currentMessage(),
             QStringLiteral("Nothing deleted: every place in the level holds a tile; place another tile over it instead."));
    QCOMPARE(m_state->LevelLayout, before);
    QCOMPARE(m_session->undoStack().count(), 0);
}

// The keyboard's way to take a tile. It must have the same effects as the right click in
// rightClickTakesTheTile(), whose numbers return here.
void OverviewToolsTest::pickAtTheCursor()
{
    m_state->LevelLayout[at(2, 3)] = 0xFD;
    bringUp();
    choose(0x10);
    // Comes after choose(), so the current tile is 10 until P replaces it.
    cursorTo(2, 3);
    key(Qt::Key_P);
    // As a right click there: the palette, its sample, the status line and
    // the chooser's frame follow.
    QCOMPARE(m_state->CurrentTile, quint8(0xFD));
    frmList &palette = *m_mdi->paletteWindow();
    QCOMPARE(palette.vScroll()->value(), 251);
    QCOMPARE(palette.imgSample()->picture().tile, quint8(0xFD));
    QCOMPARE(m_mdi->currentTileStatus()->text(), QStringLiteral("Current tile: FD"));
    QCOMPARE(m_session->undoStack().count(), 0);
}

void OverviewToolsTest::levelCellsFollow()
{
    bringUp();
    frmLevel &level = *m_mdi->levelWindow();
    // Shows rows 3 to 5 and columns 10 to 13. The cells run along the rows, four to a row, so cell
    // 5 is the second of the second row.
    level.scrollTo(10, 2);
    // Cell 5 at (10, 2) shows row 4, column 11; cell 0 row 3, column 10.
    const quint8 tile = quint8(m_state->LevelLayout[at(4, 11)] + 1);
    choose(tile);
    // Choosing a tile may read its picture for the palette, so the count starts after that.
    m_loader.reset();
    overview().setTool(OverviewToolKind::Brush);
    mouse(QEvent::MouseButtonPress, 4, 11);
    mouse(QEvent::MouseMove, 4, 20);
    mouse(QEvent::MouseButtonRelease, 4, 20);
    // Of the ten bytes, cells 5, 6 and 7 show three: only the one picture
    // they share is read, once for each move onto them.
    const QString name = m_a + '/' + Expected::pictureName("a", tile);
    // The press changes cell 5 and reads the picture once. The move changes cells 6 and 7 together
    // and reads it once more; columns 14 to 20 are out of the view and need no read.
    QCOMPARE(m_loader.names, (QStringList{name, name}));
    for (int cell : {5, 6, 7}) {
        QCOMPARE(level.mapTile(cell)->picture().tile, tile);
        QCOMPARE(level.mapTile(cell)->picture().fileName, name);
    }
    m_mdi->undoAction()->trigger();
    // The undo has to reach the level view's cells too, not just the bytes.
    QCOMPARE(level.mapTile(5)->picture().tile, m_state->LevelLayout[at(4, 11)]);
    // Proves that the comparison above was made with the old tile and not with the one just
    // painted.
    QVERIFY(m_state->LevelLayout[at(4, 11)] != tile);
}

void OverviewToolsTest::copyAndPaste()
{
    bringUp();
    // Two rows of three tiles that can be told apart, A0 to A2 over B0 to B2, to show the order in
    // which they are copied.
    for (int column = 60; column < 63; ++column) {
        m_state->LevelLayout[at(6, column)] = quint8(0xA0 + column - 60);
        m_state->LevelLayout[at(7, column)] = quint8(0xB0 + column - 60);
    }
    overview().setTool(OverviewToolKind::Select);
    mouse(QEvent::MouseButtonPress, 6, 60);
    mouse(QEvent::MouseMove, 7, 61);
    // Let go a byte further on than the last move: the selection reaches it.
    mouse(QEvent::MouseButtonRelease, 7, 62);
    QCOMPARE(overview().selection(), std::optional<QRect>(QRect(60, 6, 3, 2)));
    key(Qt::Key_C, Qt::ControlModifier);
    // Two digits a tile with a blank between, and a line break after the last row too.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A0 A1 A2\nB0 B1 B2\n"));

    // Pasted held by its middle, at the right edge: columns 126 and 127 take
    // the first two columns of the stamp, nothing is written past them.
    const quint8 before128 = m_state->LevelLayout[at(3, 128)];
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(overview().pasting());
    // A stamp three tiles wide is held by its second column, so at column 127 it covers 126 to
    // 128. Column 128 exists in the layout but is not shown, and a write there would go unseen:
    // that is why the byte was saved above.
    mouse(QEvent::MouseMove, 3, 127);
    mouse(QEvent::MouseButtonPress, 3, 127);
    mouse(QEvent::MouseButtonRelease, 3, 127);
    QCOMPARE(int(m_state->LevelLayout[at(3, 126)]), 0xA0);
    QCOMPARE(int(m_state->LevelLayout[at(3, 127)]), 0xA1);
    QCOMPARE(int(m_state->LevelLayout[at(4, 126)]), 0xB0);
    QCOMPARE(int(m_state->LevelLayout[at(4, 127)]), 0xB1);
    QCOMPARE(int(m_state->LevelLayout[at(3, 128)]), int(before128));
    // Four of the six tiles landed, and the count tells those four.
    QCOMPARE(undoText(), QStringLiteral("Undo Paste (4 tiles)"));
    // The stamp stays for another click until Escape drops it.
    QVERIFY(overview().pasting());
    key(Qt::Key_Escape);
    QVERIFY(!overview().pasting());
    const int steps = m_session->undoStack().count();
    mouse(QEvent::MouseButtonPress, 10, 10);
    // With the stamp dropped, a click is the Select tool's again and adds no step.
    mouse(QEvent::MouseButtonRelease, 10, 10);
    QCOMPARE(m_session->undoStack().count(), steps);
}

void OverviewToolsTest::stampShowsOverTheBytes()
{
    bringUp();
    m_state->LevelLayout[at(10, 60)] = 0x20;
    m_state->LevelLayout[at(10, 61)] = 0x21;
    overview().refresh();
    // The two dashes leave a hole in the stamp: the byte under it is neither covered nor replaced.
    QGuiApplication::clipboard()->setText("-- 05\n");
    key(Qt::Key_V, Qt::ControlModifier);
    mouse(QEvent::MouseMove, 10, 60);
    // Until tile 5 is decoded, something else may stand in its place.
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    const QImage picture = overview().grab().toImage();
    // The hole shows the byte's own tile; tile 5 shows over (10, 61).
    QCOMPARE(picture.pixelColor(pixel(10, 60)), Fixtures::tileColour(0x20));
    // Just a difference is asked for, since the stamp is blended with the tile below it.
    // stampMovesCleanlyOverTheTiles() checks the mixture.
    QVERIFY(picture.pixelColor(pixel(10, 61)) != Fixtures::tileColour(0x21));
    // Outlined in plain white.
    QCOMPARE(picture.pixelColor(OverviewGeometry::ByteRect({10, 60}).topLeft()), QColor(Qt::white));
    QCOMPARE(int(m_state->LevelLayout[at(10, 61)]), 0x21);
}

void OverviewToolsTest::refusedPasteTellsWhy()
{
    bringUp();
    const auto before = m_state->LevelLayout;
    // The first word passes as a number, because a is a hexadecimal digit. The message therefore
    // names the second word.
    QGuiApplication::clipboard()->setText("a tile map");
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!overview().pasting());
    QCOMPARE(m_mdi->statusBar()->currentMessage(),
             QStringLiteral("Nothing pasted: \"tile\" in line 1 of the clipboard is not a tile number from 00 to FF."));
    // A click after the refusal places nothing, so no half-read stamp is left behind.
    mouse(QEvent::MouseButtonPress, 5, 5);
    mouse(QEvent::MouseButtonRelease, 5, 5);
    QCOMPARE(m_state->LevelLayout, before);
}

void OverviewToolsTest::anAcceptedPasteClearsTheRefusal()
{
    bringUp();
    // 100 MB of text, one line of "00 ": refused at once, saying how much.
    QGuiApplication::clipboard()->setText(QString(QStringLiteral("00 ")).repeated(35000000));
    key(Qt::Key_V, Qt::ControlModifier);
    // 35,000,000 times three characters is 105,000,000, the number in the message, far over the
    // limit of 65536.
    QVERIFY(!overview().pasting());
    QCOMPARE(m_mdi->statusBar()->currentMessage(),
             QStringLiteral("Nothing pasted: the clipboard holds 105000000 characters of text, more than the 65536 a "
                            "stamp is read from."));
    QGuiApplication::clipboard()->setText("01 02\n");
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(overview().pasting());
    // A paste that is accepted takes away the message of the one refused before it.
    QCOMPARE(m_mdi->statusBar()->currentMessage(), QString());

    // Another message on the status line is not the paste's to clear.
    QGuiApplication::clipboard()->setText("01 02\n03");
    // Drops the stamp accepted above, so the next Ctrl+V starts without one.
    key(Qt::Key_Escape);
    key(Qt::Key_V, Qt::ControlModifier);
    // Replaces what the status line shows. From here on the text no longer comes from a paste, and
    // the accepted paste below must leave it alone.
    m_mdi->statusBar()->showMessage(QStringLiteral("something else"));
    QGuiApplication::clipboard()->setText("01 02\n");
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_mdi->statusBar()->currentMessage(), QStringLiteral("something else"));
}

void OverviewToolsTest::zoomKeepsTheByteUnderThePointer()
{
    bringUp();
    // 128 columns and 16 rows at 8 pixels a tile, the zoom the overview opens with.
    QCOMPARE(overview().size(), QSize(1024, 128));
    // Ctrl and the wheel over byte (9, 100): 16, then 32 pixels a tile.
    // The window grows and moves with the zoom: the byte stays at the same
    // place on the screen.
    for (int side : {16, 32}) {
        // The place on the screen is noted before the zoom. Afterwards it is mapped back into the
        // resized overview, where it must hit the same byte.
        const QPoint global = overview().mapToGlobal(pixel(9, 100));
        // An angle of 120 is one notch of the wheel, away from the user.
        QWheelEvent wheel(pixel(9, 100), overview().mapToGlobal(QPointF(pixel(9, 100))), {}, QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&overview(), &wheel);
        QCOMPARE(overview().tileSide(), side);
        QCOMPARE(overview().size(), QSize(128 * side, 16 * side));
        const QPoint now = overview().mapFromGlobal(global);
        // The window must also stay within the main window's area while it grows.
        QVERIFY(m_mdi->mdiArea()->viewport()->rect().contains(m_mdi->overviewFrame()->geometry()));
        QCOMPARE(OverviewGeometry::ByteAt(now, side), std::optional(OverviewGeometry::Byte{9, 100}));
    }
    // Without Ctrl the wheel is left for the area to scroll by (Qt passes a
    // sent wheel event on to no parent, so the test sees it left).
    QWheelEvent plain(pixel(9, 100), overview().mapToGlobal(QPointF(pixel(9, 100))), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&overview(), &plain);
    // Ignored both as a zoom and as an event: the size stays, and the event is left unaccepted for
    // the scroll area.
    QCOMPARE(overview().tileSide(), 32);
    QVERIFY(!plain.isAccepted());
    // No larger than 32; the keys go back down.
    QWheelEvent more(pixel(9, 100), overview().mapToGlobal(QPointF(pixel(9, 100))), {}, QPoint(0, 120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&overview(), &more);
    QCOMPARE(overview().tileSide(), 32);
    // The steps are 4, 8, 16 and 32 pixels: down to 16 here, then Ctrl+0 goes straight to 8.
    key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(overview().tileSide(), 16);
    key(Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(overview().tileSide(), 8);
    key(Qt::Key_Minus, Qt::ControlModifier);
    key(Qt::Key_Minus, Qt::ControlModifier);
    // The first of the two keys led to 4, and the second had no effect.
    QCOMPARE(overview().tileSide(), 4);
    key(Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(overview().tileSide(), 8);
    // At 4 pixels a click still finds its byte: the view goes to show (9, 100).
    key(Qt::Key_Minus, Qt::ControlModifier);
    mouse(QEvent::MouseButtonPress, 9, 100);
    mouse(QEvent::MouseButtonRelease, 9, 100);
    // The clicked byte becomes the second column and the second row of the view: columns 99 to 102
    // and rows 8 to 10.
    QCOMPARE(m_mdi->levelWindow()->Horizontal()->value(), 99);
    QCOMPARE(m_mdi->levelWindow()->Vertical()->value(), 7);
}

void OverviewToolsTest::picturesShowAtEveryZoom()
{
    bringUp();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    // Read from the level and not written, as any tile will do as long as its colour is known.
    const QColor expected = Fixtures::tileColour(m_state->LevelLayout[at(9, 100)]);
    // Does not wait for the decoding: after a zoom the pictures have to be there at once, at the
    // new size.
    const auto shown = [&](int side) {
        QCOMPARE(overview().tileSide(), side);
        const QImage painted = overview().grab().toImage();
        QCOMPARE(QColor(painted.pixel(OverviewGeometry::ByteRect({9, 100}, side).center())), expected);
    };
    shown(8);
    key(Qt::Key_Plus, Qt::ControlModifier);
    shown(16);
    key(Qt::Key_Plus, Qt::ControlModifier);
    shown(32);
    // From 32 there is no single key to 4, so the zoom goes back to 8 first.
    key(Qt::Key_0, Qt::ControlModifier);
    key(Qt::Key_Minus, Qt::ControlModifier);
    shown(4);
}

void OverviewToolsTest::windowFitsTheZoom_data()
{
    QTest::addColumn<int>("steps"); // of Ctrl++ (Ctrl+- when negative) from 8 pixels
    QTest::addColumn<int>("side"); // pixels to a tile after them
    QTest::addColumn<bool>("wholeWidth"); // every column in sight, no scroll bar along the bottom
    QTest::addColumn<bool>("wholeHeight");

    QTest::addColumn<bool>("atFoot"); // the window dragged mostly past the area's foot

    // 512 by 64 pixels fit in both directions.
    QTest::newRow("4 pixels") << -1 << 4 << true << true << false;
    // 2048 pixels are wider than the main window of 1280, while a height of 256 fits.
    QTest::newRow("16 pixels") << 1 << 16 << false << true << false;
    // 4096 by 512 pixels find room in neither direction.
    QTest::newRow("32 pixels") << 2 << 32 << false << false << false;
    // Kept in place, the byte would leave the window mostly past the area's
    // foot: the window comes back inside, as low as it goes.
    QTest::newRow("4 pixels at the foot") << -1 << 4 << true << true << true;
}

void OverviewToolsTest::windowFitsTheZoom()
{
    QFETCH(int, steps);
    QFETCH(int, side);
    QFETCH(bool, wholeWidth);
    QFETCH(bool, wholeHeight);
    QFETCH(bool, atFoot);
    bringUp();
    // The pointer away from the overview: the cursor's byte, (4, 60), stays
    // in place on the screen.
    QCursor::setPos(0, 0);
    // The row at the foot leaves the cursor on its first byte. The others take a byte away from
    // the edges, which can stay in place while the window changes round it.
    const OverviewGeometry::Byte cursor = atFoot ? OverviewGeometry::Byte{1, 0} : OverviewGeometry::Byte{4, 60};
    QMdiSubWindow &frame = *m_mdi->overviewFrame();
    const QRect work = m_mdi->mdiArea()->viewport()->rect();
    if (atFoot) {
        // About 60 pixels of the window remain above the foot of the area.
        frame.move(frame.x(), work.bottom() - 60);
    } else {
        cursorTo(4, 60);
    }
    QCOMPARE(overview().cursor(), cursor);
    // Where the cursor's byte is on the screen before the zoom, for the comparison afterwards.
    const QPoint global = overview().mapToGlobal(pixel(cursor.row, cursor.column));
    for (int i = 0; i < std::abs(steps); ++i)
        key(steps > 0 ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(overview().tileSide(), side);
    QScrollArea &area = *pane().scrollArea();
    // Holds for all rows: being inside the area comes before keeping the byte in place.
    QVERIFY(work.contains(frame.geometry()));
    if (atFoot)
        QCOMPARE(frame.geometry().bottom(), work.bottom());
    else
        QCOMPARE(OverviewGeometry::ByteAt(overview().mapFromGlobal(global), side), std::optional(cursor));
    // What shows: all of the overview along a side, and nothing beside it,
    // or as much as the main window's area has room for.
    const QSize content(128 * side, 16 * side);
    // Compared as two truths: the viewport is exactly as wide as the overview when that is
    // expected, and is not otherwise.
    QCOMPARE(area.viewport()->width() == content.width(), wholeWidth);
    QCOMPARE(area.viewport()->height() == content.height(), wholeHeight);
    QCOMPARE(area.horizontalScrollBar()->isVisible(), !wholeWidth);
    // If the overview does not fit, the window uses the full width there is.
    if (!wholeWidth)
        QCOMPARE(m_mdi->overviewFrame()->width(), m_mdi->mdiArea()->viewport()->width());
    // A viewport larger than the overview would show empty room beside it.
    QVERIFY(area.viewport()->width() <= content.width());
    QVERIFY(area.viewport()->height() <= content.height());
}

// Dragged larger, the window stops where the whole overview shows: beside
// and below it no more than the room a scroll bar takes.
void OverviewToolsTest::windowGrowsNoLargerThanTheOverview()
{
    bringUp();
    // The smallest zoom, where the main window has far more room than the overview needs.
    key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(overview().tileSide(), 4);
    QMdiSubWindow &frame = *m_mdi->overviewFrame();
    const QRect work = m_mdi->mdiArea()->viewport()->rect();
    // Asks for the whole area; the window has to settle for less.
    frame.setGeometry(work);
    QCoreApplication::processEvents();
    // The overview is 512 x 64 pixels at this zoom.
    const QSize shown = pane().scrollArea()->viewport()->size();
    // The 20 pixels are the tolerance for a scroll bar's thickness.
    QVERIFY2(shown.width() >= 512 && shown.width() <= 512 + 20, qPrintable(QString::number(shown.width())));
    QVERIFY2(shown.height() >= 64 && shown.height() <= 64 + 20, qPrintable(QString::number(shown.height())));
}

// The buttons take their names and keys from the same table as the keyboard, so strip and keys
// cannot drift apart unnoticed.
void OverviewToolsTest::toolStrip()
{
    bringUp();
    for (const OverviewToolInfo &info : OverviewTools) {
        QAbstractButton *button = pane().toolButton(info.kind);
        QCOMPARE(button->text(), QString::fromLatin1(info.name));
        QCOMPARE(button->toolTip(), QStringLiteral("%1 (%2)").arg(info.name).arg(QLatin1Char(info.key)));
        // Navigate is the tool at the start, and exactly its button is pressed in.
        QVERIFY(button->isChecked() == (info.kind == OverviewToolKind::Navigate));
    }
    QTest::mouseClick(pane().toolButton(OverviewToolKind::Fill), Qt::LeftButton);
    QCOMPARE(overview().tool(), OverviewToolKind::Fill);
    // The strip lies above the overview.
    QVERIFY(pane().toolButton(OverviewToolKind::Fill)->mapTo(&pane(), QPoint(0, 0)).y()
            < overview().mapTo(&pane(), QPoint(0, 0)).y());
}

void OverviewToolsTest::hiddenOverviewReadsAndChangesNothing()
{
    // Shown with the brush, then hidden: the level window's click places as
    // it always did, one placement with the palette's picture, and the
    // overview reads no picture of the tile placed, which no byte held.
    for (quint8 &byte : m_state->LevelLayout) {
        // Clears tile EE from the whole level, also from columns the overview does not show, so
        // that showing the overview gives no reason to read its picture.
        if (byte == 0xEE)
            byte = 0xED;
    }
    bringUp();
    overview().setTool(OverviewToolKind::Brush);
    // The same action that showed the overview hides it again.
    m_mdi->overviewAction()->trigger();
    QVERIFY(!m_mdi->overviewFrame()->isVisible());
    const quint8 tile = 0xEE;
    QCOMPARE(m_mdi->thumbnails().thumbnail(tile).status, TileThumbnails::Status::NotRead);
    choose(tile);
    // After choose(), whose own reading for the palette is not the subject here.
    m_loader.reset();
    frmLevel &level = *m_mdi->levelWindow();
    QTest::mouseClick(level.mapTile(5), Qt::LeftButton);
    // The cell takes the picture the palette already has, so this click causes no read.
    QCOMPARE(m_loader.count(), 0);
    QCOMPARE(level.mapTile(5)->picture().tile, tile);
    // A placement in the level window has no tool's name in the undo text.
    QCOMPARE(undoText(), QStringLiteral("Undo"));
    QCOMPARE(m_mdi->unsavedStatus()->text(), QStringLiteral("1 placement not saved"));
    // Undo and redo change the byte once more and must not wake the hidden overview either.
    m_mdi->undoAction()->trigger();
    m_mdi->redoAction()->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(m_mdi->thumbnails().thumbnail(tile).status, TileThumbnails::Status::NotRead);
}

// The mouse tools as the screen shows them while they work.

void OverviewToolsTest::strokeShowsWhileHeldAndSkipsWhereThePointerLeft()
{
    bringUp();
    fillRows(1, 15, 0x10);
    choose(0x33);
    overview().setTool(OverviewToolKind::Brush);
    mouse(QEvent::MouseButtonPress, 5, 10);
    // One jump, so column 15 checked below was passed over and had no event of its own.
    mouse(QEvent::MouseMove, 5, 20);
    // On the screen while the button is still held.
    QTRY_COMPARE(onScreen(&overview()).pixelColor(pixel(5, 15)), Fixtures::tileColour(0x33));
    // Out above the overview, along it, and back in further on.
    mouseAt(QEvent::MouseMove, QPoint(30 * 8 + 4, -20));
    mouseAt(QEvent::MouseMove, QPoint(50 * 8 + 4, -20));
    // The stroke takes up again at the first byte inside. Joined to (5, 20), it would have painted
    // columns 21 to 59 too.
    mouse(QEvent::MouseMove, 5, 60);
    mouse(QEvent::MouseMove, 5, 65);
    mouse(QEvent::MouseButtonRelease, 5, 65);
    for (int column = 0; column < 128; ++column) {
        // Columns 10 to 20 are eleven tiles and 60 to 65 are six: the 17 of the undo text. It is
        // one step in spite of the gap.
        const bool painted = (column >= 10 && column <= 20) || (column >= 60 && column <= 65);
        QVERIFY2(m_state->LevelLayout[at(5, column)] == (painted ? 0x33 : 0x10), qPrintable(QString::number(column)));
        // Nothing on the row nearest the pointer while it was outside.
        QCOMPARE(m_state->LevelLayout[at(1, column)], quint8(0x10));
    }
    QCOMPARE(undoText(), QStringLiteral("Undo Brush (17 tiles)"));
    QCOMPARE(m_mdi->unsavedStatus()->text(), QStringLiteral("17 placements not saved"));
}

void OverviewToolsTest::outlineShowsAtThePress_data()
{
    QTest::addColumn<int>("tool");
    QTest::newRow("Rectangle") << int(OverviewToolKind::Rectangle);
    QTest::newRow("Select") << int(OverviewToolKind::Select);
}

void OverviewToolsTest::outlineShowsAtThePress()
{
    QFETCH(int, tool);
    bringUp();
    overview().setTool(OverviewToolKind(tool));
    // Makes sure that the white found after the press was not there before.
    QVERIFY(onScreen(&overview()).pixelColor(320, 56) != White);
    // Byte (8, 40) lies at pixels 320..327 by 56..63: outlined in white before any move.
    mouse(QEvent::MouseButtonPress, 8, 40);
    const QImage shown = onScreen(&overview());
    for (const QPoint &edge : {QPoint(320, 56), QPoint(327, 56), QPoint(320, 63), QPoint(327, 63), QPoint(323, 56)})
        QVERIFY2(shown.pixelColor(edge) == White, qPrintable(named(shown.pixelColor(edge))));
    // A pixel well inside the byte: the outline is one line, and the tile shows through the
    // middle.
    QCOMPARE(shown.pixelColor(324, 60), Fixtures::tileColour(m_state->LevelLayout[at(8, 40)]));
    // The first pixel of the next byte, which the outline must not touch.
    QCOMPARE(shown.pixelColor(328, 56), Fixtures::tileColour(m_state->LevelLayout[at(8, 41)]));
    // For Select the press alone already makes a selection of one byte.
    if (OverviewToolKind(tool) == OverviewToolKind::Select)
        QCOMPARE(overview().selection(), std::optional<QRect>(QRect(40, 8, 1, 1)));
    mouse(QEvent::MouseButtonRelease, 8, 40);
}

void OverviewToolsTest::rectangleCutOffByAToolSwitchIsGone()
{
    bringUp();
    fillRows(1, 15, 0x10);
    choose(0x33);
    const auto before = m_state->LevelLayout;
    const int steps = m_session->undoStack().count();
    overview().setTool(OverviewToolKind::Rectangle);
    mouse(QEvent::MouseButtonPress, 4, 10);
    mouse(QEvent::MouseMove, 6, 13);
    // Rows 4 to 6, columns 10 to 13: pixels 80..111 by 24..47.
    QCOMPARE(onScreen(&overview()).pixelColor(80, 24), White);
    // The key comes while the mouse button is still down, so the drag never gets its own release.
    key(Qt::Key_B);
    QCOMPARE(overview().tool(), OverviewToolKind::Brush);
    QImage shown = onScreen(&overview());
    // Two opposite corners, a point on the top edge and one on the left edge.
    for (const QPoint &edge : {QPoint(80, 24), QPoint(111, 47), QPoint(95, 24), QPoint(80, 35)})
        QVERIFY2(shown.pixelColor(edge) != White, qPrintable(QStringLiteral("%1, %2").arg(edge.x()).arg(edge.y())));
    // Rectangle again: a move and a release with no press fill nothing.
    key(Qt::Key_R);
    // The tool is the rectangle again, but its old start must be forgotten: otherwise this would
    // fill from (4, 10) to (7, 14).
    mouse(QEvent::MouseMove, 7, 14);
    mouse(QEvent::MouseButtonRelease, 7, 14);
    QCOMPARE(m_state->LevelLayout, before);
    QCOMPARE(m_session->undoStack().count(), steps);
    shown = onScreen(&overview());
    QVERIFY(shown.pixelColor(80, 24) != White);
    // The bottom right pixel of byte (7, 14), where the release was.
    QVERIFY(shown.pixelColor(119, 55) != White);
}

// Two ways to interrupt a stroke that must end it in the same manner.
void OverviewToolsTest::strokeCutOffIsOneStep_data()
{
    QTest::addColumn<bool>("paste"); // cut off by Ctrl+V, else by the Rectangle's key
    QTest::newRow("another tool chosen") << false;
    QTest::newRow("Ctrl+V") << true;
}

void OverviewToolsTest::strokeCutOffIsOneStep()
{
    QFETCH(bool, paste);
    bringUp();
    fillRows(1, 15, 0x10);
    choose(0x33);
    const int steps = m_session->undoStack().count();
    overview().setTool(OverviewToolKind::Brush);
    mouse(QEvent::MouseButtonPress, 4, 4);
    // Columns 4 to 8, five tiles, are painted when the interruption comes.
    mouse(QEvent::MouseMove, 4, 8);
    if (paste) {
        // The clipboard must hold a valid stamp: a refused paste would not begin pasting.
        QGuiApplication::clipboard()->setText("05\n");
        key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY(overview().pasting());
    } else {
        key(Qt::Key_R);
        QCOMPARE(overview().tool(), OverviewToolKind::Rectangle);
    }
    // The five tiles painted so far: one step, five placements not saved.
    QCOMPARE(m_session->undoStack().count(), steps + 1);
    QCOMPARE(undoText(), QStringLiteral("Undo Brush (5 tiles)"));
    QCOMPARE(m_mdi->unsavedStatus()->text(), QStringLiteral("5 placements not saved"));
    // The rest of the drag paints nothing.
    mouse(QEvent::MouseMove, 4, 12);
    mouse(QEvent::MouseButtonRelease, 4, 12);
    // The stroke ends at column 8. The later move to column 12 belongs to the rectangle or the
    // stamp, and neither got a press.
    for (int column = 0; column < 16; ++column)
        QCOMPARE(m_state->LevelLayout[at(4, column)], quint8(column >= 4 && column <= 8 ? 0x33 : 0x10));
    // The late release must not add a second step.
    QCOMPARE(m_session->undoStack().count(), steps + 1);
    m_mdi->undoAction()->trigger();
    for (int column = 4; column <= 8; ++column)
        QCOMPARE(m_state->LevelLayout[at(4, column)], quint8(0x10));
    QCOMPARE(m_mdi->unsavedStatus()->text(), QString());
}

void OverviewToolsTest::hoverFollowsAnEditUnderThePointer()
{
    bringUp();
    m_state->LevelLayout[at(6, 6)] = 0x10;
    overview().refresh();
    choose(0x33);
    overview().setTool(OverviewToolKind::Brush);
    // A true hover with no button held, which puts the byte's text into the tooltip and the status
    // line.
    mouse(QEvent::MouseMove, 6, 6, Qt::NoButton);
    const QString before = QStringLiteral("Tile 10 (a10.gif), row 6, column 6, layout index 1542");
    QCOMPARE(overview().toolTip(), before);
    QCOMPARE(m_mdi->hoverStatus()->text(), before);
    // The pointer stays where it is while the byte under it changes.
    mouse(QEvent::MouseButtonPress, 6, 6);
    mouse(QEvent::MouseButtonRelease, 6, 6);
    const QString after = QStringLiteral("Tile 33 (a33.gif), row 6, column 6, layout index 1542");
    // No move came after the press, so the text was renewed by the edit itself. The index is 6 *
    // 256 + 6 = 1542.
    QCOMPARE(overview().toolTip(), after);
    QCOMPARE(m_mdi->hoverStatus()->text(), after);
    // An undo changes the byte too, again with the pointer at rest.
    m_mdi->undoAction()->trigger();
    QCOMPARE(overview().toolTip(), before);
    QCOMPARE(m_mdi->hoverStatus()->text(), before);
}

void OverviewToolsTest::newSelectionTakesTheOldOutlineAway()
{
    bringUp();
    overview().setTool(OverviewToolKind::Select);
    mouse(QEvent::MouseButtonPress, 4, 10);
    mouse(QEvent::MouseMove, 6, 14);
    mouse(QEvent::MouseButtonRelease, 6, 14);
    // Let go, the pointer moves on without changing it.
    mouse(QEvent::MouseMove, 9, 30, Qt::NoButton);
    QCOMPARE(overview().selection(), std::optional<QRect>(QRect(10, 4, 5, 3)));
    // Rows 4 to 6, columns 10 to 14: pixels 80..119 by 24..47.
    const QList<QPoint> old{QPoint(80, 24), QPoint(119, 24), QPoint(80, 47), QPoint(119, 47), QPoint(100, 24),
                            QPoint(80, 36), QPoint(119, 36), QPoint(100, 47)};
    QImage shown = onScreen(&overview());
    for (const QPoint &edge : old)
        QCOMPARE(shown.pixelColor(edge), White);
    // The press already replaces the old selection, so the old outline has to go before a move or
    // a release.
    mouse(QEvent::MouseButtonPress, 10, 50);
    shown = onScreen(&overview());
    for (const QPoint &edge : old)
        QVERIFY2(shown.pixelColor(edge) != White, qPrintable(QStringLiteral("%1, %2").arg(edge.x()).arg(edge.y())));
    // The top left pixel of byte (10, 50): 50 * 8 and 9 * 8.
    QCOMPARE(shown.pixelColor(400, 72), White);
    mouse(QEvent::MouseButtonRelease, 10, 50);
    QCOMPARE(overview().selection(), std::optional<QRect>(QRect(50, 10, 1, 1)));
}

void OverviewToolsTest::outlinesSpanTheirRowsAndColumns_data()
{
    QTest::addColumn<QString>("outline");
    QTest::newRow("selection") << "select";
    QTest::newRow("rectangle") << "rectangle";
    QTest::newRow("stamp") << "stamp";
}

void OverviewToolsTest::outlinesSpanTheirRowsAndColumns()
{
    QFETCH(QString, outline);
    bringUp();
    // Two rows by six columns: rows 8 and 9, columns 40 to 45.
    if (outline == "stamp") {
        // Two rows of six, so the stamp covers the same bytes as the two dragged outlines and one
        // set of pixels serves all three.
        QGuiApplication::clipboard()->setText("01 02 03 04 05 06\n07 08 09 0A 0B 0C\n");
        key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY(overview().pasting());
        // Held by its middle: the third column of its first row.
        mouse(QEvent::MouseMove, 8, 42, Qt::NoButton);
        QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    } else {
        overview().setTool(outline == "select" ? OverviewToolKind::Select : OverviewToolKind::Rectangle);
        // The button stays down, because the release would fill the rectangle and take its outline
        // away.
        mouse(QEvent::MouseButtonPress, 8, 40);
        mouse(QEvent::MouseMove, 9, 45);
    }
    // Pixels 320..367 by 56..71.
    const QImage shown = onScreen(&overview());
    // The four corners, the middle of the top and bottom edges, and the sides at the start of the
    // second row.
    for (const QPoint &edge : {QPoint(320, 56), QPoint(367, 56), QPoint(320, 71), QPoint(367, 71), QPoint(344, 56),
                               QPoint(344, 71), QPoint(320, 64), QPoint(367, 64)})
        QVERIFY2(shown.pixelColor(edge) == White, qPrintable(QStringLiteral("%1, %2").arg(edge.x()).arg(edge.y())));
    // Pixels just outside on all four sides.
    for (const QPoint &beyond : {QPoint(320, 72), QPoint(344, 72), QPoint(367, 79), QPoint(368, 56), QPoint(368, 71),
                                 QPoint(344, 55), QPoint(319, 64)})
        QVERIFY2(shown.pixelColor(beyond) != White,
                 qPrintable(QStringLiteral("%1, %2").arg(beyond.x()).arg(beyond.y())));
    // The bytes just right of it and just below show their own tiles, nothing
    // over them, also once the whole overview is painted again.
    const QImage whole = overview().grab().toImage();
    // Two neighbours on the right and two below, looked at in their middle.
    for (const OverviewGeometry::Byte byte : {OverviewGeometry::Byte{8, 46}, OverviewGeometry::Byte{9, 46},
                                              OverviewGeometry::Byte{10, 40}, OverviewGeometry::Byte{10, 45}})
        QCOMPARE(whole.pixelColor(pixel(byte.row, byte.column)),
                 Fixtures::tileColour(m_state->LevelLayout[at(byte.row, byte.column)]));
}

void OverviewToolsTest::undoAfterTheTileChangedMidStroke()
{
    bringUp();
    // Two equal bytes to paint over and a third with another tile, for the right click to take.
    m_state->LevelLayout[at(5, 10)] = 0x10;
    m_state->LevelLayout[at(5, 11)] = 0x10;
    m_state->LevelLayout[at(5, 12)] = 0x20;
    overview().refresh();
    choose(0x33);
    overview().setTool(OverviewToolKind::Brush);
    mouse(QEvent::MouseButtonPress, 5, 10);
    mouse(QEvent::MouseMove, 5, 11);
    // A right click takes tile 20 in the middle of the stroke, which goes
    // back over both bytes with it.
    mouse(QEvent::MouseButtonPress, 5, 12, Qt::RightButton);
    // The right button's release must not end the stroke of the left one.
    mouse(QEvent::MouseButtonRelease, 5, 12, Qt::RightButton);
    QCOMPARE(m_state->CurrentTile, quint8(0x20));
    // Painted with the tile current at this moment, so both bytes go from 33 to 20 within one
    // stroke.
    mouse(QEvent::MouseMove, 5, 10);
    mouse(QEvent::MouseButtonRelease, 5, 10);
    QCOMPARE(m_state->LevelLayout[at(5, 10)], quint8(0x20));
    QCOMPARE(m_state->LevelLayout[at(5, 11)], quint8(0x20));
    // Two bytes changed, however often the stroke went over them.
    QCOMPARE(undoText(), QStringLiteral("Undo Brush (2 tiles)"));
    QCOMPARE(m_mdi->unsavedStatus()->text(), unsavedNote(2));
    m_mdi->undoAction()->trigger();
    // Back to what the byte held before the stroke, not to the 33 it had in between.
    QCOMPARE(m_state->LevelLayout[at(5, 10)], quint8(0x10));
    QCOMPARE(m_state->LevelLayout[at(5, 11)], quint8(0x10));
    QCOMPARE(m_state->LevelLayout[at(5, 12)], quint8(0x20));
    QCOMPARE(m_mdi->unsavedStatus()->text(), QString());
    m_mdi->redoAction()->trigger();
    // The redo brings back the last tile of the stroke, without the 33 on the way.
    QCOMPARE(m_state->LevelLayout[at(5, 10)], quint8(0x20));
    QCOMPARE(m_state->LevelLayout[at(5, 11)], quint8(0x20));
    QCOMPARE(m_mdi->unsavedStatus()->text(), unsavedNote(2));

    // A stroke that paints a byte back to what it held is no edit.
    m_mdi->undoAction()->trigger();
    choose(0x33);
    mouse(QEvent::MouseButtonPress, 5, 10);
    // This time the tile taken is 10, the one that (5, 10) held before the press.
    mouse(QEvent::MouseButtonPress, 5, 11, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, 5, 11, Qt::RightButton);
    QCOMPARE(m_state->CurrentTile, quint8(0x10));
    mouse(QEvent::MouseMove, 5, 11);
    mouse(QEvent::MouseMove, 5, 10);
    mouse(QEvent::MouseButtonRelease, 5, 10);
    QCOMPARE(m_state->LevelLayout[at(5, 10)], quint8(0x10));
    // Start and end of the stroke agree, so nothing counts as unsaved although the byte was 33 for
    // a while.
    QCOMPARE(m_mdi->unsavedStatus()->text(), QString());
    // The first stroke was undone above and no step was added since, so there is nothing left to
    // undo.
    QVERIFY(!m_mdi->undoAction()->isEnabled());
}

// The keyboard cursor.

void OverviewToolsTest::shiftArrowsSelectAsTheyMove_data()
{
    QTest::addColumn<int>("arrow");
    QTest::addColumn<QRect>("once");  // the selection after one press, from the cursor at (5, 10)
    QTest::addColumn<QRect>("twice"); // and after a second
    // Upwards the rectangle starts at the new row and keeps row 5 as its last: rows 4 to 5, then 3
    // to 5.
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << QRect(10, 4, 1, 2) << QRect(10, 3, 1, 3);
    QTest::newRow("Shift+Down") << int(Qt::Key_Down) << QRect(10, 5, 1, 2) << QRect(10, 5, 1, 3);
    QTest::newRow("Shift+Left") << int(Qt::Key_Left) << QRect(9, 5, 2, 1) << QRect(8, 5, 3, 1);
    QTest::newRow("Shift+Right") << int(Qt::Key_Right) << QRect(10, 5, 2, 1) << QRect(10, 5, 3, 1);
}

void OverviewToolsTest::shiftArrowsSelectAsTheyMove()
{
    QFETCH(int, arrow);
    QFETCH(QRect, once);
    QFETCH(QRect, twice);
    bringUp();
    cursorTo(5, 10);
    QCOMPARE(overview().selection(), std::nullopt);
    // The first press includes the byte the cursor came from, so the selection is two bytes at
    // once.
    key(arrow, Qt::ShiftModifier);
    QCOMPARE(overview().selection(), std::optional<QRect>(once));
    key(arrow, Qt::ShiftModifier);
    QCOMPARE(overview().selection(), std::optional<QRect>(twice));
    // Outlined in white on the screen: columns x at pixels 8x.., rows y at 8(y - 1)...
    const QImage shown = onScreen(&overview());
    // For two presses of Shift+Up the rectangle is column 10, rows 3 to 5, which gives pixels 80
    // to 87 by 16 to 39. QRect's right() and bottom() name the last column and row included, hence
    // the + 1 on the right, while rows counting from 1 already bring it below.
    const int left = twice.left() * 8, top = (twice.top() - 1) * 8;
    const int right = (twice.right() + 1) * 8 - 1, bottom = twice.bottom() * 8 - 1;
    for (const QPoint &corner : {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom)})
        QCOMPARE(shown.pixelColor(corner), White);
}

void OverviewToolsTest::escapeThenShiftSelectsFromTheCursor()
{
    bringUp();
    cursorTo(5, 10);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(overview().selection(), std::optional<QRect>(QRect(10, 5, 3, 1)));
    // Drops the selection but leaves the cursor at (5, 12).
    key(Qt::Key_Escape);
    QCOMPARE(overview().selection(), std::nullopt);
    // Pixels 80..103 by 32..39 lose the outline.
    QVERIFY(onScreen(&overview()).pixelColor(80, 32) != White);
    key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{6, 12}));
    // The new selection starts at (5, 12), where the cursor stood, and not at (5, 10), where the
    // old one had begun.
    QCOMPARE(overview().selection(), std::optional<QRect>(QRect(12, 5, 1, 2)));
}

void OverviewToolsTest::cursorRing()
{
    bringUp();
    cursorTo(5, 10);
    // Switched on by hand, so the ring does not depend on which widget has the keyboard focus
    // while the test runs.
    overview().setFocusShown(true);
    // Byte (5, 10) lies at pixels 80..87 by 32..39; the cyan ring just
    // around it, 79..88 by 31..40, a black one around that, and the byte's
    // own picture whole.
    QImage shown = onScreen(&overview());
    // The four corners and two points on the sides.
    for (const QPoint &ring : {QPoint(79, 31), QPoint(88, 31), QPoint(79, 40), QPoint(88, 40), QPoint(83, 31),
                               QPoint(79, 36)})
        QVERIFY2(shown.pixelColor(ring) == Cyan, qPrintable(QStringLiteral("%1, %2").arg(ring.x()).arg(ring.y())));
    for (const QPoint &edge : {QPoint(78, 30), QPoint(89, 41), QPoint(83, 30), QPoint(78, 36)})
        QVERIFY2(shown.pixelColor(edge) == QColor(Qt::black),
                 qPrintable(QStringLiteral("%1, %2").arg(edge.x()).arg(edge.y())));
    // (The view's frame may run along the byte's edge: inside that.)
    for (const QPoint &inside : {QPoint(82, 34), QPoint(85, 37), QPoint(83, 35), QPoint(84, 36)})
        QCOMPARE(shown.pixelColor(inside), Fixtures::tileColour(m_state->LevelLayout[at(5, 10)]));
    // One to the left, inside the view, which stays: the old ring goes from the screen.
    const OverviewGeometry::ViewPosition view = overview().view();
    // From column 10 to 9, which the view still shows. If the view moved, repainting it might wipe
    // the old ring and hide a missing repaint.
    key(Qt::Key_Left);
    QCOMPARE(overview().view(), view);
    shown = onScreen(&overview());
    // Points of the old rings that the new ones, 71 to 80 in cyan and 70 to 81 in black, do not
    // cover.
    for (const QPoint &ring : {QPoint(88, 31), QPoint(88, 40), QPoint(89, 36), QPoint(83, 30)})
        QVERIFY2(shown.pixelColor(ring) != Cyan && shown.pixelColor(ring) != QColor(Qt::black),
                 qPrintable(QStringLiteral("%1, %2").arg(ring.x()).arg(ring.y())));
    // Left and right side of the new ring round byte (5, 9), pixels 72 to 79.
    QCOMPARE(shown.pixelColor(71, 33), Cyan);
    // This pixel belongs to the byte the cursor just left: the ring lies over the neighbours and
    // not over its own byte.
    QCOMPARE(shown.pixelColor(80, 38), Cyan);
    overview().setFocusShown(false);
    // Without the focus the ring is gone from the screen too.
    QVERIFY(onScreen(&overview()).pixelColor(71, 33) != Cyan);
}

void OverviewToolsTest::placeKeysAtTheCursor_data()
{
    QTest::addColumn<int>("placeKey");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // Qt sends the keypad's key as another code and with KeypadModifier set. Both have to be
    // accepted.
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void OverviewToolsTest::placeKeysAtTheCursor()
{
    QFETCH(int, placeKey);
    QFETCH(int, modifiers);
    bringUp();
    m_state->LevelLayout[at(3, 3)] = 0x10;
    overview().refresh();
    choose(0x33);
    key(Qt::Key_B);
    // With the brush active the arrows still just move; the bytes passed on the way are not
    // painted, as the single tile in the undo text shows.
    cursorTo(3, 3);
    key(placeKey, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_state->LevelLayout[at(3, 3)], quint8(0x33));
    QCOMPARE(undoText(), QStringLiteral("Undo Brush (1 tile)"));
    QCOMPARE(m_mdi->unsavedStatus()->text(), QStringLiteral("1 placement not saved"));
}

void OverviewToolsTest::zoomedCursorKeepsItsTileInSight()
{
    bringUp();
    key(Qt::Key_Plus, Qt::ControlModifier);
    key(Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(overview().tileSide(), 32);
    QScrollArea &area = *pane().scrollArea();
    // The whole overview is 4096 by 512 pixels at this zoom, so the area has to scroll in both
    // directions for the test to mean something.
    QVERIFY(area.viewport()->width() < 4096 && area.viewport()->height() < 512);
    // Evaluated after each single step, so a scroll that comes one step late is noticed.
    const auto inSight = [&] {
        // The cursor's tile, 32 pixels a side, within what the area shows.
        const OverviewGeometry::Byte byte = overview().cursor();
        const QRect tile(overview().mapTo(area.viewport(), QPoint(byte.column * 32, (byte.row - 1) * 32)),
                         QSize(32, 32));
        return area.viewport()->rect().contains(tile);
    };
    for (int i = 0; i < 60; ++i) {
        key(Qt::Key_Right);
        QVERIFY2(inSight(), qPrintable(QStringLiteral("column %1").arg(overview().cursor().column)));
    }
    // From row 1 fourteen steps reach row 15. The fifteenth is refused, as column 60 does not
    // exist in row 16.
    for (int i = 0; i < 15; ++i) {
        key(Qt::Key_Down);
        QVERIFY2(inSight(), qPrintable(QStringLiteral("row %1").arg(overview().cursor().row)));
    }
    // Of row 16 only column 0 is reachable.
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{15, 60}));
    QVERIFY(area.horizontalScrollBar()->value() > 0 && area.verticalScrollBar()->value() > 0);
    // Back to the start, to test scrolling towards the left and then the top.
    for (int i = 0; i < 60; ++i) {
        key(Qt::Key_Left);
        QVERIFY2(inSight(), qPrintable(QStringLiteral("column %1").arg(overview().cursor().column)));
    }
    for (int i = 0; i < 15; ++i) {
        key(Qt::Key_Up);
        QVERIFY2(inSight(), qPrintable(QStringLiteral("row %1").arg(overview().cursor().row)));
    }
}

// The same key can arrive as different codes and modifiers, depending on the keyboard. Each row
// starts from 8 pixels, so 16 is one step in, 4 one step out, and 8 means the key was ignored.
void OverviewToolsTest::zoomKeys_data()
{
    QTest::addColumn<int>("zoomKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("side");
    QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << int(Qt::ControlModifier) << 16;
    QTest::newRow("Ctrl and the keypad's +") << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                            << 16;
    QTest::newRow("Ctrl and the keypad's -") << int(Qt::Key_Minus) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                            << 4;
    QTest::newRow("Ctrl+Shift+= (Ctrl and + on a US keyboard)")
        << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier) << 16;
    QTest::newRow("Ctrl+Shift+=, sent as =") << int(Qt::Key_Equal) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                             << 16;
    QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << 4;
    QTest::newRow("Ctrl+Shift+- (Ctrl+_)") << int(Qt::Key_Underscore) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                           << 4;
    // Without Ctrl, + is no zoom key, nor is it with Alt in the next row.
    QTest::newRow("+ alone") << int(Qt::Key_Plus) << int(Qt::NoModifier) << 8;
    QTest::newRow("Alt and +") << int(Qt::Key_Plus) << int(Qt::AltModifier) << 8;
}

void OverviewToolsTest::zoomKeys()
{
    QFETCH(int, zoomKey);
    QFETCH(int, modifiers);
    QFETCH(int, side);
    bringUp();
    key(zoomKey, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(overview().tileSide(), side);
    // The widget's size has to follow the zoom exactly, also where nothing changed.
    QCOMPARE(overview().size(), QSize(128 * side, 16 * side));
}

// Paste and the stamp.

void OverviewToolsTest::stampMovesCleanlyOverTheTiles()
{
    bringUp();
    // One bright tile everywhere, so the mixture with the stamp can be worked out and a leftover
    // shows.
    fillRows(1, 15, 0xFF);
    QGuiApplication::clipboard()->setText("00\n");
    key(Qt::Key_V, Qt::ControlModifier);
    mouse(QEvent::MouseMove, 8, 30, Qt::NoButton);
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    // Tile 00, (0, 31, 255), over tile FF, (255, 31, 0): three quarters of the one, a quarter of the other.
    const QColor over(64, 31, 191);
    QImage shown = onScreen(&overview());
    // Compared with a tolerance, since the rounding of the blend is not fixed to the last unit.
    QVERIFY2(near(shown.pixelColor(pixel(8, 30)), over), qPrintable(named(shown.pixelColor(pixel(8, 30)))));
    // Byte (8, 30) lies at pixels 240..247 by 56..63; (8, 60) at 480..487.
    QCOMPARE(shown.pixelColor(240, 56), White);
    mouse(QEvent::MouseMove, 8, 60, Qt::NoButton);
    shown = onScreen(&overview());
    // The place left behind is the plain tile again, compared exactly: blending over an earlier
    // picture of the stamp would give another colour.
    QCOMPARE(shown.pixelColor(pixel(8, 30)), Fixtures::tileColour(0xFF));
    QVERIFY(shown.pixelColor(240, 56) != White);
    QVERIFY2(near(shown.pixelColor(pixel(8, 60)), over), qPrintable(named(shown.pixelColor(pixel(8, 60)))));
    QCOMPARE(shown.pixelColor(480, 56), White);
    // Escape must clean the screen as the move did, with no pointer event to cause a repaint.
    key(Qt::Key_Escape);
    QVERIFY(!overview().pasting());
    shown = onScreen(&overview());
    QCOMPARE(shown.pixelColor(pixel(8, 60)), Fixtures::tileColour(0xFF));
    QVERIFY(shown.pixelColor(480, 56) != White);
    QVERIFY(shown.pixelColor(487, 63) != White);
}

void OverviewToolsTest::pasteShowsTheStampUnderThePointer()
{
    bringUp();
    fillRows(1, 15, 0x10);
    // The real pointer has to be there, since no move is sent after the paste: the stamp has to
    // find its place from where the pointer already is.
    QCursor::setPos(overview().mapToGlobal(pixel(8, 30)));
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->setText("01 02\n03 04\n");
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(overview().pasting());
    // Rows 8 and 9, columns 30 and 31: pixels 240..255 by 56..71; the
    // keyboard cursor's byte (1, 0) has none of it.
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    const QImage shown = onScreen(&overview());
    QCOMPARE(shown.pixelColor(240, 56), White);
    QCOMPARE(shown.pixelColor(255, 71), White);
    // Tile 04, (4, 31, 251), three quarters over tile 10, (16, 31, 239): 3 + 4 = 7 for red and 188
    // + 60 = 248 for blue.
    QVERIFY(near(shown.pixelColor(pixel(9, 31)), QColor(7, 31, 248)));
    // A stamp of two by two at the keyboard cursor, (1, 0), would have covered this byte.
    QCOMPARE(shown.pixelColor(pixel(2, 1)), Fixtures::tileColour(0x10));
}

void OverviewToolsTest::stampFollowsTheCursor_data()
{
    QTest::addColumn<int>("placeKey");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

// With no pointer over the overview the stamp hangs on the keyboard cursor, and the place keys set
// it down there.
void OverviewToolsTest::stampFollowsTheCursor()
{
    QFETCH(int, placeKey);
    QFETCH(int, modifiers);
    bringUp();
    fillRows(1, 15, 0x10);
    // Placing a stamp needs no editing tool: Navigate is active here and still is at the end.
    QCOMPARE(overview().tool(), OverviewToolKind::Navigate);
    cursorTo(5, 20);
    QGuiApplication::clipboard()->setText("01 02\n03 04\n");
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(overview().pasting());
    // At the cursor, (5, 20): pixels 160..175 by 32..47.
    QCOMPARE(onScreen(&overview()).pixelColor(160, 32), White);
    // While pasting, the arrows carry the stamp along and write nothing, as the empty undo stack
    // below shows.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Right);
    // At (7, 40): pixels 320..335 by 48..63, and nothing left at (5, 20).
    QImage shown = onScreen(&overview());
    QCOMPARE(shown.pixelColor(320, 48), White);
    QCOMPARE(shown.pixelColor(335, 63), White);
    QVERIFY(shown.pixelColor(160, 32) != White);
    QCOMPARE(shown.pixelColor(pixel(5, 20)), Fixtures::tileColour(0x10));
    QCOMPARE(m_session->undoStack().count(), 0);
    // The cursor's byte takes the first tile of the stamp, with the others to its right and below.
    key(placeKey, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(int(m_state->LevelLayout[at(7, 40)]), 1);
    QCOMPARE(int(m_state->LevelLayout[at(7, 41)]), 2);
    QCOMPARE(int(m_state->LevelLayout[at(8, 40)]), 3);
    QCOMPARE(int(m_state->LevelLayout[at(8, 41)]), 4);
    // The byte left of the cursor is outside the stamp and keeps its tile.
    QCOMPARE(int(m_state->LevelLayout[at(7, 39)]), 0x10);
    QCOMPARE(undoText(), QStringLiteral("Undo Paste (4 tiles)"));
    // As after a click, the stamp stays ready for another place.
    QVERIFY(overview().pasting());
    QCOMPARE(overview().tool(), OverviewToolKind::Navigate);
}

// In both rows the key names the tool that is already active. The stamp has to go even though the
// tool does not change.
void OverviewToolsTest::toolKeyWhilePastingDropsTheStamp_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("toolKey");
    QTest::addColumn<int>("clicked"); // what a click on (8, 30) leaves there afterwards
    QTest::newRow("Navigate, N") << int(OverviewToolKind::Navigate) << int(Qt::Key_N) << 0x10;
    QTest::newRow("Brush, B") << int(OverviewToolKind::Brush) << int(Qt::Key_B) << 0x33;
}

void OverviewToolsTest::toolKeyWhilePastingDropsTheStamp()
{
    QFETCH(int, tool);
    QFETCH(int, toolKey);
    QFETCH(int, clicked);
    bringUp();
    fillRows(1, 15, 0x10);
    choose(0x33);
    // Set before the paste, so that the key pressed later asks for the same tool.
    overview().setTool(OverviewToolKind(tool));
    QGuiApplication::clipboard()->setText("05\n");
    key(Qt::Key_V, Qt::ControlModifier);
    mouse(QEvent::MouseMove, 8, 30, Qt::NoButton);
    QVERIFY(overview().pasting());
    QCOMPARE(onScreen(&overview()).pixelColor(240, 56), White);
    key(toolKey);
    QVERIFY(!overview().pasting());
    QCOMPARE(overview().tool(), OverviewToolKind(tool));
    const QImage shown = onScreen(&overview());
    QVERIFY(shown.pixelColor(240, 56) != White);
    // The byte shows its own tile again and was not written.
    QCOMPARE(shown.pixelColor(pixel(8, 30)), Fixtures::tileColour(0x10));
    mouse(QEvent::MouseButtonPress, 8, 30);
    mouse(QEvent::MouseButtonRelease, 8, 30);
    // The click belongs to the tool again: Navigate leaves 10, and the brush puts down 33. A stamp
    // still held would have left 05.
    QCOMPARE(int(m_state->LevelLayout[at(8, 30)]), clicked);
}

void OverviewToolsTest::stampOfTilesNotShownYetGetsTheirPictures()
{
    for (quint8 &byte : m_state->LevelLayout) {
        // No byte of the level may hold EE, or showing the overview would already have read its
        // picture.
        if (byte == 0xEE)
            byte = 0xED;
    }
    bringUp();
    fillRows(1, 15, 0x00);
    // The starting point of the test: the picture has not been asked for yet.
    QCOMPARE(m_mdi->thumbnails().thumbnail(0xEE).status, TileThumbnails::Status::NotRead);
    QGuiApplication::clipboard()->setText("EE\n");
    key(Qt::Key_V, Qt::ControlModifier);
    mouse(QEvent::MouseMove, 8, 30, Qt::NoButton);
    // Putting the stamp up has to request the picture by itself, since no byte of the level does.
    QTRY_COMPARE(m_mdi->thumbnails().thumbnail(0xEE).status, TileThumbnails::Status::Ready);
    // Tile EE, (238, 31, 17), three quarters over tile 00, (0, 31, 255);
    // the grey of a picture still awaited would give (84, 92, 148).
    const QColor shown = onScreen(&overview()).pixelColor(pixel(8, 30));
    // Red is 238 * 3/4 = 178.5 and blue 17 * 3/4 + 255 * 1/4 = 76.5, both rounded up here. This
    // also shows that the stamp was painted again when its picture came in.
    QVERIFY2(near(shown, QColor(179, 31, 77)), qPrintable(named(shown)));
}

// Provides main() with an application object and runs the private slots. The class has Q_OBJECT
// inside a source file, so the generated code is included after it.
QTEST_MAIN(OverviewToolsTest)
#include "tst_overviewtools.moc"
