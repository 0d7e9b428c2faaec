/*
 * Checks how the view turns a position in a byte layout into twelve cells of tile pictures, four
 * to a row, and how few pictures it reads in doing so. Each test writes position, flags and layout
 * bytes into a shared editor state, calls the view, and then reads back three things: the state,
 * the cells, and the file names the counting loader recorded. The tile pictures are written once
 * for the whole run, while state, loader and view are rebuilt before each test and each data row.
 * Most tests first settle the view at a known position with a forced draw and drop the reads it
 * caused, so that the later counts belong to the step under test alone.
 */
#include "support/countingloader.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "view/levelview.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Expected::layoutIndex;

// Qt Test runs the private slots as tests, apart from initTestCase, init and those ending in
// _data. A _data slot fills the table for the test of the same name, which then runs once per row,
// so the two names must stay in step.
class LevelViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cellShowsTheByteAtItsIndex_data();
    void cellShowsTheByteAtItsIndex();
    void fullRedrawLoadsAllCellsInRowOrder_data();
    void fullRedrawLoadsAllCellsInRowOrder();
    void oneStepLoadsOnlyUncoveredCells_data();
    void oneStepLoadsOnlyUncoveredCells();
    void walkOfOneStepsKeepsEveryCellRight();
    void forcedRedrawWithStepOneMovesNothing();
    void bothStepsZeroDrawsNothing();
    void twoStepsOrMoreLoadEveryCell_data();
    void twoStepsOrMoreLoadEveryCell();
    void beforeTilesetLoadedOnlyRemembersPosition();
    void withoutFolderNothingHappens();
    void bottomRowPastTheLayoutIsCleared_data();
    void bottomRowPastTheLayoutIsCleared();
    void unreadablePictureIsMarkedAndTheRestGoesOn();
    void sameTileTwiceIsReadTwice();
    void updatesLeaveNothingOpen();

    void placeTile_data();
    void placeTile();
    void placingTheTileACellHoldsShowsItAnew();
    void twoTilesInSeveralCellsEachShowTheirOwn();

private:
    void drawAt(int h, int v);
    void verifyCells(int h, int v);
    QString name(quint8 tile) const { return m_dir.path() + '/' + Expected::pictureName("t", tile); }

    // Lives as long as the test object and is removed with it, so the pictures in it serve all
    // tests. Tests change the state or the loader, not these files.
    QTemporaryDir m_dir;
    std::unique_ptr<EditorState> m_state;
    CountingLoader m_loader;
    // Built on m_state and m_loader, and declared after them so that it is destroyed first.
    std::unique_ptr<LevelView> m_view;
};

void LevelViewTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Cell-sized pictures, which a redraw decodes side by side.
    QString error;
    // The tile number picks the colour, so one pixel is enough to tell later which picture a cell
    // really holds.
    const bool written = Fixtures::writeTilePictures(m_dir.path(), "t", [](quint8 tile) {
        QImage image(128, 128, QImage::Format_RGB32);
        image.fill(Fixtures::tileColour(tile));
        return image;
    }, &error);
    QVERIFY2(written, qPrintable(error));
}

// Gives each test and each data row a fresh start; a failing name or a changed layout byte does
// not reach the next one.
void LevelViewTest::init()
{
    m_state = std::make_unique<EditorState>();
    ViewGeometry::SetLayoutConstants(*m_state);
    m_state->TilePrefix = "t";
    // The view takes the picture folder from this path: everything up to and including the last
    // slash ends up in TileFolder.
    m_state->TilesetFile = m_dir.filePath("set.sts");
    m_state->TilesetLoaded = true;
    // Gives the twelve cells of a full window twelve different bytes, so a cell showing its
    // neighbour's picture is noticed. One column adds 11 and one row adds 37, modulo 256: row 3,
    // column 12 holds 3 * 37 + 12 * 11 = 243.
    for (int i = 0; i < EditorState::LayoutSize; ++i)
        m_state->LevelLayout[i] = quint8((i / 256) * 37 + (i % 256) * 11);
    m_loader = CountingLoader();
    m_view = std::make_unique<LevelView>(*m_state, m_loader);
}

