#include "app/program.h"
#include "support/fixtures.h"
#include "overview/frmoverview.h"
#include "overview/frmtiles.h"
#include "overview/overviewpane.h"
#include "support/realdesktop.h"
#include "view/frmlevel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QTest>

// The overview and the tile chooser on a real desktop, by the real mouse,
// keys and clipboard: its tools, its keyboard cursor as the screen shows it,
// and a whole edit with keys only. Run by realdesktop.sh.
class DesktopKeyboardTest : public RealDesktopTest
{
    Q_OBJECT

private slots:
    void overviewEditsReachTheSavedFile();
    void aLevelEditedFromTheKeyboardAlone();
};

// The overview's tools by the real mouse, keys and clipboard: a right click
// takes a tile, a fast brush drag paints a run of bytes that "Save" writes,
// and a selection goes through the clipboard to a stamp placed elsewhere.
void DesktopKeyboardTest::overviewEditsReachTheSavedFile()
{
    const QString savestate = m_dir.filePath("tools.gs0");
    const QByteArray original = Fixtures::savestateBytes(140408, 11);
    Fixtures::writeFile(savestate, original);
    Fixtures::writeTileset(m_dir.filePath("toolset"), "e");
    const QString description = Fixtures::writeDescription(m_dir.filePath("toolset"), "e.sts", "e\n");

    Program program(m_prompter, m_loader, {"mirvo"});
    Dialogs dialogs;
    startPastTheWelcome(program);
    if (QTest::currentTestFailed())
        return;
    frmMDI &mdi = program.mainWindow();
    activate(mdi);
    if (QTest::currentTestFailed())
        return;
    dialogs.expect(chooseFile(savestate));
    dialogs.expect(pressReturn());
    click(mdi.Command1());
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    dialogs.expect(chooseFile(description));
    click(mdi.Command2());
    QTRY_VERIFY_WITH_TIMEOUT(mdi.levelWindow() && mdi.levelWindow()->isVisible() && dialogs.done(), 10000);
    mdi.overviewAction()->trigger();
    QTRY_VERIFY(mdi.overviewWindow() && mdi.overviewWindow()->isVisible());
    frmOverview &overview = *mdi.overviewWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&overview));
    auto &pane = *qobject_cast<OverviewPane *>(mdi.overviewFrame()->widget());
    EditorState &state = program.state();
    const auto byte = [](int row, int column) { return QPoint(column * 8 + 4, (row - 1) * 8 + 4); };
    const auto global = [&](int row, int column) { return overview.mapToGlobal(byte(row, column)); };
    const auto moveTo = [&](int row, int column) {
        const QPoint at = global(row, column);
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    };

    // A right click on byte (9, 50) makes its tile current.
    const quint8 tile = state.LevelLayout[9 * 256 + 50];
    moveTo(9, 50);
    xdotool({"click", "3"});
    QTRY_COMPARE(state.CurrentTile, tile);

    // The brush, dragged in one jump from (5, 10) to (5, 30).
    click(pane.toolButton(OverviewToolKind::Brush));
    QTRY_COMPARE(overview.tool(), OverviewToolKind::Brush);
    moveTo(5, 10);
    xdotool({"mousedown", "1"});
    moveTo(5, 30);
    xdotool({"mouseup", "1"});
    QTRY_COMPARE(mdi.undoAction()->text().left(11), QStringLiteral("Undo Brush "));
    for (int column = 10; column <= 30; ++column)
        QCOMPARE(state.LevelLayout[5 * 256 + column], tile);

    // "Save" writes the run.
    dialogs.expect(pressReturn());
    click(mdi.levelWindow()->cmdWriteState());
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    QCOMPARE(dialogs.seen.last(), QStringLiteral("MIRVO: Savestate written successfully."));
    QByteArray expected = original;
    for (int column = 10; column <= 30; ++column)
        expected[42104 + 5 * 256 + column] = char(tile);
    QCOMPARE(Fixtures::readFile(savestate), expected);

    // S, a selection of (5, 27) to (6, 30), Ctrl+C: the real clipboard holds it.
    click(&overview, byte(12, 100));
    press("s");
    QTRY_COMPARE(overview.tool(), OverviewToolKind::Select);
    moveTo(5, 27);
    xdotool({"mousedown", "1"});
    moveTo(6, 30);
    xdotool({"mouseup", "1"});
    QTRY_COMPARE(overview.selection(), std::optional<QRect>(QRect(27, 5, 4, 2)));
    press("ctrl+c");
    const QString hex = QString::number(tile, 16).toUpper().rightJustified(2, u'0');
    QStringList row6;
    for (int column = 27; column <= 30; ++column)
        row6 << QString::number(state.LevelLayout[6 * 256 + column], 16).toUpper().rightJustified(2, u'0');
    const QString text = QStringList(4, hex).join(u' ') + u'\n' + row6.join(u' ') + u'\n';
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), text);

    // Ctrl+V, a click at (12, 100): the stamp lands held by its middle,
    // (12, 99) to (13, 102); Escape drops it.
    press("ctrl+v");
    QTRY_VERIFY(overview.pasting());
    moveTo(12, 100);
    xdotool({"click", "1"});
    QTRY_COMPARE(state.LevelLayout[12 * 256 + 99], tile);
    for (int column = 99; column <= 102; ++column) {
        QCOMPARE(state.LevelLayout[12 * 256 + column], tile);
        QCOMPARE(QString::number(state.LevelLayout[13 * 256 + column], 16).toUpper().rightJustified(2, u'0'),
                 row6[column - 99]);
    }
    press("Escape");
    QTRY_VERIFY(!overview.pasting());

    // The keyboard cursor's ring just around its tile (along the overview's
    // edge where the tile lies there), as the screen shows it: cyan at the
    // ring's top left and bottom right while the overview has the keyboard
    // focus, neither once it has gone.
    const auto ring = [&](int row, int column) {
        const QColor cyan(0, 255, 255);
        int count = 0;
        for (const QPoint &pixel : {QPoint(std::max(column * 8 - 1, 0), std::max((row - 1) * 8 - 1, 0)),
                                    QPoint(column * 8 + 8, (row - 1) * 8 + 8)}) {
            const QPoint at = overview.mapToGlobal(pixel);
            count += overview.screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0) == cyan;
        }
        return count;
    };
    QCOMPARE(overview.cursor(), (OverviewGeometry::Byte{1, 0}));
    QTRY_COMPARE(ring(1, 0), 2);
    press("ctrl+shift+Tab");
    QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), mdi.levelFrame());
    QTRY_COMPARE(ring(1, 0), 0);
    // Ctrl+Tab back: the focus is on the overview itself, not on a tool button.
    press("ctrl+Tab");
    QTRY_COMPARE(mdi.mdiArea()->activeSubWindow(), mdi.overviewFrame());
    QTRY_COMPARE(QApplication::focusWidget(), pane.scrollArea());
    QTRY_COMPARE(ring(1, 0), 2);
    press("Right");
    press("Down");
    QTRY_COMPARE(overview.cursor(), (OverviewGeometry::Byte{2, 1}));
    QTRY_COMPARE(ring(2, 1), 2);
    QCOMPARE(ring(1, 0), 0);
    // B, then Enter on the keypad places the current tile at the cursor, as Return does.
    press("b");
    QTRY_COMPARE(overview.tool(), OverviewToolKind::Brush);
    QVERIFY(state.LevelLayout[2 * 256 + 1] != tile);
    press("KP_Enter");
    QTRY_COMPARE(state.LevelLayout[2 * 256 + 1], tile);
    QCOMPARE(mdi.undoAction()->text(), QStringLiteral("Undo Brush (1 tile)"));
    press("Right");
    QTRY_COMPARE(overview.cursor(), (OverviewGeometry::Byte{2, 2}));
    QVERIFY(state.LevelLayout[2 * 256 + 2] != tile);
    press("space");
    QTRY_COMPARE(state.LevelLayout[2 * 256 + 2], tile);
    QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join(u'\n')));
}

