/*
 * Drives a real main window to check the overview of the level and the chooser of all 256 tiles:
 * what they read, paint, name and choose. The tileset folders and a savestate are written once;
 * every test, and each data row, then gets a new session, prompter and window with the savestate
 * loaded, so edits do not carry over. Choosing a tileset makes the level view and the palette and
 * enables the two windows' actions. The counting loader lists the level view's and the palette's
 * reads in order; pictures for the overview and the chooser are not in that list and are followed
 * through the thumbnails' status.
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

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Expected::layoutIndex;

// The overview and the tile chooser inside the main window, with the level
// view's and the palette's reads counted.
// Gathers the region of every paint event of the widget it watches.
class PaintWatcher : public QObject
{
public:
    // The region is written at each paint event, so it has to outlive the watcher. The tests
    // declare it first, and locals are destroyed in reverse order.
    explicit PaintWatcher(QRegion &painted) : m_painted(painted) {}

protected:
    // Sees an event before the watched widget does. The base class returns false, so the event
    // still goes on and the widget paints as usual; returning true would swallow it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Regions add up over all events seen, so a pixel in the region was painted at least once
        // since the filter was installed or the caller emptied the region.
        if (event->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(watched, event);
    }

private:
    QRegion &m_painted;
};

// Qt Test runs the private slots in the order declared, with initTestCase() once before them and
// init() and cleanup() around each test and each data row. A slot named after a test with _data
// added supplies that test's rows, so the two names have to be changed together.
class FrmOverviewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewEntriesWaitForTheFirstChoice();
    void hiddenWindowsReadNothing();
    void clicksMoveTheView_data();
    void clicksMoveTheView();
    void dragGoesThereOnRelease();
    void frameFollowsTheScrollBars();
    void changedBytesAreMarked();
    void hoverNamesTheByte();
    void aPlacedTileGetsItsPicture_data();
    void aPlacedTileGetsItsPicture();
    void anArrivalRepaintsItsBytesAlone();
    void aPictureOfEveryByteRepaintsThemAll();
    void chooserClickOnTileFF();
    void chooserFramesTheCurrentTile();
    void chooserCursorKeys_data();
    void chooserCursorKeys();
    void chooserCursorShowsWithTheFocus();
    void chooserStatusFollowsTheKeysUntilThePointerMoves();
    void chooserSpaceChoosesAsAClick_data();
    void chooserSpaceChoosesAsAClick();
    void chooserPassesTheOverviewKeysOn();
    void chooserTakesOnlyAClickOnOneTile_data();
    void chooserTakesOnlyAClickOnOneTile();
    void chooserHoverWhileThePictureLoads_data();
    void chooserHoverWhileThePictureLoads();
    void newTilesetWhileDecoding_data();
    void newTilesetWhileDecoding();
    void aCancelledTilesetChoiceKeepsThePictures();
    void closeButtonHides();
    void chooserOpensRightOfTheLevelWindow();
    void aRefusedPastesReasonStaysItsFullTime();
    void opensNoWiderThanTheWorkArea_data();
    void opensNoWiderThanTheWorkArea();

private:
    // The helpers stand outside the slots section, since Qt Test would run a private slot without
    // arguments as a test of its own.
    void chooseTileset(const QString &description);
    void tileFFIsChosen();
    void showOverview();
    QStringList names(const QList<int> &cells, int h, int v) const;
    QColor overviewPixel(int x, int y);
    void clickByte(int row, int column);

    // Lives as long as the test object and deletes the folder with it, so the fixtures stay in
    // place for the whole run.
    QTemporaryDir m_dir;
    QString m_a, m_b;
    QString m_c; // tile 2A's picture is no GIF
    std::unique_ptr<EditorSession> m_session;
    // Belongs to m_session, so it is good only until init() makes the next session, and is set
    // again there.
    EditorState *m_state = nullptr;
    // Its names are compared as whole lists, so a test resets it just before the step whose reads
    // it checks.
    CountingLoader m_loader;
    // Answers the dialogs from a script: a test puts the file name in before the click that asks
    // for it, and can read back afterwards which messages were shown.
    ScriptedPrompter m_prompter;
    // Declared last and so destroyed first, before the session and the prompter it is built on.
    std::unique_ptr<frmMDI> m_mdi;
};

// Runs once, so the tests share these folders and have to leave them unchanged. The last argument
// of writeTileset() selects a set of colours, and Fixtures::tileColour() takes the same number:
// pixels of tileset b are compared with tileColour(tile, 1). That is how a test sees which tileset
// a picture came from.
void FrmOverviewTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_a = m_dir.filePath("a");
    m_b = m_dir.filePath("b");
    Fixtures::writeTileset(m_a, "a", 0);
    Fixtures::writeTileset(m_b, "b", 1);
    Fixtures::writeDescription(m_a, "a.sts", "a\n");
    Fixtures::writeDescription(m_b, "b.sts", "b\n");
    Fixtures::writeDescription(m_b, "empty.sts", "");
    m_c = m_dir.filePath("c");
    Fixtures::writeTileset(m_c, "c", 2);
    // Written after the tileset, so that this text is what c2A.gif holds in the end.
    // chooserHoverWhileThePictureLoads() needs one picture that cannot be read.
    Fixtures::writeFile(m_c + "/c2A.gif", QByteArray("not a picture"));
    Fixtures::writeDescription(m_c, "c.sts", "c\n");
    Fixtures::writeFile(m_dir.filePath("level.gs0"), Fixtures::savestateBytes());
}

// Builds each test's start: the savestate is loaded and no tileset is chosen yet. The order
// follows the dependencies, as the session is built on the loader and the window on the session
// and the prompter.
void FrmOverviewTest::init()
{
    m_loader = CountingLoader();
    m_session = std::make_unique<EditorSession>(m_loader);
    m_state = &m_session->state();
    ViewGeometry::SetLayoutConstants(*m_state);
    m_prompter = ScriptedPrompter();
    m_mdi = std::make_unique<frmMDI>(*m_session, m_prompter);
    m_mdi->resize(1280, 900);
    m_mdi->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mdi.get()));
    m_prompter.files = {m_dir.filePath("level.gs0")};
    // click() runs the handler before it returns, so the file name has to be in the prompter
    // already. The second button being enabled afterwards shows that the savestate was taken.
    m_mdi->Command1()->click();
    QVERIFY(m_mdi->Command2()->isEnabled());
}

// The window goes while its session still exists. init() replaces the session by assignment, which
// would otherwise destroy it under a living window.
void FrmOverviewTest::cleanup()
{
    m_mdi.reset();
}

// Takes the way a user has at that moment: the level window's own button once there is such a
// window, the main window's second button before that. The same call therefore serves the first
// choice and a later change of tileset.
void FrmOverviewTest::chooseTileset(const QString &description)
{
    m_prompter.files = {description};
    if (m_mdi->levelWindow())
        m_mdi->levelWindow()->cmdTiles()->click();
    else
        m_mdi->Command2()->click();
}

// Needs a chosen tileset, since the action is disabled before, and a hidden overview, since
// triggering the checkable action again hides it. It returns once no picture is being decoded and
// the waiting paint events are delivered, so that pixels can be compared at once.
void FrmOverviewTest::showOverview()
{
    m_mdi->overviewAction()->trigger();
    QVERIFY(m_mdi->overviewWindow() && m_mdi->overviewWindow()->isVisible());
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QCoreApplication::processEvents();
}

// The pictures that loading these cells at view position (h, v) reads, in order.
QStringList FrmOverviewTest::names(const QList<int> &cells, int h, int v) const
{
    // Looks the tiles up in the layout as it is now, so call it before the bytes are changed.
    // Folder and prefix are those of tileset a: a cell holding tile FF gives the path of that
    // tileset's FF picture.
    QStringList list;
    for (int cell : cells)
        list << m_a + '/' + Expected::pictureName("a", m_state->LevelLayout[layoutIndex(cell, h, v)]);
    return list;
}

// Takes a new picture of the whole window at each call, so every probe sees the current state.
// Tests that probe many pixels keep one image instead.
QColor FrmOverviewTest::overviewPixel(int x, int y)
{
    return onScreen(m_mdi->overviewWindow()).pixelColor(x, y);
}

// Byte (row, column) lies at pixels column * 8 .. + 7 by (row - 1) * 8 .. + 7.
void FrmOverviewTest::clickByte(int row, int column)
{
    // The 4 aims at the middle of the 8 pixel square, and row 1 is the topmost one drawn. Byte (3,
    // 50) is clicked at pixel (404, 20).
    QTest::mouseClick(m_mdi->overviewWindow(), Qt::LeftButton, {}, QPoint(column * 8 + 4, (row - 1) * 8 + 4));
}

// Neither a cancelled nor a failed choice may enable the entries or make a level window. The first
// successful choice enables both entries, but the two windows are made only when they are first
// asked for.
void FrmOverviewTest::viewEntriesWaitForTheFirstChoice()
{
    QAction *overview = m_mdi->overviewAction();
    QAction *tiles = m_mdi->tilesAction();
    QCOMPARE(overview->text(), QStringLiteral("&Overview"));
    QCOMPARE(tiles->text(), QStringLiteral("&Tiles"));
    QVERIFY(overview->isCheckable() && tiles->isCheckable());
    QVERIFY(!overview->isEnabled() && !tiles->isEnabled());

    chooseTileset(QString()); // cancelled
    QVERIFY(!overview->isEnabled() && !tiles->isEnabled());
    chooseTileset(m_b + "/empty.sts"); // fails at the read
    QVERIFY(!overview->isEnabled() && !tiles->isEnabled());
    QVERIFY(!m_mdi->levelWindow());

    chooseTileset(m_a + "/a.sts");
    QVERIFY(overview->isEnabled() && tiles->isEnabled());
    QVERIFY(!overview->isChecked() && !tiles->isChecked());
    QVERIFY(!m_mdi->overviewWindow() && !m_mdi->tilesWindow());
}

// Until the overview or the chooser is opened, the level view and the palette have to read exactly
// what they need themselves, in a fixed order, and no thumbnail may be read.
void FrmOverviewTest::hiddenWindowsReadNothing()
{
    QStringList palette;
    for (int tile = 0; tile < 5; ++tile)
        palette << m_a + '/' + Expected::pictureName("a", quint8(tile));
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    chooseTileset(m_a + "/a.sts");
    // Opening reads the palette's five entries and then the twelve cells of the view three times,
    // at h = 0, 62 and 0 again. The comparison covers order and repetition, so a read saved or
    // added shows up here.
    QCOMPARE(m_loader.names, palette + names(all, 0, 0) + names(all, 62, 0) + names(all, 0, 0));

    m_loader.reset();
    frmLevel &level = *m_mdi->levelWindow();
    level.Horizontal()->setValue(1);
    level.Vertical()->setValue(1);
    level.Horizontal()->setValue(0);
    m_mdi->paletteWindow()->vScroll()->setValue(1);
    QStringList paletteStep;
    for (int tile = 1; tile < 6; ++tile)
        paletteStep << m_a + '/' + Expected::pictureName("a", quint8(tile));
    // A single step reads only the edge that comes into view: the right column for h 0 to 1, the
    // bottom row for v 0 to 1, the left column for h 1 to 0. The palette has no such saving and
    // reads all five entries again for one step.
    QCOMPARE(m_loader.names, names({3, 7, 11}, 1, 0) + names({8, 9, 10, 11}, 1, 1) + names({0, 4, 8}, 0, 1)
                                 + paletteStep);
    QVERIFY(!m_mdi->overviewWindow() && !m_mdi->tilesWindow());
    // The loader's list does not contain the thumbnails' reads, so their status is checked for
    // each tile as well.
    for (int tile = 0; tile < 256; ++tile)
        QCOMPARE(m_mdi->thumbnails().thumbnail(quint8(tile)).status, TileThumbnails::Status::NotRead);
}

// The rows tell apart a step of one, which loads an edge of the view, and a longer way, which
// loads all twelve cells. The cells are numbered by rows of four, so 3, 7, 11 is the right column
// and 8 to 11 the bottom row.
void FrmOverviewTest::clicksMoveTheView_data()
{
    QTest::addColumn<QPoint>("start");  // the view position before, (h, v)
    QTest::addColumn<int>("row");       // the byte clicked
    QTest::addColumn<int>("column");
    QTest::addColumn<QPoint>("end");    // the view position after
    QTest::addColumn<QList<QPoint>>("updates"); // the positions the level view loaded for, in order
    QTest::addColumn<QList<QList<int>>>("cells"); // and the cells it loaded there

    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Byte (row, column) goes to h = column - 1, v = row - 2, in range.
    QTest::newRow("one step right") << QPoint(0, 0) << 2 << 2 << QPoint(1, 0) << QList<QPoint>{{1, 0}}
                                    << QList<QList<int>>{{3, 7, 11}};
    QTest::newRow("one step down") << QPoint(1, 0) << 3 << 2 << QPoint(1, 1) << QList<QPoint>{{1, 1}}
                                   << QList<QList<int>>{{8, 9, 10, 11}};
    QTest::newRow("along one bar") << QPoint(1, 1) << 3 << 50 << QPoint(49, 1) << QList<QPoint>{{49, 1}}
                                   << QList<QList<int>>{all};
    // The vertical bar moves first and the view loads in between, at (1, 10), before the
    // horizontal bar follows. Both loads are full, 24 pictures in all.
    QTest::newRow("along both") << QPoint(1, 1) << 12 << 100 << QPoint(99, 10)
                                << QList<QPoint>{{1, 10}, {99, 10}} << QList<QList<int>>{all, all};
    // The same order with steps of one: the bottom row is loaded at the old h = 99, then the right
    // column at the new h = 100.
    QTest::newRow("diagonal step") << QPoint(99, 10) << 13 << 101 << QPoint(100, 11)
                                   << QList<QPoint>{{99, 11}, {100, 11}} << QList<QList<int>>{{8, 9, 10, 11}, {3, 7, 11}};
    // Byte (12, 100) stands for the position the view already has. Neither bar changes its value,
    // so nothing is loaded.
    QTest::newRow("no move") << QPoint(99, 10) << 12 << 100 << QPoint(99, 10) << QList<QPoint>{}
                             << QList<QList<int>>{};
    // Byte (16, 127) would give h = 126 and v = 14, which the bars' ends bring down to 124 and 13.
    // Only v changes here, from 12 to 13.
    QTest::newRow("clamped to the bottom right") << QPoint(124, 12) << 16 << 127 << QPoint(124, 13)
                                                 << QList<QPoint>{{124, 13}} << QList<QList<int>>{{8}};
}

void FrmOverviewTest::clicksMoveTheView()
{
    QFETCH(QPoint, start);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QPoint, end);
    QFETCH(QList<QPoint>, updates);
    QFETCH(QList<QList<int>>, cells);

    chooseTileset(m_a + "/a.sts");
    frmLevel &level = *m_mdi->levelWindow();
    // Done before the loader is reset, so that the reads for the start position do not count.
    level.scrollTo(start.x(), start.y());
    showOverview();
    m_loader.reset();

    clickByte(row, column);
    QCOMPARE(level.Horizontal()->value(), end.x());
    QCOMPARE(level.Vertical()->value(), end.y());
    // The overview has to follow the bars to the position really reached, not to the one asked
    // for, which differs in the clamped row.
    QCOMPARE(m_mdi->overviewWindow()->view(), (OverviewGeometry::ViewPosition{end.x(), end.y()}));
    QStringList expected;
    for (qsizetype i = 0; i < updates.size(); ++i) {
        // At v = 13 and h > 0 cell 8 lies past index 4096: the update ends there, loading nothing.
        if (updates[i].y() == 13 && updates[i].x() > 0)
            continue;
        expected += names(cells[i], updates[i].x(), updates[i].y());
    }
    QCOMPARE(m_loader.names, expected);
}

// A drag moves only the frame. The view is asked for once, at the release, which spares the level
// view a load for every byte passed on the way.
void FrmOverviewTest::dragGoesThereOnRelease()
{
    chooseTileset(m_a + "/a.sts");
    showOverview();
    frmOverview &overview = *m_mdi->overviewWindow();
    frmLevel &level = *m_mdi->levelWindow();
    m_loader.reset();
    QSignalSpy requested(&overview, &frmOverview::viewRequested);

    QTest::mousePress(&overview, Qt::LeftButton, {}, QPoint(4, 4));
    // Ten moves, the last to (404, 54). Column 404 / 8 = 50 and row 54 / 8 + 1 = 7 give the
    // position (49, 5) that is expected below.
    for (int x = 8; x <= 404; x += 44)
        QTest::mouseMove(&overview, QPoint(x, 4 + x / 8));
    // While dragging the frame moves, the view does not. Byte (row 7, column 50):
    // frame at (49, 5), pixels 392.. by 40..
    QCOMPARE(level.Horizontal()->value(), 0);
    QCOMPARE(m_loader.count(), 0);
    QCOMPARE(overviewPixel(392, 40), QColor(255, 255, 0));
    QTest::mouseRelease(&overview, Qt::LeftButton, {}, QPoint(404, 54));
    QCOMPARE(requested.count(), 1);
    QCOMPARE(level.Vertical()->value(), 5);
    QCOMPARE(level.Horizontal()->value(), 49);
    // Both bars move by more than one step, so the view loads its twelve cells twice, once for
    // each bar.
    QCOMPARE(m_loader.count(), 24);
}

// Here the view is moved by its own scroll bars and the overview has to follow. The frame covers 4
// by 3 bytes, so at position (h, v) it starts at pixel (h * 8, v * 8) and is 32 by 24 pixels
// large.
void FrmOverviewTest::frameFollowsTheScrollBars()
{
    chooseTileset(m_a + "/a.sts");
    showOverview();
    // Shown alone, the overview has its own pictures read: byte (row 2,
    // column 40) in its tile's colour.
    QCOMPARE(overviewPixel(40 * 8 + 4, 8 + 4), Fixtures::tileColour(m_state->LevelLayout[2 * 256 + 40]));
    frmLevel &level = *m_mdi->levelWindow();
    const QColor yellow(255, 255, 0);
    QCOMPARE(overviewPixel(0, 0), yellow);
    // What the screen gets repainted: the frame's old place as well as its new.
    frmOverview &overview = *m_mdi->overviewWindow();
    // Delivers the paint events still waiting from the opening, which would otherwise count as
    // repaints caused by the scroll bar.
    QCoreApplication::processEvents();
    QRegion repainted;
    PaintWatcher watcher(repainted);
    overview.installEventFilter(&watcher);
    level.Horizontal()->setValue(10);
    QTRY_VERIFY(repainted.contains(QPoint(80, 0)));
    // These are two opposite corners of the old frame at (0, 0). If they were not repainted, the
    // old frame would stay on the screen, although a freshly taken picture of the window would not
    // show it.
    QVERIFY(repainted.contains(QPoint(0, 0)) && repainted.contains(QPoint(31, 23)));
    overview.removeEventFilter(&watcher);
    QCOMPARE(m_mdi->overviewWindow()->view(), (OverviewGeometry::ViewPosition{10, 0}));
    QCOMPARE(overviewPixel(80, 0), yellow);
    QVERIFY(overviewPixel(0, 0) != yellow);
    level.Vertical()->setValue(13);
    // v = 13 puts the frame's top at pixel 104, so its 24 pixels end at 127, the last line of the
    // overview.
    QCOMPARE(overviewPixel(80, 104), yellow);
    QVERIFY(overviewPixel(80, 0) != yellow);
}

// A byte is marked while it differs from the layout last loaded or saved. The test takes one byte
// through placing, undo, redo, saving and another undo, and looks at the mark on its corner and at
// the tile's colour inside.
void FrmOverviewTest::changedBytesAreMarked()
{
    chooseTileset(m_a + "/a.sts");
    showOverview();
    frmLevel &level = *m_mdi->levelWindow();
    frmList &palette = *m_mdi->paletteWindow();
    level.scrollTo(10, 2);
    // Cell 5 at (10, 2) is byte (4, 11), index 1035: pixels 88..95 by 24..31.
    const quint8 before = m_state->LevelLayout[1035];
    // One more than the tile already there, so that placing it is sure to change the byte. The
    // cast wraps FF to 00.
    palette.chooseTile(quint8(before + 1));
    const QColor magenta(255, 0, 255);
    QVERIFY(overviewPixel(88, 24) != magenta);

    QTest::mouseClick(level.mapTile(5), Qt::LeftButton);
    QCOMPARE(m_state->LevelLayout[1035], quint8(before + 1));
    // The placed tile may be one that no byte held before. Its picture then has to be read before
    // its colour can be compared.
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QCOMPARE(overviewPixel(88, 24), magenta);
    QCOMPARE(overviewPixel(91, 28), Fixtures::tileColour(quint8(before + 1)));

    m_session->undoStack().undo();
    QVERIFY(overviewPixel(88, 24) != magenta);
    QCOMPARE(overviewPixel(91, 28), Fixtures::tileColour(before));
    m_session->undoStack().redo();
    QCOMPARE(overviewPixel(88, 24), magenta);

    // Saving makes the current layout the one to compare with: the byte keeps its new tile and
    // loses its mark.
    level.cmdWriteState()->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::Information).last(),
             QStringLiteral("Savestate written successfully."));
    QCOMPARE(overviewPixel(91, 28), Fixtures::tileColour(quint8(before + 1)));
    QVERIFY(overviewPixel(88, 24) != magenta);
    // Undone after the save, the byte differs from the saved layout again.
    m_session->undoStack().undo();
    QCOMPARE(overviewPixel(88, 24), magenta);
}

void FrmOverviewTest::hoverNamesTheByte()
{
    // Set before the overview is shown. 780 is 3 * 256 + 12, the byte that pixel (100, 20) lies
    // on: column 100 / 8 = 12, row 20 / 8 + 1 = 3.
    m_state->LevelLayout[780] = 0x2A;
    chooseTileset(m_a + "/a.sts");
    showOverview();
    frmOverview &overview = *m_mdi->overviewWindow();
    QSignalSpy hovered(&overview, &frmOverview::hoverTextChanged);
    // Row 3, column 12.
    QTest::mouseMove(&overview, QPoint(100, 20));
    QTRY_COMPARE(hovered.count(), 1);
    const QString text = QStringLiteral("Tile 2A (a2A.gif), row 3, column 12, layout index 780");
    QCOMPARE(hovered.last().first().toString(), text);
    QCOMPARE(overview.toolTip(), text);
    QTest::mouseMove(&overview, QPoint(20, 125)); // row 16, column 2
    // Row 16 holds only one byte of the layout, index 4096 in column 0. Column 2 would be index
    // 4098, so the overview names no tile there although the place is drawn.
    QTRY_COMPARE(hovered.count(), 2);
    QCOMPARE(hovered.last().first().toString(), QStringLiteral("Outside the layout"));
    QCOMPARE(m_mdi->hoverStatus()->text(), QStringLiteral("Outside the layout"));

    // The chooser names the tile under a still-moving pointer, no button held.
    m_mdi->tilesAction()->trigger();
    frmTiles &tiles = *m_mdi->tilesWindow();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    // The chooser's grid repeats every 29 pixels, a line of 1 and a picture of 28. The picture in
    // column c starts at 1 + c * 29, here at 291, and the 10 goes well inside it.
    QTest::mouseMove(&tiles, QPoint(1 + 10 * 29 + 10, 1 + 2 * 29 + 10)); // row 2, column 10: tile 2A
    QTRY_COMPARE(tiles.toolTip(), QStringLiteral("Tile 2A (a2A.gif)"));
    QCOMPARE(m_mdi->hoverStatus()->text(), QStringLiteral("Tile 2A (a2A.gif)"));
}

void FrmOverviewTest::aPlacedTileGetsItsPicture_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("overview shown") << true;
    QTest::newRow("overview hidden again") << false;
}

// The layout is filled with one tile, so the overview needs only that tile's picture when it is
// shown. Placing EE then makes it need a second one.
void FrmOverviewTest::aPlacedTileGetsItsPicture()
{
    QFETCH(bool, shown);
    m_state->LevelLayout.fill(0x10);
    chooseTileset(m_a + "/a.sts");
    showOverview();
    // The second trigger unchecks the action and hides the window. The overview then exists but is
    // hidden, which is not the same case as an overview never opened.
    if (!shown)
        m_mdi->overviewAction()->trigger();
    QCOMPARE(m_mdi->overviewWindow()->isVisible(), shown);
    // A tile no byte held when the overview was shown: its picture is read
    // once it is placed. Cell 5 at (0, 0) is row 2, column 1.
    m_state->CurrentTile = 0xEE;
    m_mdi->levelWindow()->PlaceTile(5);
    if (!shown) {
        // Hidden, nothing is read for it.
        QCoreApplication::processEvents();
        // The events are run first, so that a read started later from the event loop would be
        // noticed too.
        QCOMPARE(m_mdi->thumbnails().thumbnail(0xEE).status, TileThumbnails::Status::NotRead);
        return;
    }
    QTRY_COMPARE(m_mdi->thumbnails().thumbnail(0xEE).status, TileThumbnails::Status::Ready);
    QCoreApplication::processEvents();
    QCOMPARE(overviewPixel(1 * 8 + 4, 1 * 8 + 4), Fixtures::tileColour(0xEE));
}

// The arrival of a picture may repaint only the bytes that hold its tile. With the layout filled
// with 10 and a single EE, one square of 8 by 8 pixels is concerned.
void FrmOverviewTest::anArrivalRepaintsItsBytesAlone()
{
    m_state->LevelLayout.fill(0x10);
    chooseTileset(m_a + "/a.sts");
    showOverview();
    frmOverview &overview = *m_mdi->overviewWindow();
    QRegion repainted;
    PaintWatcher watcher(repainted);
    overview.installEventFilter(&watcher);
    // Cell 5 at (0, 0) is row 2, column 1: pixels 8..15 by 8..15.
    m_state->CurrentTile = 0xEE;
    m_mdi->levelWindow()->PlaceTile(5);
    QTRY_COMPARE(m_mdi->thumbnails().thumbnail(0xEE).status, TileThumbnails::Status::Ready);
    QTRY_VERIFY(repainted.contains(QPoint(12, 12)));
    // Lets any further paint event arrive before the test looks for places that must not have been
    // painted.
    QCoreApplication::processEvents();
    overview.removeEventFilter(&watcher);
    // One point lies far to the right, the other in the byte's own column but further down. A
    // repaint of the whole window or of the whole column would be caught.
    QVERIFY(!repainted.contains(QPoint(500, 60)));
    QVERIFY(!repainted.contains(QPoint(12, 100)));
    QCOMPARE(overviewPixel(12, 12), Fixtures::tileColour(0xEE));
    QCOMPARE(overviewPixel(500, 60), Fixtures::tileColour(0x10));
}

// The opposite case: every byte holds the arriving tile, so the whole overview has to be
// repainted, up to its last pixel.
void FrmOverviewTest::aPictureOfEveryByteRepaintsThemAll()
{
    m_state->LevelLayout.fill(0x10);
    chooseTileset(m_a + "/a.sts");
    QRegion repainted;
    PaintWatcher watcher(repainted);
    // What is painted from the moment the one picture arrives.
    connect(&m_mdi->thumbnails(), &TileThumbnails::pictureArrived, this, [&] { repainted = QRegion(); });
    // showOverview() would wait until the picture is there, too late to watch. The action makes
    // the window, so the watcher can be installed only after it, and the picture's arrival is then
    // awaited below.
    m_mdi->overviewAction()->trigger();
    m_mdi->overviewWindow()->installEventFilter(&watcher);
    QTRY_COMPARE(m_mdi->thumbnails().thumbnail(0x10).status, TileThumbnails::Status::Ready);
    QTRY_VERIFY(repainted.contains(QPoint(500, 60)));
    // The layout's 128 columns and 16 rows of 8 pixels make 1024 by 128, so these are the first
    // and the last pixel.
    QVERIFY(repainted.contains(QPoint(0, 0)) && repainted.contains(QPoint(1023, 127)));
    m_mdi->overviewWindow()->removeEventFilter(&watcher);
}

// Tile FF chosen in the chooser, as the user sees it: the palette's bar at
// 251, the pictures of 251 to 255 read in that order, FF current, in the
// fifth entry, the sample and the big picture, and framed in the chooser.
void FrmOverviewTest::tileFFIsChosen()
{
    // Expects that the caller has chosen tileset a, made the chooser and reset the loader just
    // before the choice, because the list of names has to hold this one refill and nothing else.
    frmList &palette = *m_mdi->paletteWindow();
    // The palette shows five tiles from the bar's value on, so 251 is the last position, with FF
    // as its fifth entry.
    QCOMPARE(palette.vScroll()->value(), 251);
    QStringList refill;
    for (int tile = 251; tile < 256; ++tile)
        refill << m_a + '/' + Expected::pictureName("a", quint8(tile));
    QCOMPARE(m_loader.names, refill);
    QCOMPARE(m_state->CurrentTile, quint8(0xFF));
    QCOMPARE(palette.imgList(4)->picture().tile, quint8(0xFF));
    // Equal cache keys mean that the images share the same data. The sample and the big picture
    // thus show the entry's own picture and not one read again.
    QCOMPARE(palette.imgSample()->picture().image.cacheKey(), palette.imgList(4)->picture().image.cacheKey());
    QCOMPARE(palette.Picture1()->picture().image.cacheKey(), palette.imgList(4)->picture().image.cacheKey());
    QCOMPARE(palette.imgSample()->picture().image.pixelColor(0, 0), Fixtures::tileColour(0xFF));
    QCOMPARE(m_mdi->currentTileStatus()->text(), QStringLiteral("Current tile: FF"));
    QCOMPARE(m_mdi->tilesWindow()->framedTile(), std::optional<quint8>(0xFF));
}

// Covers both ways a choice can go. Near the end the bar stops at 251 and the tile becomes a later
// entry; elsewhere the bar goes to the tile itself and entry 0 is current.
void FrmOverviewTest::chooserClickOnTileFF()
{
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    frmTiles &tiles = *m_mdi->tilesWindow();
    QVERIFY(tiles.isVisible());
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    frmList &palette = *m_mdi->paletteWindow();
    m_loader.reset();

    // Tile FF: row 15, column 15 of the grid, pixels 436..463.
    QTest::mouseClick(&tiles, Qt::LeftButton, {}, QPoint(450, 450));
    // The click at 450 is the middle of the last picture: 1 + 15 * 29 = 436, plus 14.
    tileFFIsChosen();
    // The fifth entry's border is coloured, the others' are not.
    const QColor marked = palette.palette().color(QPalette::Highlight);
    QCOMPARE(onScreen(palette.imgList(4)).pixelColor(0, 0), marked);
    QVERIFY(onScreen(palette.imgList(3)).pixelColor(0, 0) != marked);

    // A tile in the middle: the bar goes to it and entry 0 is current.
    QTest::mouseClick(&tiles, Qt::LeftButton, {}, QPoint(1 + 2 * 29 + 10, 1 + 1 * 29 + 10)); // tile 12
    QCOMPARE(palette.vScroll()->value(), 0x12);
    QCOMPARE(m_state->CurrentTile, quint8(0x12));
    QCOMPARE(palette.imgSample()->picture().tile, quint8(0x12));
    QCOMPARE(onScreen(palette.imgList(0)).pixelColor(0, 0), marked);
    QVERIFY(onScreen(palette.imgList(4)).pixelColor(0, 0) != marked);
}

// A choice made in the palette has to move the chooser's frame. Tile 3 starts at pixel 1 + 3 * 29
// = 88, and the line to its left is 87.
void FrmOverviewTest::chooserFramesTheCurrentTile()
{
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    frmTiles &tiles = *m_mdi->tilesWindow();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QCOMPARE(tiles.framedTile(), std::optional<quint8>(0));
    // The screen gets the frame's old place repainted as well as its new.
    QCoreApplication::processEvents();
    // Declared after the waiting events have run, so the region holds only what the click causes.
    QRegion repainted;
    PaintWatcher watcher(repainted);
    tiles.installEventFilter(&watcher);
    QTest::mouseClick(m_mdi->paletteWindow()->imgList(3), Qt::LeftButton);
    QCOMPARE(tiles.framedTile(), std::optional<quint8>(3));
    QTRY_VERIFY(repainted.contains(QPoint(87, 10)));
    // Pixel 0 is the line left of tile 0, part of the old frame.
    QVERIFY(repainted.contains(QPoint(0, 10)));
    tiles.removeEventFilter(&watcher);
    const QImage image = onScreen(&tiles);
    const QColor frame(Qt::white);
    // Tile 3's picture lies at pixels 88..115 by 1..28; the frame takes the
    // line around it and the picture's outermost pixels in white, the next
    // pixels in black.
    QCOMPARE(image.pixelColor(87, 10), frame);
    QCOMPARE(image.pixelColor(88, 10), frame);
    QCOMPARE(image.pixelColor(89, 10), QColor(Qt::black));
    QCOMPARE(image.pixelColor(115, 28), frame);
    QCOMPARE(image.pixelColor(114, 27), QColor(Qt::black));
    QCOMPARE(image.pixelColor(100, 1), frame);
    QCOMPARE(image.pixelColor(100, 2), QColor(Qt::black));
    QCOMPARE(image.pixelColor(100, 3), Fixtures::tileColour(3));
    QCOMPARE(image.pixelColor(90, 10), Fixtures::tileColour(3));
    QCOMPARE(image.pixelColor(100, 15), Fixtures::tileColour(3));
    // Tile 0 shows its plain picture again, and the line beside it is black as the rest of the
    // grid.
    QCOMPARE(image.pixelColor(10, 15), Fixtures::tileColour(0));
    QCOMPARE(image.pixelColor(0, 15), QColor(Qt::black));
    // The grid's last line, after the sixteenth column and row.
    QCOMPARE(image.size(), QSize(465, 465));
    QCOMPARE(image.pixelColor(464, 15), QColor(Qt::black));
    QCOMPARE(image.pixelColor(15, 464), QColor(Qt::black));
}

// A tile's number is its place in the grid: the first hex digit is the row, the second the column.
// Left and Right change the second digit, Up and Down the first, and both stop at 0 and F.
void FrmOverviewTest::chooserCursorKeys_data()
{
    QTest::addColumn<int>("start"); // the current tile, where the cursor starts
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("tile");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Right") << 0x12 << int(Qt::Key_Right) << none << 0x13;
    QTest::newRow("Left") << 0x12 << int(Qt::Key_Left) << none << 0x11;
    QTest::newRow("Down") << 0x12 << int(Qt::Key_Down) << none << 0x22;
    QTest::newRow("Up") << 0x12 << int(Qt::Key_Up) << none << 0x02;
    // Without this stop, Left from 10 would go on to 0F, the end of the row above.
    QTest::newRow("Left stops at the row's start") << 0x10 << int(Qt::Key_Left) << none << 0x10;
    QTest::newRow("Right stops at the row's end") << 0x1F << int(Qt::Key_Right) << none << 0x1F;
    QTest::newRow("Up stops at the top") << 0x05 << int(Qt::Key_Up) << none << 0x05;
    QTest::newRow("Down stops at the bottom") << 0xF5 << int(Qt::Key_Down) << none << 0xF5;
    QTest::newRow("Home") << 0x47 << int(Qt::Key_Home) << none << 0x40;
    QTest::newRow("End") << 0x47 << int(Qt::Key_End) << none << 0x4F;
    // Page Up and Page Down go to the first and the last row and keep the column: 47 becomes 07
    // and F7.
    QTest::newRow("Page Up") << 0x47 << int(Qt::Key_PageUp) << none << 0x07;
    QTest::newRow("Page Down") << 0x47 << int(Qt::Key_PageDown) << none << 0xF7;
    QTest::newRow("Ctrl+Home") << 0x47 << int(Qt::Key_Home) << ctrl << 0x00;
    QTest::newRow("Ctrl+End") << 0x47 << int(Qt::Key_End) << ctrl << 0xFF;
}

// Moving the cursor is kept apart from choosing: the status line names the new tile, while the
// current tile stays the one at the start.
void FrmOverviewTest::chooserCursorKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, tile);
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    frmTiles &tiles = *m_mdi->tilesWindow();
    // Called with the chooser already open, since a choice in the palette also puts the chooser's
    // cursor on that tile.
    m_mdi->paletteWindow()->chooseTile(quint8(start));
    QCOMPARE(tiles.cursor(), quint8(start));
    QTest::keyClick(&tiles, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(tiles.cursor(), quint8(tile));
    // The status line names the tile under the cursor; nothing is chosen yet.
    const QString hex = QString::number(tile, 16).toUpper();
    // QString::number() gives no leading zero, so tile 07 is expected as "Tile 7 (a7.gif)". One
    // call of arg() fills in both places marked %1.
    QCOMPARE(m_mdi->hoverStatus()->text(), QStringLiteral("Tile %1 (a%1.gif)").arg(hex));
    QCOMPARE(m_state->CurrentTile, quint8(start));
}

// The cursor is drawn only while the chooser has the focus. It lies over the frame of the current
// tile, which has to stay visible when both are on the same tile.
void FrmOverviewTest::chooserCursorShowsWithTheFocus()
{
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    frmTiles &tiles = *m_mdi->tilesWindow();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    const QColor cyan(0, 255, 255);
    // On the current tile, 0: cyan with white inside.
    tiles.setFocus();
    // The focus may be given only after some events have run, so it is waited for rather than
    // tested once.
    QTRY_VERIFY(tiles.hasFocus());
    QImage image = onScreen(&tiles);
    QCOMPARE(image.pixelColor(0, 10), cyan);
    QCOMPARE(image.pixelColor(2, 10), QColor(Qt::white));
    // On tile 1 (pixels 30..57): cyan there, tile 0 white again.
    QTest::keyClick(&tiles, Qt::Key_Right);
    // Tile 1 has its line at pixel 29 and its picture from 30 to 57. The cursor takes 29 and 30 in
    // cyan and 31 in black, and the picture shows from 32 on.
    image = onScreen(&tiles);
    QCOMPARE(image.pixelColor(29, 10), cyan);
    QCOMPARE(image.pixelColor(30, 10), cyan);
    QCOMPARE(image.pixelColor(31, 10), QColor(Qt::black));
    QCOMPARE(image.pixelColor(32, 10), Fixtures::tileColour(1));
    QCOMPARE(image.pixelColor(0, 10), QColor(Qt::white));
    // Without the focus, no cursor.
    m_mdi->levelWindow()->setFocus();
    QTRY_VERIFY(!tiles.hasFocus());
    image = onScreen(&tiles);
    QCOMPARE(image.pixelColor(30, 10), Fixtures::tileColour(1));
    // Pixel 58 is the line right of tile 1, black again once the cursor is gone.
    QCOMPARE(image.pixelColor(58, 10), QColor(Qt::black));
}

void FrmOverviewTest::chooserSpaceChoosesAsAClick_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// A choice by key has to end in the same state as a click, so the test shares tileFFIsChosen()
// with chooserClickOnTileFF(). Qt has separate codes for Return and for Enter on the number pad,
// hence the three rows.
void FrmOverviewTest::chooserSpaceChoosesAsAClick()
{
    QFETCH(int, key);
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    frmTiles &tiles = *m_mdi->tilesWindow();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    m_loader.reset();
    // From tile 0 to FF by the keys, then chosen: as the click on FF does.
    QTest::keyClick(&tiles, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End moves only the cursor. Neither the current tile nor the list of reads may change
    // before the choosing key.
    QCOMPARE(m_state->CurrentTile, quint8(0));
    QCOMPARE(m_loader.count(), 0);
    QTest::keyClick(&tiles, Qt::Key(key));
    tileFFIsChosen();
}

// The overview's keys also work while the chooser has the focus. They have to act on an overview
// that was never opened, without showing it and without making the level view or the palette read
// anything.
void FrmOverviewTest::chooserPassesTheOverviewKeysOn()
{
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    frmTiles &tiles = *m_mdi->tilesWindow();
    m_loader.reset();
    // The overview not yet made takes Ctrl+A's selection, then the tool,
    // and shows them when it is shown.
    QTest::keyClick(&tiles, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(m_mdi->overviewWindow());
    // The rectangle is in bytes, not pixels: from column 0, row 1, 128 columns wide and 16 rows
    // high, which is everything the overview draws.
    QCOMPARE(m_mdi->overviewWindow()->selection(), std::optional(QRect(0, 1, 128, 16)));
    QTest::keyClick(&tiles, Qt::Key_F);
    QVERIFY(!m_mdi->overviewFrame()->isVisible());
    QCOMPARE(m_mdi->overviewWindow()->tool(), OverviewToolKind::Fill);
    QCOMPARE(m_mdi->statusBar()->currentMessage(), QStringLiteral("Overview tool: Fill"));
    QCOMPARE(m_loader.count(), 0);
    const std::pair<Qt::Key, OverviewToolKind> toolKeys[] = {
        {Qt::Key_N, OverviewToolKind::Navigate}, {Qt::Key_B, OverviewToolKind::Brush},
        {Qt::Key_R, OverviewToolKind::Rectangle}, {Qt::Key_F, OverviewToolKind::Fill},
        {Qt::Key_S, OverviewToolKind::Select},
    };
    // The tool before the loop is Fill and each key asks for a different one than the step before,
    // so a key that did nothing would be noticed.
    for (const auto &[toolKey, kind] : toolKeys) {
        QTest::keyClick(&tiles, toolKey);
        QCOMPARE(m_mdi->overviewWindow()->tool(), kind);
    }
    QTest::keyClick(&tiles, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_mdi->overviewWindow()->selection(), std::optional(QRect(0, 1, 128, 16)));
    const auto before = m_state->LevelLayout;
    QTest::keyClick(&tiles, Qt::Key_Delete);
    QCOMPARE(m_mdi->statusBar()->currentMessage(),
             QStringLiteral("Nothing deleted: every place in the level holds a tile; place another tile over it instead."));
    // Compared as a whole with the copy taken before the key, so no byte anywhere may have
    // changed.
    QCOMPARE(m_state->LevelLayout, before);
    m_mdi->overviewAction()->trigger();
    QVERIFY(m_mdi->overviewFrame()->isVisible());
    // The tool set while the overview was hidden is still there when it is first shown.
    QCOMPARE(m_mdi->overviewWindow()->tool(), OverviewToolKind::Select);
}

// A choice needs a left press and a left release on the same tile. Each row that chooses nothing
// breaks one of these conditions.
void FrmOverviewTest::chooserTakesOnlyAClickOnOneTile_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("chosen"); // -1: none
    QTest::addColumn<Qt::MouseButton>("pressed");
    QTest::addColumn<Qt::MouseButton>("released");
    const QPoint tile12(1 + 2 * 29 + 10, 1 + 1 * 29 + 10);
    const Qt::MouseButton left = Qt::LeftButton;
    const Qt::MouseButton right = Qt::RightButton;
    QTest::newRow("on one tile") << tile12 << tile12 + QPoint(5, 5) << 0x12 << left << left;
    QTest::newRow("released on the next tile") << tile12 << tile12 + QPoint(29, 0) << -1 << left << left;
    QTest::newRow("released on the tile below") << tile12 << tile12 + QPoint(0, 29) << -1 << left << left;
    // Column 2 covers pixels 59 to 86. So 2 * 29 + 29 = 87 is the line to its right, and 2 * 29 =
    // 58 in the next row is the line to its left.
    QTest::newRow("released on the line between") << tile12 << QPoint(2 * 29 + 29, tile12.y()) << -1 << left << left;
    QTest::newRow("pressed on the line between") << QPoint(2 * 29, tile12.y()) << tile12 << -1 << left << left;
    QTest::newRow("right press, left release") << tile12 << tile12 << -1 << right << left;
    QTest::newRow("left press, right release") << tile12 << tile12 << -1 << left << right;
}

// The events are built by hand, because the press and the release may differ in place and in
// button.
void FrmOverviewTest::chooserTakesOnlyAClickOnOneTile()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(int, chosen);
    QFETCH(Qt::MouseButton, pressed);
    QFETCH(Qt::MouseButton, released);
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    frmTiles &tiles = *m_mdi->tilesWindow();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QSignalSpy spy(&tiles, &frmTiles::tileChosen);
    // A release names the button it lets go, whichever was pressed.
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
        // "button" is the one that caused the event and "held" those still down after it. A move
        // is caused by none, and at the release none is held any more.
        QMouseEvent event(type, at, tiles.mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&tiles, &event);
    };
    send(QEvent::MouseButtonPress, pressed, press, pressed);
    send(QEvent::MouseMove, Qt::NoButton, release, pressed);
    send(QEvent::MouseButtonRelease, released, release, Qt::NoButton);
    QCOMPARE(spy.count(), chosen < 0 ? 0 : 1);
    // The current tile is 0 at the start and no row chooses 0, so 0 here means that nothing was
    // chosen.
    QCOMPARE(int(m_state->CurrentTile), chosen < 0 ? 0 : chosen);
    QCOMPARE(tiles.framedTile(), std::optional<quint8>(chosen < 0 ? 0 : chosen));
}

// A key names the cursor's tile on the status line. The pointer, resting
// on another tile, takes the line back only when it moves.
void FrmOverviewTest::chooserStatusFollowsTheKeysUntilThePointerMoves()
{
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    frmTiles &tiles = *m_mdi->tilesWindow();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    // Before the pointer or a key goes to a tile, the pictures' arrival
    // names none.
    QCOMPARE(m_mdi->hoverStatus()->text(), QString());
    // Puts the cursor on a tile away from the pointer's, so the text shows which of the two the
    // status line follows.
    m_mdi->paletteWindow()->chooseTile(0x47);
    const auto moveTo = [&](QPoint at) {
        // Sent straight to the chooser with no button held, so a move to the place where the
        // pointer already is also reaches it.
        QMouseEvent move(QEvent::MouseMove, at, tiles.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&tiles, &move);
    };
    // Tile 2A: row 2, column 10; tile 2B beside it.
    const QPoint on2A(1 + 10 * 29 + 10, 1 + 2 * 29 + 10);
    moveTo(on2A);
    QCOMPARE(m_mdi->hoverStatus()->text(), QStringLiteral("Tile 2A (a2A.gif)"));
    // The cursor goes from 47 up one row to 37, while the pointer stays on 2A.
    QTest::keyClick(&tiles, Qt::Key_Up);
    QCOMPARE(m_mdi->hoverStatus()->text(), QStringLiteral("Tile 37 (a37.gif)"));
    // The window sends a move where the pointer still is, as after a repaint.
    moveTo(on2A);
    QCOMPARE(m_mdi->hoverStatus()->text(), QStringLiteral("Tile 37 (a37.gif)"));
    moveTo(on2A + QPoint(29, 0));
    QCOMPARE(m_mdi->hoverStatus()->text(), QStringLiteral("Tile 2B (a2B.gif)"));
}

void FrmOverviewTest::chooserHoverWhileThePictureLoads_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // empty: the picture is read
    QTest::newRow("a picture") << "a" << "a2A.gif" << "";
    QTest::newRow("no picture") << "c" << "c2A.gif" << "it is not a GIF file";
}

// The text under a resting pointer has to be brought up to date when the picture's result arrives,
// without another move of the pointer.
void FrmOverviewTest::chooserHoverWhileThePictureLoads()
{
    QFETCH(QString, set);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString folder = m_dir.filePath(set);
    chooseTileset(folder + '/' + set + ".sts");
    m_mdi->tilesAction()->trigger();
    frmTiles &tiles = *m_mdi->tilesWindow();
    // The pointer comes to tile 2A (row 2, column 10) before its picture is there.
    const QPoint at(1 + 10 * 29 + 10, 1 + 2 * 29 + 10);
    QMouseEvent move(QEvent::MouseMove, at, tiles.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&tiles, &move);
    // No event loop runs between opening the chooser and this line, so the picture cannot be there
    // yet. The check makes sure that the first text below really belongs to the waiting state.
    const TileThumbnails::Status loading = m_mdi->thumbnails().thumbnail(0x2A).status;
    QVERIFY(loading == TileThumbnails::Status::NotRead || loading == TileThumbnails::Status::Decoding);
    const QString place = QStringLiteral("Tile 2A (%1)").arg(name);
    QCOMPARE(tiles.toolTip(), place);
    QCOMPARE(m_mdi->hoverStatus()->text(), place);

    // Once it is known, under the still pointer, at once.
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    // The reason follows in the tooltip on a line of its own and on the status line after a
    // semicolon. In the row without a reason the note is left unused.
    const QString note =
        QStringLiteral("Could not read %1: %2.").arg(QDir::toNativeSeparators(folder + '/' + name), reason);
    QCOMPARE(tiles.toolTip(), reason.isEmpty() ? place : place + '\n' + note);
    QCOMPARE(m_mdi->hoverStatus()->text(), reason.isEmpty() ? place : place + "; " + note);
    // Tile 2A's picture lies at pixels 291..318 by 59..86: the picture, or the
    // mark of one that cannot be read.
    QCOMPARE(onScreen(&tiles).pixelColor(293, 73),
             reason.isEmpty() ? Fixtures::tileColour(0x2A) : QColor(48, 16, 16));

    // The pointer gone, the status line says nothing of the chooser.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tiles, &leave);
    QCOMPARE(m_mdi->hoverStatus()->text(), QString());
}

void FrmOverviewTest::newTilesetWhileDecoding_data()
{
    QTest::addColumn<bool>("withOverview"); // shown beside the chooser
    QTest::newRow("chooser and overview") << true;
    QTest::newRow("chooser alone") << false;
}

// The tileset is changed while pictures of the old one are still being decoded. None of them may
// show up in the new one, so the colours of all 256 tiles are compared with those of tileset b.
void FrmOverviewTest::newTilesetWhileDecoding()
{
    QFETCH(bool, withOverview);
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    if (withOverview)
        m_mdi->overviewAction()->trigger();
    // Without work under way the test would not cover the case it is for.
    QVERIFY(m_mdi->thumbnails().decoding() > 0);
    m_loader.reset();
    // Lets the first paint of the chooser pass before the watcher is installed, so that the
    // repaint seen later comes from the change of tileset.
    QCoreApplication::processEvents();
    QRegion repainted;
    PaintWatcher watcher(repainted);
    m_mdi->tilesWindow()->installEventFilter(&watcher);
    chooseTileset(m_b + "/b.sts");
    // The whole chooser is repainted for the new tileset, its grid lines too.
    QTRY_VERIFY(repainted.contains(QPoint(464, 464)));
    m_mdi->tilesWindow()->removeEventFilter(&watcher);
    // The level view and the palette read what they always read.
    QCOMPARE(m_loader.count(), 5 + 12);
    // The count of 5 for the palette and 12 for the view is the same with the overview and the
    // chooser open: their pictures do not go through the counted loader.
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    // Gives a late picture of the old tileset time to arrive and be painted, where its wrong
    // colour would be found.
    QTest::qWait(20);
    const QImage tiles = onScreen(m_mdi->tilesWindow());
    // The probe is the middle of each picture. Tile 2A, 42 in decimal, has column 42 % 16 = 10 and
    // row 42 / 16 = 2 and is read at (305, 73).
    for (int tile = 0; tile < 256; ++tile) {
        const QPoint centre = QPoint(1 + tile % 16 * 29 + 14, 1 + tile / 16 * 29 + 14);
        QCOMPARE(tiles.pixelColor(centre), Fixtures::tileColour(quint8(tile), 1));
    }
    if (!withOverview)
        return;
    const QImage overview = onScreen(m_mdi->overviewWindow());
    // A byte in the first row, one in the third and the last one of the layout, 4096. All three
    // lie away from the frame, which covers columns 0 to 3 of rows 1 to 3.
    for (int index : {256 + 40, 3 * 256 + 100, 4096}) {
        const int row = index / 256, column = index % 256;
        QCOMPARE(overview.pixelColor(column * 8 + 4, (row - 1) * 8 + 4),
                 Fixtures::tileColour(m_state->LevelLayout[index], 1));
    }
}

// Opening the dialog alone must not cost anything. The pictures are dropped only once a new
// tileset has really been chosen.
void FrmOverviewTest::aCancelledTilesetChoiceKeepsThePictures()
{
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    showOverview();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QSignalSpy changed(&m_mdi->thumbnails(), &TileThumbnails::tilesetChanged);
    QRegion repainted;
    PaintWatcher watcher(repainted);
    m_mdi->tilesWindow()->installEventFilter(&watcher);

    // "Change Tileset", cancelled in the file dialog.
    m_prompter.shown.clear();
    m_prompter.files = {QString()};
    m_mdi->levelWindow()->cmdTiles()->click();
    // The list was emptied before, so this one entry shows that the click did open the dialog and
    // the test did not pass for want of one.
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Shown::FileDialog).size(), 1);
    // A repaint that had only been requested would be delivered here, before the region is looked
    // at.
    QCoreApplication::processEvents();
    m_mdi->tilesWindow()->removeEventFilter(&watcher);
    // Nothing is dropped or read again, and the chooser is not painted anew.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_mdi->thumbnails().decoding(), 0);
    for (int tile = 0; tile < 256; ++tile)
        QCOMPARE(m_mdi->thumbnails().thumbnail(quint8(tile)).status, TileThumbnails::Status::Ready);
    QVERIFY(repainted.isEmpty());
    const QImage tiles = onScreen(m_mdi->tilesWindow());
    for (int tile = 0; tile < 256; ++tile) {
        const QPoint centre = QPoint(1 + tile % 16 * 29 + 14, 1 + tile / 16 * 29 + 14);
        QCOMPARE(tiles.pixelColor(centre), Fixtures::tileColour(quint8(tile), 0));
    }
    const QImage overview = onScreen(m_mdi->overviewWindow());
    for (int index : {256 + 40, 3 * 256 + 100, 4096}) {
        const int row = index / 256, column = index % 256;
        QCOMPARE(overview.pixelColor(column * 8 + 4, (row - 1) * 8 + 4),
                 Fixtures::tileColour(m_state->LevelLayout[index], 0));
    }
}

// Closing a frame hides it and unchecks its action, so the window and its content are kept for the
// next time it is shown.
void FrmOverviewTest::closeButtonHides()
{
    chooseTileset(m_a + "/a.sts");
    m_mdi->overviewAction()->trigger();
    m_mdi->tilesAction()->trigger();
    QVERIFY(m_mdi->overviewAction()->isChecked() && m_mdi->overviewFrame()->isVisible());
    QCOMPARE(m_mdi->overviewFrame()->windowTitle(), QStringLiteral(" Overview"));
    QCOMPARE(m_mdi->tilesFrame()->windowTitle(), QStringLiteral(" Tiles"));
    QVERIFY(m_mdi->overviewFrame()->windowFlags() & Qt::WindowCloseButtonHint);

    // close() gives false when the close event is not accepted. The frame is hidden all the same,
    // as the next line checks.
    QVERIFY(m_mdi->overviewFrame()->close() == false);
    QVERIFY(!m_mdi->overviewFrame()->isVisible());
    QVERIFY(!m_mdi->overviewAction()->isChecked());
    m_mdi->tilesFrame()->close();
    QVERIFY(!m_mdi->tilesFrame()->isVisible());
    QVERIFY(!m_mdi->tilesAction()->isChecked());
    // Shown again where they were, none overlapping the palette or the level window.
    m_mdi->overviewAction()->trigger();
    m_mdi->tilesAction()->trigger();
    QVERIFY(m_mdi->overviewFrame()->isVisible() && m_mdi->tilesFrame()->isVisible());
    // Each frame is compared with each of the other three. The titles in the message tell which
    // pair overlaps.
    const QList<QMdiSubWindow *> frames{m_mdi->paletteFrame(), m_mdi->levelFrame(), m_mdi->overviewFrame(),
                                        m_mdi->tilesFrame()};
    for (QMdiSubWindow *a : frames) {
        for (QMdiSubWindow *b : frames) {
            if (a != b)
                QVERIFY2(!a->geometry().intersects(b->geometry()), qPrintable(a->windowTitle() + b->windowTitle()));
        }
    }
    // right() is the last pixel inside the frame, so with a main window 1280 wide it has to stay
    // below 1280.
    QVERIFY(m_mdi->tilesFrame()->geometry().right() < 1280);
    QVERIFY(m_mdi->overviewFrame()->geometry().right() < 1280);
}

void FrmOverviewTest::chooserOpensRightOfTheLevelWindow()
{
    chooseTileset(m_a + "/a.sts");
    m_mdi->tilesAction()->trigger();
    QVERIFY(m_mdi->tilesFrame()->isVisible());
    // 4 pixels right of the level window's frame, level with its top.
    const QRect level = m_mdi->levelFrame()->geometry();
    QCOMPARE(level.top(), 4);
    // right() is the last pixel inside the level frame. The 1 goes to the first pixel outside it,
    // and the 4 is the gap.
    QCOMPARE(m_mdi->tilesFrame()->geometry().topLeft(), QPoint(level.right() + 1 + 4, 4));
}

// The message says why the paste was refused and has to stay long enough to be read, so the real
// time is measured. This test therefore takes about eight seconds.
void FrmOverviewTest::aRefusedPastesReasonStaysItsFullTime()
{
    chooseTileset(m_a + "/a.sts");
    showOverview();
    // The frame holds a pane with the scroll area in it, not the overview directly. The key is
    // sent to that scroll area.
    auto *pane = qobject_cast<OverviewPane *>(m_mdi->overviewFrame()->widget());
    QVERIFY(pane);
    QGuiApplication::clipboard()->setText("a tile map");
    // Started before the key, so that no part of the message's time goes
    // uncounted.
    QElapsedTimer shown;
    shown.start();
    QTest::keyClick(pane->scrollArea(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_mdi->statusBar()->currentMessage(),
             QStringLiteral("Nothing pasted: \"tile\" in line 1 of the clipboard is not a tile number from 00 to FF."));
    // Eight seconds, then the line is free again; the status line's timer
    // may end up to 5 % early.
    QTRY_VERIFY_WITH_TIMEOUT(m_mdi->statusBar()->currentMessage().isEmpty(), 15000);
    // 5 % off 8000 ms leaves 7600, so the limit of 7500 has a little room. The wait above needs
    // its own long limit, since the usual five seconds would end before the message does.
    QVERIFY2(shown.elapsed() >= 7500, qPrintable(QStringLiteral("gone after %1 ms").arg(shown.elapsed())));
}

// The small main window forces the limit: 684 less 4 pixels on either side gives 676. In the large
// one there is room for the overview's full 1024 pixels and its surroundings, and the frame does
// not grow any further.
void FrmOverviewTest::opensNoWiderThanTheWorkArea_data()
{
    QTest::addColumn<QSize>("mainWindow");
    QTest::addColumn<int>("width"); // of the overview's window
    QTest::newRow("small main window") << QSize(684, 360) << 676;
    QTest::newRow("large main window") << QSize(1280, 900) << 1034;
}

void FrmOverviewTest::opensNoWiderThanTheWorkArea()
{
    QFETCH(QSize, mainWindow);
    QFETCH(int, width);
    m_mdi->resize(mainWindow);
    // The new size may take effect only after some events. The overview is opened afterwards,
    // since its width is worked out from the area it finds at that moment.
    QTRY_COMPARE(m_mdi->size(), mainWindow);
    chooseTileset(m_a + "/a.sts");
    m_mdi->overviewAction()->trigger();
    QCOMPARE(m_mdi->overviewFrame()->width(), width);
    // Its left edge where the palette's is, its right edge inside the area.
    QCOMPARE(m_mdi->overviewFrame()->x(), 4);
    // For the small window the frame covers pixels 4 to 679, within the 684 of the main window.
    QVERIFY(m_mdi->overviewFrame()->geometry().right() < m_mdi->mdiArea()->width());
}

// Makes the application object that widgets need and runs the slots. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(FrmOverviewTest)
#include "tst_frmoverview.moc"