// Puts the view at (h, v) by a forced full redraw, then forgets the reads.
void LevelViewTest::drawAt(int h, int v)
{
    // The flag makes the result independent of what the view showed before. The draw sets it back
    // to 0, so the next DrawView is free to shift cells again.
    m_state->ForceRedraw = 1;
    QVERIFY(m_view->DrawView(h, v));
    m_loader.reset();
}

// Every cell shows the picture of the byte behind it, or nothing past the layout.
void LevelViewTest::verifyCells(int h, int v)
{
    for (int cell = 0; cell < 12; ++cell) {
        const int index = layoutIndex(cell, h, v);
        const TilePicture &picture = m_view->cell(cell);
        // Index 4096 itself still counts as part of the layout. At (0, 13) cell 8 has index 4096
        // and shows a picture, while cell 9 has 4097 and must be empty.
        if (index > 4096) {
            QVERIFY2(picture.isEmpty(), qPrintable(QString("cell %1").arg(cell)));
            continue;
        }
        const quint8 tile = m_state->LevelLayout[index];
        QVERIFY2(picture.kind == TilePicture::Kind::Picture, qPrintable(QString("cell %1").arg(cell)));
        QCOMPARE(picture.tile, tile);
        QCOMPARE(picture.fileName, name(tile));
        // The name alone would not show that the right image was decoded. The pictures are filled
        // with one colour, so any pixel would do.
        QCOMPARE(QColor(picture.image.pixel(3, 3)), Fixtures::tileColour(tile));
    }
}

void LevelViewTest::cellShowsTheByteAtItsIndex_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("tile");
    QTest::addColumn<QString>("picture");
    // Indexes and names are written out here rather than computed, which pins the mapping itself.
    // The index is (v + cell / 4 + 1) * 256 + h + cell % 4: cell 0 at (12, 2) gives 3 * 256 + 12 =
    // 780, and cell 5 at (11, 4) gives 6 * 256 + 12 = 1548. The name carries the byte in
    // upper-case hex without a leading zero, so 10 becomes tA.gif.
    QTest::newRow("cell 0 at (12, 2)") << 0 << 12 << 2 << 780 << 0x2A << "t2A.gif";
    QTest::newRow("cell 11 at the origin") << 11 << 0 << 0 << 771 << 10 << "tA.gif";
    QTest::newRow("cell 5 at (11, 4)") << 5 << 11 << 4 << 1548 << 16 << "t10.gif";
    QTest::newRow("cell 3 at (124, 0)") << 3 << 124 << 0 << 383 << 0 << "t0.gif";
    QTest::newRow("cell 8 at (0, 13)") << 8 << 0 << 13 << 4096 << 255 << "tFF.gif";
}

void LevelViewTest::cellShowsTheByteAtItsIndex()
{
    QFETCH(int, cell);
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(int, index);
    QFETCH(int, tile);
    QFETCH(QString, picture);
    m_state->LevelLayout[index] = quint8(tile);
    m_state->ForceRedraw = 1;
    QVERIFY(m_view->DrawView(h, v));
    QCOMPARE(m_view->cell(cell).kind, TilePicture::Kind::Picture);
    QCOMPARE(m_view->cell(cell).tile, quint8(tile));
    QCOMPARE(m_view->cell(cell).fileName, m_dir.path() + '/' + picture);
}

void LevelViewTest::fullRedrawLoadsAllCellsInRowOrder_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::newRow("origin") << 0 << 0;
    QTest::newRow("right end") << 124 << 0;
    QTest::newRow("middle") << 62 << 6;
    // From v 12 the bottom row starts at 15 * 256 = 3840, so even at h 124 its last cell, 3967,
    // lies inside the layout.
    QTest::newRow("lowest full row") << 124 << 12;
}

