#include "editor/editorsession.h"
#include "editor/placetilecommand.h"
#include "support/countingloader.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "view/levelview.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Undo and redo of placements, the count of placements not saved, and what
// the cells and the palette say of themselves, without any window.
class PlacementHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void undoAndRedo_data();
    void undoAndRedo();
    void placementsThatChangeNothingAreNotRecorded();
    void unsavedCountFollowsTheSavedLayout();
    void unsavedCountAfterTwoCutsBelowTheSave();
    void cellDescriptions_data();
    void cellDescriptions();
    void paletteDescriptions();

private:
    void drawAt(int h, int v);
    void place(int cell, quint8 tile);
    QString name(quint8 tile) const { return m_dir.path() + '/' + Expected::pictureName("t", tile); }

    QTemporaryDir m_dir;
    CountingLoader m_loader;
    std::unique_ptr<EditorSession> m_session;
    EditorState *m_state = nullptr;
    std::unique_ptr<LevelView> m_view;
};

void PlacementHistoryTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Fixtures::writeTileset(m_dir.path(), "t");
}

void PlacementHistoryTest::init()
{
    m_view.reset();
    m_loader = CountingLoader();
    m_session = std::make_unique<EditorSession>(m_loader);
    m_state = &m_session->state();
    ViewGeometry::SetLayoutConstants(*m_state);
    m_state->TilePrefix = "t";
    m_state->TilesetFile = m_dir.filePath("set.sts");
    m_state->TilesetLoaded = true;
    for (int i = 0; i < EditorState::LayoutSize; ++i)
        m_state->LevelLayout[i] = quint8(i % 7); // tiles 0 to 6 only
    m_view = std::make_unique<LevelView>(*m_state, m_loader);
    FollowLayoutChanges(*m_view, *m_session, this);
}

void PlacementHistoryTest::drawAt(int h, int v)
{
    m_state->ForceRedraw = 1;
    QVERIFY(m_view->DrawView(h, v));
}

// A placement as the level window makes it: the tile's picture in the cell,
// the byte behind it, and the record for undo when something changed.
void PlacementHistoryTest::place(int cell, quint8 tile)
{
    m_state->CurrentTile = tile;
    const std::optional<Placement> placed =
        m_view->PlaceTile(cell, m_state->LastHorz, m_state->LastVert, m_loader.load(name(tile), tile));
    if (placed)
        m_session->recordPlacement(new PlaceTileCommand(*m_session, *placed));
}

void PlacementHistoryTest::undoAndRedo_data()
{
    // Steps: "p<cell>=<tile>" places, "u" undoes, "r" redoes, "s<h>,<v>"
    // scrolls by a full redraw. After the steps, byte index holds tile, and
    // the cell (or -1: none in view) shows it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("tile");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("undoable");

    // At the origin cell 5 is index 2 * 256 + 1 = 513, which holds 513 % 7 = 2.
    QTest::newRow("placed") << QStringList{"p5=200"} << 513 << 200 << 5 << 1;
    QTest::newRow("undone") << QStringList{"p5=200", "u"} << 513 << 2 << 5 << 0;
    QTest::newRow("redone") << QStringList{"p5=200", "u", "r"} << 513 << 200 << 5 << 1;
    QTest::newRow("two on one cell, one undone") << QStringList{"p5=200", "p5=201", "u"} << 513 << 200 << 5 << 1;
    QTest::newRow("two on one cell, both undone") << QStringList{"p5=200", "p5=201", "u", "u"} << 513 << 2 << 5 << 0;
    // Scrolled so that index 513 is out of view, undone there, then back.
    QTest::newRow("undone out of view") << QStringList{"p5=200", "s10,5", "u"} << 513 << 2 << -1 << 0;
    QTest::newRow("undone out of view, back in view")
        << QStringList{"p5=200", "s10,5", "u", "s0,0"} << 513 << 2 << 5 << 0;
    // At (1, 0) index 513 is cell 4: the undo reloads the cell that shows it now.
    QTest::newRow("undone after a scroll, other cell") << QStringList{"p5=200", "s1,0", "u"} << 513 << 2 << 4 << 0;
    QTest::newRow("redone after a scroll, other cell") << QStringList{"p5=200", "s1,0", "u", "r"} << 513 << 200 << 4 << 1;
}

void PlacementHistoryTest::undoAndRedo()
{
    QFETCH(QStringList, steps);
    QFETCH(int, index);
    QFETCH(int, tile);
    QFETCH(int, cell);
    QFETCH(int, undoable);
    drawAt(0, 0);
    QUndoStack &stack = m_session->undoStack();
    for (const QString &step : std::as_const(steps)) {
        if (step.startsWith('p')) {
            const QStringList parts = step.mid(1).split('=');
            place(parts[0].toInt(), quint8(parts[1].toInt()));
        } else if (step == "u") {
            stack.undo();
        } else if (step == "r") {
            stack.redo();
        } else {
            const QStringList parts = step.mid(1).split(',');
            drawAt(parts[0].toInt(), parts[1].toInt());
        }
    }
    QCOMPARE(int(m_state->LevelLayout[index]), tile);
    QCOMPARE(stack.index(), undoable);
    if (cell >= 0) {
        QCOMPARE(int(m_view->cell(cell).tile), tile);
        QCOMPARE(m_view->cell(cell).fileName, name(quint8(tile)));
        QCOMPARE(m_view->cell(cell).kind, TilePicture::Kind::Picture);
    }
    // No other byte of the layout moved.
    for (int i = 0; i < EditorState::LayoutSize; ++i) {
        if (i != index)
            QCOMPARE(int(m_state->LevelLayout[i]), i % 7);
    }
}