// The second task of a level designer's trial, with keys only: an outline
// of one tile around 8 by 5 tiles, its inside filled with another, a 4 by 4
// copy pasted elsewhere, a tile picked from the level and brushed with, the
// tiles chosen in the tile chooser; then saved, the file checked byte by byte.
void DesktopKeyboardTest::aLevelEditedFromTheKeyboardAlone()
{
    const QString savestate = m_dir.filePath("keys.gs0");
    QByteArray original = Fixtures::savestateBytes(140408, 13);
    // Rows 2 to 8, columns 9 to 18 hold tile 10, so that the fill keeps to
    // the outline's inside; byte (12, 100) holds tile 4C, to be picked.
    constexpr int Block = 42104;
    const auto index = [](int row, int column) { return row * 256 + column; };
    for (int row = 2; row <= 8; ++row) {
        for (int column = 9; column <= 18; ++column)
            original[Block + index(row, column)] = char(0x10);
    }
    original[Block + index(12, 100)] = char(0x4C);
    Fixtures::writeFile(savestate, original);
    Fixtures::writeTileset(m_dir.filePath("keyset"), "k");
    const QString description = Fixtures::writeDescription(m_dir.filePath("keyset"), "k.sts", "k\n");

    Program program(m_prompter, m_loader, {"mirvo"});
    Dialogs dialogs;
    startPastTheWelcome(program);
    if (QTest::currentTestFailed())
        return;
    frmMDI &mdi = program.mainWindow();
    activate(mdi);
    if (QTest::currentTestFailed())
        return;
    // The pointer away from every window of the program.
    xdotool({"mousemove", "--sync", "0", "0"});

    // Ctrl+O, the savestate; Space on "Select Tiles", the tileset.
    dialogs.expect(chooseFile(savestate));
    dialogs.expect(pressReturn());
    press("ctrl+o");
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    dialogs.expect(chooseFile(description));
    press("space");
    QTRY_VERIFY_WITH_TIMEOUT(mdi.levelWindow() && mdi.levelWindow()->isVisible() && dialogs.done(), 10000);
    // The View menu's two entries by their keys.
    type({"alt+v", "o"});
    QTRY_VERIFY(mdi.overviewWindow() && mdi.overviewFrame()->isVisible());
    type({"alt+v", "t"});
    QTRY_VERIFY(mdi.tilesWindow() && mdi.tilesWindow()->isVisible());
    frmOverview &overview = *mdi.overviewWindow();
    frmTiles &tiles = *mdi.tilesWindow();
    QWidget *overviewKeys = qobject_cast<OverviewPane *>(mdi.overviewFrame()->widget())->scrollArea();
    EditorState &state = program.state();

    // Tab round the ring to the overview, and on to the chooser.
    // Each key waited for, so that none goes past the widget looked for.
    for (int i = 0; i < 8 && QApplication::focusWidget() != overviewKeys; ++i) {
        const QWidget *before = QApplication::focusWidget();
        press("Tab");
        QTRY_VERIFY2_WITH_TIMEOUT(QApplication::focusWidget() != before, "Tab moved the focus nowhere", 10000);
    }
    QTRY_COMPARE(QApplication::focusWidget(), overviewKeys);
    QVERIFY(mdi.overviewFrame() == mdi.mdiArea()->activeSubWindow());
    press("Tab");
    QTRY_COMPARE(QApplication::focusWidget(), &tiles);

    // Tile 35 from the chooser: three rows down, five columns on from 0.
    QCOMPARE(tiles.cursor(), quint8(0));
    type({"3*Down", "5*Right", "space"});
    QTRY_COMPARE(state.CurrentTile, quint8(0x35));
    QCOMPARE(mdi.currentTileStatus()->text(), QStringLiteral("Current tile: 35"));

    // Back to the overview: the outline of rows 3 to 7, columns 10 to 17,
    // four rectangles of the selection, each filled with Space.
    press("shift+Tab");
    QTRY_COMPARE(QApplication::focusWidget(), overviewKeys);
    type({"r", "2*Down", "ctrl+Right", "2*Right"});
    QTRY_COMPARE(overview.cursor(), (OverviewGeometry::Byte{3, 10}));
    QTRY_COMPARE(mdi.hoverStatus()->text(), QStringLiteral("Tile 10 (k10.gif), row 3, column 10, layout index 778"));
    type({"7*shift+Right", "space", "Down", "3*shift+Down", "space", "Left", "6*shift+Left", "space", "Up",
          "2*shift+Up", "space"});
    QTRY_COMPARE(mdi.undoAction()->text(), QStringLiteral("Undo Rectangle (3 tiles)"));
    QCOMPARE(overview.cursor(), (OverviewGeometry::Byte{4, 10}));

    // Tile 36 from the chooser, then Fill from inside the outline.
    press("Tab");
    QTRY_COMPARE(QApplication::focusWidget(), &tiles);
    type({"Right", "Return"});
    QTRY_COMPARE(state.CurrentTile, quint8(0x36));
    press("shift+Tab");
    QTRY_COMPARE(QApplication::focusWidget(), overviewKeys);
    type({"f", "Right", "space"});
    QTRY_COMPARE(mdi.undoAction()->text(), QStringLiteral("Undo Fill (18 tiles)"));

    // A 4 by 4 copy of rows 3 to 6, columns 10 to 13, pasted held by its
    // middle at (10, 40): rows 9 to 12, columns 39 to 42.
    type({"Up", "Left", "3*shift+Right", "3*shift+Down", "ctrl+c"});
    QTRY_COMPARE(overview.selection(), std::optional<QRect>(QRect(10, 3, 4, 4)));
    type({"ctrl+v"});
    QTRY_VERIFY(overview.pasting());
    type({"4*Down", "3*ctrl+Right", "3*Right", "space", "Escape"});
    QTRY_VERIFY(!overview.pasting());
    QCOMPARE(overview.cursor(), (OverviewGeometry::Byte{10, 40}));

    // P on (12, 100) picks its tile; the brush paints it on (12, 101) to
    // (12, 103).
    type({"2*Down", "7*ctrl+Right", "4*Right", "p"});
    QTRY_COMPARE(state.CurrentTile, quint8(0x4C));
    type({"b", "Right", "space", "Right", "space", "Right", "space"});
    QTRY_COMPARE(state.LevelLayout[index(12, 103)], quint8(0x4C));

    // Ctrl+S writes the run.
    dialogs.expect(pressReturn());
    press("ctrl+s");
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 10000);
    QCOMPARE(dialogs.seen.last(), QStringLiteral("MIRVO: Savestate written successfully."));

    QByteArray expected = original;
    const auto put = [&](int row, int column, int tile) { expected[Block + index(row, column)] = char(tile); };
    for (int column = 10; column <= 17; ++column) {
        put(3, column, 0x35);
        put(7, column, 0x35);
    }
    for (int row = 4; row <= 6; ++row) {
        put(row, 10, 0x35);
        put(row, 17, 0x35);
        for (int column = 11; column <= 16; ++column)
            put(row, column, 0x36);
    }
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            put(9 + row, 39 + column, row == 0 || column == 0 ? 0x35 : 0x36);
    }
    for (int column = 101; column <= 103; ++column)
        put(12, column, 0x4C);
    const QByteArray saved = Fixtures::readFile(savestate);
    QCOMPARE(saved.size(), expected.size());
    for (qsizetype i = 0; i < saved.size(); ++i)
        QVERIFY2(saved[i] == expected[i], qPrintable(QStringLiteral("byte %1").arg(i)));

    // Ctrl+Tab reaches the chooser as it reaches the other child windows,
    // and its keys work there.
    for (int i = 0; i < 6 && QApplication::focusWidget() != &tiles; ++i) {
        const QMdiSubWindow *before = mdi.mdiArea()->activeSubWindow();
        press("ctrl+Tab");
        QTRY_VERIFY2_WITH_TIMEOUT(mdi.mdiArea()->activeSubWindow() != before, "Ctrl+Tab activated no other window",
                                  10000);
    }
    QTRY_COMPARE(QApplication::focusWidget(), &tiles);
    QCOMPARE(mdi.mdiArea()->activeSubWindow()->widget(), &tiles);
    type({"ctrl+End", "space"});
    QTRY_COMPARE(state.CurrentTile, quint8(0xFF));
    QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join(u'\n')));
}

QTEST_MAIN(DesktopKeyboardTest)
#include "tst_desktopkeyboard.moc"