void LevelViewTest::fullRedrawLoadsAllCellsInRowOrder()
{
    QFETCH(int, h);
    QFETCH(int, v);
    m_state->ForceRedraw = 1;
    QVERIFY(m_view->DrawView(h, v));
    QCOMPARE(m_state->ForceRedraw, 0);
    // The casts are needed because QCOMPARE wants both sides to have the same type.
    QCOMPARE(m_state->LastHorz, qint16(h));
    QCOMPARE(m_state->LastVert, qint16(v));
    QCOMPARE(m_state->TileFolder, m_dir.path() + '/');
    QStringList expected;
    for (int cell = 0; cell < 12; ++cell)
        expected << name(m_state->LevelLayout[layoutIndex(cell, h, v)]);
    // Compares order as well as content: the loader must be asked for cell 0 first and cell 11
    // last, even though pictures are decoded side by side.
    QCOMPARE(m_loader.names, expected);
    verifyCells(h, v);
}

void LevelViewTest::oneStepLoadsOnlyUncoveredCells_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<QList<int>>("loaded");
    QTest::newRow("left") << 9 << 5 << QList<int>{0, 4, 8};
    QTest::newRow("right") << 11 << 5 << QList<int>{3, 7, 11};
    QTest::newRow("up") << 10 << 4 << QList<int>{0, 1, 2, 3};
    QTest::newRow("down") << 10 << 6 << QList<int>{8, 9, 10, 11};
}

void LevelViewTest::oneStepLoadsOnlyUncoveredCells()
{
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(QList<int>, loaded);
    drawAt(10, 5);
    // A cache key stays with an image when it is copied or moved, while a newly decoded image gets
    // a new one. Equal keys therefore prove that a cell was shifted and not read again.
    std::array<qint64, 12> before;
    for (int cell = 0; cell < 12; ++cell)
        before[cell] = m_view->cell(cell).image.cacheKey();

    QVERIFY(m_view->DrawView(h, v));

    QStringList expected;
    for (int cell : loaded)
        expected << name(m_state->LevelLayout[layoutIndex(cell, h, v)]);
    QCOMPARE(m_loader.names, expected);
    verifyCells(h, v);
    // The cells that stay visible show the very pictures decoded before.
    for (int cell = 0; cell < 12; ++cell) {
        if (loaded.contains(cell))
            continue;
        // Finds the cell that held this picture before the step. One step right, to (11, 5), gives
        // cell 0 the picture of cell 1; one step up, to (10, 4), gives cell 4 that of cell 0.
        const int from = cell + (h - 10) + (v - 5) * 4;
        QCOMPARE(m_view->cell(cell).image.cacheKey(), before[from]);
    }
}

void LevelViewTest::walkOfOneStepsKeepsEveryCellRight()
{
    int h = 60, v = 6;
    drawAt(h, v);
    // The fixed seed repeats the same walk on every run, so a failure can be reproduced.
    QRandomGenerator random(42);
    for (int i = 0; i < 300; ++i) {
        const bool horizontal = random.bounded(2) == 0;
        const int step = random.bounded(2) == 0 ? -1 : 1;
        int &value = horizontal ? h : v;
        // Within these limits no cell falls past the layout, so a step reads exactly one column of
        // 3 or one row of 4. At v 13 the counts would be smaller.
        const int limit = horizontal ? 124 : 12;
        if (value + step < 0 || value + step > limit)
            continue;
        value += step;
        m_loader.reset();
        QVERIFY(m_view->DrawView(h, v));
        QCOMPARE(m_loader.count(), horizontal ? 3 : 4);
        verifyCells(h, v);
    }
}

// The position differs by one step only, which would normally read 3 pictures; the flag must win
// and have all 12 read.
void LevelViewTest::forcedRedrawWithStepOneMovesNothing()
{
    drawAt(1, 0);
    m_state->ForceRedraw = 1;
    QVERIFY(m_view->DrawView(0, 0));
    QCOMPARE(m_loader.count(), 12);
    QCOMPARE(m_state->ForceRedraw, 0);
    verifyCells(0, 0);
}