void PlacementHistoryTest::placementsThatChangeNothingAreNotRecorded()
{
    drawAt(0, 0);
    place(5, 2); // index 513 already holds 2
    QCOMPARE(m_session->undoStack().count(), 0);

    // At v = 13, cell 9 lies past the end of the layout.
    drawAt(0, 13);
    place(9, 200);
    QCOMPARE(m_session->undoStack().count(), 0);
    place(8, 200); // index 4096, the last byte
    QCOMPARE(m_session->undoStack().count(), 1);
    QCOMPARE(int(m_state->LevelLayout[4096]), 200);
}

void PlacementHistoryTest::unsavedCountFollowsTheSavedLayout()
{
    const QString file = m_dir.filePath("level.gs0");
    Fixtures::writeFile(file, Fixtures::savestateBytes());
    QVERIFY(m_session->openSavestate(file));
    for (int i = 0; i < EditorState::LayoutSize; ++i)
        m_state->LevelLayout[i] = quint8(i % 7);
    drawAt(0, 0);
    QUndoStack &stack = m_session->undoStack();
    QCOMPARE(m_session->unsavedPlacements(), 0);

    place(0, 100);
    place(1, 101);
    QCOMPARE(m_session->unsavedPlacements(), 2);
    stack.undo();
    QCOMPARE(m_session->unsavedPlacements(), 1);
    stack.undo();
    QCOMPARE(m_session->unsavedPlacements(), 0); // back to the layout as opened
    QVERIFY(stack.isClean());

    stack.redo();
    stack.redo();
    QCOMPARE(m_session->saveSavestate(m_session->savestateEntry()).result, SaveOutcome::Result::Saved);
    QCOMPARE(m_session->unsavedPlacements(), 0);
    QVERIFY(stack.isClean());
    QCOMPARE(stack.count(), 2); // saving keeps the history
    QCOMPARE(Fixtures::readFile(file).at(42104 + 257), char(101));

    // Two undone past the save, then a new placement: three from the saved layout.
    stack.undo();
    stack.undo();
    QCOMPARE(m_session->unsavedPlacements(), 2);
    place(2, 102);
    QCOMPARE(m_session->unsavedPlacements(), 3);
    stack.undo();
    QCOMPARE(m_session->unsavedPlacements(), 2);
}

void PlacementHistoryTest::unsavedCountAfterTwoCutsBelowTheSave()
{
    const QString file = m_dir.filePath("level.gs0");
    Fixtures::writeFile(file, Fixtures::savestateBytes());
    QVERIFY(m_session->openSavestate(file));
    for (int i = 0; i < EditorState::LayoutSize; ++i)
        m_state->LevelLayout[i] = quint8(i % 7);
    drawAt(0, 0);
    QUndoStack &stack = m_session->undoStack();

    // Cells 0, 1, 2, 3 and 4 at the origin are indexes 256, 257, 258, 259 and 512.
    place(0, 100);
    place(1, 101);
    place(2, 102);
    QCOMPARE(m_session->saveSavestate(m_session->savestateEntry()).result, SaveOutcome::Result::Saved);
    stack.undo();
    place(3, 103);
    stack.undo();
    stack.undo();
    place(4, 104);

    // The file holds 101 at 257 and 102 at 258, the layout 104 at 512: three bytes apart.
    const QByteArray saved = Fixtures::readFile(file).mid(42104, EditorState::LayoutSize);
    QList<int> differ;
    for (int i = 0; i < EditorState::LayoutSize; ++i) {
        if (quint8(saved.at(i)) != m_state->LevelLayout[i])
            differ.append(i);
    }
    QCOMPARE(differ, (QList<int>{257, 258, 512}));
    QCOMPARE(m_session->unsavedPlacements(), 3);
}

void PlacementHistoryTest::cellDescriptions_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("text");
    // 780 % 7 = 3 is overwritten with 0x2A by the test.
    QTest::newRow("cell 0 at (12, 2)") << 12 << 2 << 0 << "Tile 2A (t2A.gif), row 3, column 12, layout index 780";
    QTest::newRow("cell 11 at the origin") << 0 << 0 << 11 << "Tile 1 (t1.gif), row 3, column 3, layout index 771";
    QTest::newRow("cell 8 at (0, 13)") << 0 << 13 << 8 << "Tile 1 (t1.gif), row 16, column 0, layout index 4096";
    QTest::newRow("cell 9 at (0, 13)") << 0 << 13 << 9 << "Outside the layout";
    QTest::newRow("cell 8 at (124, 13)") << 124 << 13 << 8 << "Outside the layout";
}

void PlacementHistoryTest::cellDescriptions()
{
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(int, cell);
    QFETCH(QString, text);
    m_state->LevelLayout[780] = 0x2A;
    drawAt(h, v);
    QCOMPARE(m_view->cellDescription(cell), text);
}

void PlacementHistoryTest::paletteDescriptions()
{
    Palette &palette = m_session->palette();
    palette.FillPalette(0x28);
    QCOMPARE(palette.entryDescription(2), QStringLiteral("Tile 2A (t2A.gif)"));
    QCOMPARE(palette.entryDescription(0), QStringLiteral("Tile 28 (t28.gif)"));
    palette.pick(2);
    QCOMPARE(palette.currentDescription(), QStringLiteral("Current tile: 2A"));
}

QTEST_GUILESS_MAIN(PlacementHistoryTest)
#include "tst_placementhistory.moc"