void LevelViewTest::bothStepsZeroDrawsNothing()
{
    drawAt(7, 3);
    QVERIFY(m_view->DrawView(7, 3)); // still asks for the repaint
    QCOMPARE(m_loader.count(), 0);
    verifyCells(7, 3);
}

void LevelViewTest::twoStepsOrMoreLoadEveryCell_data()
{
    // From (7, 3) to (h, v).
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::newRow("two right") << 9 << 3;
    QTest::newRow("two left") << 5 << 3;
    QTest::newRow("two down") << 7 << 5;
    QTest::newRow("two up") << 7 << 1;
    // One axis moving by two is enough for a full load, even when the other moves by only one.
    QTest::newRow("one left, two up") << 6 << 1;
    QTest::newRow("far away") << 100 << 10;
}

void LevelViewTest::twoStepsOrMoreLoadEveryCell()
{
    QFETCH(int, h);
    QFETCH(int, v);
    drawAt(7, 3);
    QVERIFY(m_view->DrawView(h, v));
    QCOMPARE(m_loader.count(), 12);
    verifyCells(h, v);
}

// The draw still reports success and records position and folder, but reads nothing, and the cells
// of the new view stay empty.
void LevelViewTest::beforeTilesetLoadedOnlyRemembersPosition()
{
    m_state->TilesetLoaded = false;
    QVERIFY(m_view->DrawView(62, 6));
    QCOMPARE(m_state->LastHorz, qint16(62));
    QCOMPARE(m_state->LastVert, qint16(6));
    QCOMPARE(m_state->TileFolder, m_dir.path() + '/');
    QCOMPARE(m_loader.count(), 0);
    for (int cell = 0; cell < 12; ++cell)
        QVERIFY(m_view->cell(cell).isEmpty());
}

void LevelViewTest::withoutFolderNothingHappens()
{
    drawAt(3, 2);
    // A name without a directory part yields an empty folder. DrawView then returns false and
    // leaves position, flag and cells as they were, so the pending redraw is not lost; TileFolder
    // alone changes.
    m_state->TilesetFile = "*.sts";
    m_state->ForceRedraw = 1;
    QVERIFY(!m_view->DrawView(50, 9));
    QCOMPARE(m_state->TileFolder, QString());
    QCOMPARE(m_state->LastHorz, qint16(3));
    QCOMPARE(m_state->LastVert, qint16(2));
    QCOMPARE(m_state->ForceRedraw, 1);
    QCOMPARE(m_loader.count(), 0);
    verifyCells(3, 2);
}

void LevelViewTest::bottomRowPastTheLayoutIsCleared_data()
{
    QTest::addColumn<int>("fromH");
    QTest::addColumn<int>("fromV");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("reads");
    // At v 13 the bottom row starts at index 4096, so it has one valid cell at h 0 and none
    // further right. That gives 8 + 1 = 9 reads at h 0 and 8 at h 5. A step left uncovers cells 0,
    // 4 and 8: three reads at h 0, two at h 4, where cell 8 would be 4100.
    QTest::newRow("full redraw, h 0") << 40 << 2 << 0 << 9;  // cell 8 is index 4096
    QTest::newRow("full redraw, h 5") << 40 << 2 << 5 << 8;
    QTest::newRow("down to 13, h 0") << 0 << 12 << 0 << 1;   // only cell 8 of the new row
    QTest::newRow("down to 13, h 7") << 7 << 12 << 7 << 0;
    QTest::newRow("left to h 0") << 1 << 13 << 0 << 3;
    QTest::newRow("left to h 4") << 5 << 13 << 4 << 2;
    QTest::newRow("right to h 9") << 8 << 13 << 9 << 2;
}

void LevelViewTest::bottomRowPastTheLayoutIsCleared()
{
    QFETCH(int, fromH);
    QFETCH(int, fromV);
    QFETCH(int, h);
    QFETCH(int, reads);
    drawAt(fromH, fromV);
    QVERIFY(m_view->DrawView(h, 13));
    QCOMPARE(m_loader.count(), reads);
    verifyCells(h, 13);
}

void LevelViewTest::unreadablePictureIsMarkedAndTheRestGoesOn()
{
    const int h = 20, v = 4;
    const quint8 broken = m_state->LevelLayout[layoutIndex(5, h, v)];
    // The layout pattern gives cell 5 a byte no other cell in this window has, so one failing name
    // marks exactly one cell.
    m_loader.failing.insert(name(broken));
    m_state->ForceRedraw = 1;
    QVERIFY(m_view->DrawView(h, v));
    QCOMPARE(m_loader.count(), 12);
    for (int cell = 0; cell < 12; ++cell) {
        const TilePicture &picture = m_view->cell(cell);
        const quint8 tile = m_state->LevelLayout[layoutIndex(cell, h, v)];
        QCOMPARE(picture.tile, tile);
        QCOMPARE(picture.kind, tile == broken ? TilePicture::Kind::Unreadable : TilePicture::Kind::Picture);
    }
    // A shift hands the mark on like any picture.
    QVERIFY(m_view->DrawView(h + 1, v));
    // One step right moves cell 5 to cell 4, and both the mark and the file name must travel with
    // it.
    QCOMPARE(m_view->cell(4).kind, TilePicture::Kind::Unreadable);
    QCOMPARE(m_view->cell(4).fileName, name(broken));
}

// A full redraw reads per cell, not per tile: twelve cells with byte 9 mean twelve reads of one
// name. ShowLayoutChanges differs and reads each changed tile once.
void LevelViewTest::sameTileTwiceIsReadTwice()
{
    m_state->LevelLayout.fill(9);
    m_state->ForceRedraw = 1;
    QVERIFY(m_view->DrawView(0, 0));
    QCOMPARE(m_loader.names, QStringList(12, name(9)));
}

// The tileset folder is opened for one update's reads and closed before it
// returns, as is every file.
void LevelViewTest::updatesLeaveNothingOpen()
{
    // What this program holds open in the tileset folder, the folder itself
    // included.
    const auto openFiles = [this] {
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        int count = 0;
        // Linux shows each open descriptor as a symbolic link to what it refers to, so a target
        // below the picture folder means something there is still open.
        for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::AllEntries | QDir::System))
            count += descriptor.symLinkTarget().startsWith(m_dir.path()) ? 1 : 0;
        return count;
    };
    m_state->ForceRedraw = 1;
    QVERIFY(m_view->DrawView(0, 0));
    QCOMPARE(openFiles(), 0);
    QVERIFY(m_view->DrawView(1, 1));
    QCOMPARE(openFiles(), 0);
    const int index = layoutIndex(0, 1, 1);
    m_state->LevelLayout[index] = 7;
    // The call gets indexes but no position, so it works from the one last drawn. The index must
    // be computed for (1, 1), where it is 2 * 256 + 1 = 513, for cell 0 to be affected.
    m_view->ShowLayoutChanges(std::span(&index, 1));
    QCOMPARE(m_loader.names.last(), name(7));
    QCOMPARE(openFiles(), 0);
}

void LevelViewTest::placeTile_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("index"); // -1: nothing is placed
    QTest::newRow("origin, cell 0") << 0 << 0 << 0 << 256;
    QTest::newRow("origin, cell 11") << 0 << 0 << 11 << 771;
    QTest::newRow("right end, cell 3") << 124 << 0 << 3 << 383;
    QTest::newRow("bottom, cell 8") << 0 << 13 << 8 << 4096;
    QTest::newRow("bottom, cell 9") << 0 << 13 << 9 << -1;
    QTest::newRow("bottom, cell 11") << 0 << 13 << 11 << -1;
    // At (124, 13) cell 0 is 14 * 256 + 124 = 3708 and still takes a tile. Cell 8 would be 4220,
    // past the end, so nothing may be placed there.
    QTest::newRow("bottom right, cell 0") << 124 << 13 << 0 << 3708;
    QTest::newRow("bottom right, cell 8") << 124 << 13 << 8 << -1;
    QTest::newRow("bottom right, cell 11") << 124 << 13 << 11 << -1;
}

void LevelViewTest::placeTile()
{
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(int, cell);
    QFETCH(int, index);
    drawAt(h, v);
    const auto layoutBefore = m_state->LevelLayout;
    const TilePicture cellBefore = m_view->cell(cell);
    m_state->CurrentTile = 0xC3;
    const TilePicture holder = m_loader.load(name(0xC3), 0xC3);

    m_view->PlaceTile(cell, h, v, holder);

    auto expected = layoutBefore;
    if (index >= 0)
        expected[index] = 0xC3;
    // Comparing the whole layout also shows that no byte besides the target was touched.
    QVERIFY(m_state->LevelLayout == expected);
    const TilePicture &after = m_view->cell(cell);
    // The key must be that of the picture handed in, so placing reuses it and does not decode the
    // file again. Where nothing is placed, the cell keeps its earlier picture.
    QCOMPARE(after.image.cacheKey(), (index >= 0 ? holder : cellBefore).image.cacheKey());
    QCOMPARE(after.kind, (index >= 0 ? holder : cellBefore).kind);
}

void LevelViewTest::placingTheTileACellHoldsShowsItAnew()
{
    const int h = 20, v = 4;
    const quint8 tile = m_state->LevelLayout[layoutIndex(5, h, v)];
    // Must be set before the draw, so that cell 5 starts out marked as unreadable.
    m_loader.failing.insert(name(tile));
    drawAt(h, v);
    QCOMPARE(m_view->cell(5).kind, TilePicture::Kind::Unreadable);

    // The picture can be read now; the tile placed is the one the byte holds.
    m_loader.failing.clear();
    m_state->CurrentTile = tile;
    const TilePicture holder = m_loader.load(name(tile), tile);
    // The return value speaks of the layout byte, not of the display: it is false here, yet the
    // cell must still take over the new picture.
    QVERIFY(!m_view->PlaceTile(5, h, v, holder)); // the byte is as it was: no placement
    QCOMPARE(m_view->cell(5).kind, TilePicture::Kind::Picture);
    QCOMPARE(QColor(m_view->cell(5).image.pixel(3, 3)), Fixtures::tileColour(tile));
    verifyCells(h, v);
}

void LevelViewTest::twoTilesInSeveralCellsEachShowTheirOwn()
{
    const int h = 10, v = 3;
    drawAt(h, v);
    // A paste puts 21 into cells 0, 2, 5, 9 and 42 into cells 1, 6, 7, 11;
    // the other cells keep their bytes.
    std::vector<int> changed;
    // Only the first element names std::pair; the element type is deduced from it, and the bare
    // braces after it convert to that type.
    for (const auto &[cell, tile] : {std::pair{0, 0x21}, {1, 0x42}, {2, 0x21}, {5, 0x21}, {6, 0x42}, {7, 0x42},
                                     {9, 0x21}, {11, 0x42}}) {
        const int index = layoutIndex(cell, h, v);
        m_state->LevelLayout[index] = quint8(tile);
        changed.push_back(index);
    }
    m_view->ShowLayoutChanges(changed);
    verifyCells(h, v);
    for (const int cell : {0, 2, 5, 9})
        QCOMPARE(QColor(m_view->cell(cell).image.pixel(3, 3)), Fixtures::tileColour(0x21));
    for (const int cell : {1, 6, 7, 11})
        QCOMPARE(QColor(m_view->cell(cell).image.pixel(3, 3)), Fixtures::tileColour(0x42));
    // Each picture is read once.
    QCOMPARE(m_loader.names, (QStringList{name(0x21), name(0x42)}));
}

// The guiless main creates no GUI application, which is enough because the tests work on QImage
// and open no window.
QTEST_GUILESS_MAIN(LevelViewTest)
#include "tst_levelview.moc"
