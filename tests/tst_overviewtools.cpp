#include "app/frmmdi.h"
#include "editor/editorsession.h"
#include "overview/frmoverview.h"
#include "overview/frmtiles.h"
#include "overview/overviewpane.h"
#include "palette/frmlist.h"
#include "support/countingloader.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "view/frmlevel.h"
#include "view/tileview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int at(int row, int column)
{
    return row * 256 + column;
}

// Gathers the region of every paint event of the widget it watches.
class PaintWatcher : public QObject
{
public:
    QRegion painted;

protected:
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
    QList<int> bytes;
    for (int row = 2; row <= 4; ++row) {
        for (int column = 20; column <= 24; ++column)
            bytes << at(row, column);
    }
    return bytes;
}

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
    void initTestCase();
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
    void levelCellsFollow();
    void copyAndPaste();
    void stampShowsOverTheBytes();
    void refusedPasteTellsWhy();
    void zoomKeepsTheByteUnderThePointer();
    void picturesShowAtEveryZoom();
    void toolStrip();
    void hiddenOverviewReadsAndChangesNothing();

private:
    void bringUp();
    frmOverview &overview() const { return *m_mdi->overviewWindow(); }
    OverviewPane &pane() const { return *qobject_cast<OverviewPane *>(m_mdi->overviewFrame()->widget()); }
    QWidget *keys() const { return pane().scrollArea(); }
    QPoint pixel(int row, int column) const;
    void mouse(QEvent::Type type, int row, int column, Qt::MouseButton button = Qt::LeftButton);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void choose(quint8 tile);
    QString undoText() const { return m_mdi->undoAction()->text(); }

    QTemporaryDir m_dir;
    QString m_a;
    std::unique_ptr<EditorSession> m_session;
    EditorState *m_state = nullptr;
    CountingLoader m_loader;
    ScriptedPrompter m_prompter;
    std::unique_ptr<frmMDI> m_mdi;
};

void OverviewToolsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_a = m_dir.filePath("a");
    Fixtures::writeTileset(m_a, "a", 0);
    Fixtures::writeDescription(m_a, "a.sts", "a\n");
    Fixtures::writeFile(m_dir.filePath("level.gs0"), Fixtures::savestateBytes());
}

void OverviewToolsTest::init()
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
    m_prompter.files = {m_dir.filePath("level.gs0"), m_a + "/a.sts"};
    m_mdi->Command1()->click();
    m_mdi->Command2()->click();
    QVERIFY(m_mdi->levelWindow());
}

void OverviewToolsTest::cleanup()
{
    m_mdi.reset();
}

void OverviewToolsTest::bringUp()
{
    m_mdi->overviewAction()->trigger();
    QVERIFY(m_mdi->overviewWindow() && m_mdi->overviewWindow()->isVisible());
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QCoreApplication::processEvents();
}

QPoint OverviewToolsTest::pixel(int row, int column) const
{
    const int side = overview().tileSide();
    return {column * side + side / 2, (row - 1) * side + side / 2};
}

void OverviewToolsTest::mouse(QEvent::Type type, int row, int column, Qt::MouseButton button)
{
    const QPointF local = pixel(row, column);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, overview().mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(&overview(), &event);
}

void OverviewToolsTest::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(keys(), Qt::Key(key), modifiers);
}

void OverviewToolsTest::choose(quint8 tile)
{
    m_mdi->paletteWindow()->chooseTile(tile);
    QCOMPARE(m_state->CurrentTile, tile);
}

void OverviewToolsTest::toolsThroughTheUndoStack_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<QString>("undo");

    QTest::newRow("brush, one fast move") << "brush" << QList<int>{at(2, 0), at(2, 1), at(2, 2), at(2, 3), at(2, 4),
                                                                    at(2, 5), at(2, 6), at(2, 7), at(2, 8), at(2, 9)}
                                          << "Undo Brush (10 tiles)";
    QTest::newRow("brush along row 16") << "brush16" << QList<int>{4096} << "Undo Brush (1 tile)";
    QTest::newRow("rectangle") << "rectangle"
                               << QList<int>{at(5, 5), at(5, 6), at(5, 7), at(6, 5), at(6, 6), at(6, 7), at(7, 5),
                                             at(7, 6), at(7, 7)}
                               << "Undo Rectangle (9 tiles)";
    QTest::newRow("fill") << "fill" << block() << "Undo Fill (15 tiles)";
    QTest::newRow("paste") << "paste" << QList<int>{at(8, 30), at(8, 31), at(9, 30), at(9, 31)}
                           << "Undo Paste (4 tiles)";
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
    m_state->LevelLayout[4096] = 0x10;
    // A block of 0x41 in a ring of 0x42, for the fill.
    for (int row = 1; row <= 5; ++row) {
        for (int column = 19; column <= 25; ++column)
            m_state->LevelLayout[at(row, column)] = 0x42;
    }
    for (int index : block())
        m_state->LevelLayout[index] = 0x41;
    const auto before = m_state->LevelLayout;
    bringUp();
    choose(0x33);
    QUndoStack &stack = m_session->undoStack();
    const int steps = stack.count();

    QList<int> tiles(changed.size(), 0x33);
    if (tool == "brush") {
        overview().setTool(OverviewToolKind::Brush);
        mouse(QEvent::MouseButtonPress, 2, 0);
        mouse(QEvent::MouseMove, 2, 9);
        // Painted while the drag lasts.
        QCOMPARE(int(m_state->LevelLayout[at(2, 5)]), 0x33);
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
        QCOMPARE(m_state->LevelLayout, before);
        mouse(QEvent::MouseButtonRelease, 5, 5);
    } else if (tool == "fill") {
        overview().setTool(OverviewToolKind::Fill);
        mouse(QEvent::MouseButtonPress, 3, 22);
        mouse(QEvent::MouseButtonRelease, 3, 22);
    } else {
        QGuiApplication::clipboard()->setText("01 02\n03 04\n");
        key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY(overview().pasting());
        mouse(QEvent::MouseMove, 8, 30);
        QCOMPARE(m_state->LevelLayout, before);
        mouse(QEvent::MouseButtonPress, 8, 30);
        mouse(QEvent::MouseButtonRelease, 8, 30);
        tiles = {1, 2, 3, 4};
    }

    const auto check = [&](bool made) {
        for (int index = 0; index < EditorState::LayoutSize; ++index) {
            const qsizetype which = changed.indexOf(index);
            const int expected = made && which >= 0 ? tiles[which] : before[index];
            QVERIFY2(m_state->LevelLayout[index] == expected, qPrintable(QString::number(index)));
        }
    };
    check(true);
    QCOMPARE(stack.count(), steps + 1);
    QCOMPARE(undoText(), undo);
    QCOMPARE(m_mdi->unsavedStatus()->text(), unsavedNote(changed.size()));
    m_mdi->undoAction()->trigger();
    check(false);
    QCOMPARE(m_mdi->unsavedStatus()->text(), QString());
    QCOMPARE(m_mdi->redoAction()->text(), QString(undo).replace("Undo", "Redo"));
    m_mdi->redoAction()->trigger();
    check(true);
    // The overview shows the new tiles.
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    const QImage picture = overview().grab().toImage();
    QCOMPARE(picture.pixelColor(pixel(changed.last() / 256, changed.last() % 256)),
             Fixtures::tileColour(quint8(tiles.last())));
}


void OverviewToolsTest::strokesThatChangeNothingAddNoStep()
{
    bringUp();
    const quint8 tile = m_state->LevelLayout[at(4, 4)];
    choose(tile);
    const int steps = m_session->undoStack().count();
    // The brush chosen, the pointer moved over bytes with no button: nothing painted.
    const auto before = m_state->LevelLayout;
    overview().setTool(OverviewToolKind::Brush);
    mouse(QEvent::MouseMove, 6, 6);
    mouse(QEvent::MouseMove, 6, 9);
    QCOMPARE(m_state->LevelLayout, before);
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
    choose(quint8(m_state->LevelLayout[at(6, 6)] + 1));
    overview().setTool(OverviewToolKind::Brush);
    const quint8 before = m_state->LevelLayout[at(6, 6)];
    mouse(QEvent::MouseButtonPress, 6, 6);
    // No release: the next press begins another stroke.
    choose(quint8(m_state->LevelLayout[at(9, 9)] + 1));
    mouse(QEvent::MouseButtonPress, 9, 9);
    mouse(QEvent::MouseButtonRelease, 9, 9);
    QCOMPARE(m_session->undoStack().count(), 2);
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
    PaintWatcher watcher;
    overview().installEventFilter(&watcher);
    mouse(QEvent::MouseButtonPress, 10, 50);
    mouse(QEvent::MouseButtonRelease, 10, 50);
    QTRY_VERIFY(!watcher.painted.isEmpty());
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(watcher.painted, QRegion(OverviewGeometry::ByteRect({10, 50})));
}

void OverviewToolsTest::diagonalStrokeRepaintsItsLineAlone()
{
    bringUp();
    // One tile everywhere, so that the stroke changes every byte it passes.
    for (int row = 1; row <= 15; ++row)
        for (int column = 0; column < 128; ++column)
            m_state->LevelLayout[at(row, column)] = 0;
    overview().refresh();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    QCoreApplication::processEvents();
    choose(1);
    overview().setTool(OverviewToolKind::Brush);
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
    QVERIFY(watcher.painted.contains(OverviewGeometry::ByteRect({12, 100})));
    // The corners of the rectangle around the line are not on it.
    QVERIFY(!watcher.painted.intersects(OverviewGeometry::ByteRect({12, 11})));
    QVERIFY(!watcher.painted.intersects(OverviewGeometry::ByteRect({3, 100})));
}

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
    mouse(QEvent::MouseButtonPress, 5, 10);
    mouse(QEvent::MouseMove, 5, 20);
    mouse(QEvent::MouseMove, 10, 20);
    mouse(QEvent::MouseButtonRelease, 10, 20);
    // From (5, 20) straight down: the way from (5, 10) is not taken.
    for (int row = 6; row <= 10; ++row)
        QCOMPARE(m_state->LevelLayout[at(row, 20)], quint8(1));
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
    QCOMPARE(picture.pixelColor(40 * 8, 7 * 8), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(45 * 8 - 1, 10 * 8 - 1), QColor(Qt::white));
    QVERIFY(picture.pixelColor(46 * 8 - 1, 10 * 8 - 1) != QColor(Qt::white));
    // Drawn back smaller, the old outline's place is painted again.
    QCoreApplication::processEvents();
    PaintWatcher watcher;
    overview().installEventFilter(&watcher);
    mouse(QEvent::MouseMove, 9, 41);
    QTRY_VERIFY(!watcher.painted.isEmpty());
    QVERIFY(watcher.painted.contains(OverviewGeometry::ByteRect({10, 44})));
    mouse(QEvent::MouseButtonRelease, 10, 44);
    picture = overview().grab().toImage();
    QVERIFY(picture.pixelColor(45 * 8 - 1, 10 * 8 - 1) != QColor(Qt::white));
}

void OverviewToolsTest::rightClickTakesTheTile_data()
{
    QTest::addColumn<int>("tool");
    for (const OverviewToolInfo &info : OverviewTools)
        QTest::newRow(info.name) << int(info.kind);
}

void OverviewToolsTest::rightClickTakesTheTile()
{
    QFETCH(int, tool);
    m_state->LevelLayout[at(3, 40)] = 0xFD;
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
    QCOMPARE(palette.vScroll()->value(), 251);
    QCOMPARE(m_session->palette().currentEntry(), 0xFD - 251);
    QCOMPARE(palette.imgSample()->picture().tile, quint8(0xFD));
    QCOMPARE(m_mdi->currentTileStatus()->text(), QStringLiteral("Current tile: FD"));
    QCOMPARE(m_mdi->tilesWindow()->framedTile(), std::optional<quint8>(0xFD));
    QCOMPARE(m_state->LevelLayout, before);
    QCOMPARE(m_session->undoStack().count(), steps);
}

void OverviewToolsTest::keyboardPath()
{
    bringUp();
    choose(0x77);
    frmLevel &level = *m_mdi->levelWindow();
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
    QCOMPARE(overview().selection(), std::optional<QRect>(QRect(3, 3, 3, 2)));
    key(Qt::Key_Return);
    for (int index : {at(3, 3), at(3, 4), at(3, 5), at(4, 3), at(4, 4), at(4, 5)})
        QCOMPARE(int(m_state->LevelLayout[index]), 0x77);
    QVERIFY(undoText().startsWith(QStringLiteral("Undo Rectangle (")));
    // An arrow alone drops the selection.
    key(Qt::Key_Left);
    QCOMPARE(overview().selection(), std::nullopt);

    // Past the view's right and lower edges the view follows: row 4, column 6
    // shows at (3, 1).
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{4, 6}));
    QCOMPARE(level.Horizontal()->value(), 3);
    QCOMPARE(level.Vertical()->value(), 1);
    QCOMPARE(overview().view(), (OverviewGeometry::ViewPosition{3, 1}));

    // Of row 16 the cursor reaches column 0 only.
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Down);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{15, 6}));
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Left);
    key(Qt::Key_Down);
    QCOMPARE(overview().cursor(), (OverviewGeometry::Byte{16, 0}));
    key(Qt::Key_Space);
    QCOMPARE(int(m_state->LevelLayout[4096]), 0x77);
    QCOMPARE(level.Vertical()->value(), 13);

    for (const OverviewToolInfo &info : OverviewTools) {
        key(info.key);
        QCOMPARE(overview().tool(), info.kind);
    }
}

void OverviewToolsTest::navigateKeysEditNothing()
{
    bringUp();
    choose(quint8(m_state->LevelLayout[256] + 1));
    const auto before = m_state->LevelLayout;
    QCOMPARE(overview().tool(), OverviewToolKind::Navigate);
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Return);
    QCOMPARE(m_state->LevelLayout, before);
    QCOMPARE(m_session->undoStack().count(), 0);
}

void OverviewToolsTest::levelCellsFollow()
{
    bringUp();
    frmLevel &level = *m_mdi->levelWindow();
    level.scrollTo(10, 2);
    // Cell 5 at (10, 2) shows row 4, column 11; cell 0 row 3, column 10.
    const quint8 tile = quint8(m_state->LevelLayout[at(4, 11)] + 1);
    choose(tile);
    m_loader.reset();
    overview().setTool(OverviewToolKind::Brush);
    mouse(QEvent::MouseButtonPress, 4, 11);
    mouse(QEvent::MouseMove, 4, 20);
    mouse(QEvent::MouseButtonRelease, 4, 20);
    // Of the ten bytes, cells 5, 6 and 7 show three: only the one picture
    // they share is read, once for each move onto them.
    const QString name = m_a + '/' + Expected::pictureName("a", tile);
    QCOMPARE(m_loader.names, (QStringList{name, name}));
    for (int cell : {5, 6, 7}) {
        QCOMPARE(level.mapTile(cell)->picture().tile, tile);
        QCOMPARE(level.mapTile(cell)->picture().fileName, name);
    }
    m_mdi->undoAction()->trigger();
    QCOMPARE(level.mapTile(5)->picture().tile, m_state->LevelLayout[at(4, 11)]);
    QVERIFY(m_state->LevelLayout[at(4, 11)] != tile);
}

void OverviewToolsTest::copyAndPaste()
{
    bringUp();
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
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A0 A1 A2\nB0 B1 B2\n"));

    // Pasted held by its middle, at the right edge: columns 126 and 127 take
    // the first two columns of the stamp, nothing is written past them.
    const quint8 before128 = m_state->LevelLayout[at(3, 128)];
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(overview().pasting());
    mouse(QEvent::MouseMove, 3, 127);
    mouse(QEvent::MouseButtonPress, 3, 127);
    mouse(QEvent::MouseButtonRelease, 3, 127);
    QCOMPARE(int(m_state->LevelLayout[at(3, 126)]), 0xA0);
    QCOMPARE(int(m_state->LevelLayout[at(3, 127)]), 0xA1);
    QCOMPARE(int(m_state->LevelLayout[at(4, 126)]), 0xB0);
    QCOMPARE(int(m_state->LevelLayout[at(4, 127)]), 0xB1);
    QCOMPARE(int(m_state->LevelLayout[at(3, 128)]), int(before128));
    QCOMPARE(undoText(), QStringLiteral("Undo Paste (4 tiles)"));
    // The stamp stays for another click until Escape drops it.
    QVERIFY(overview().pasting());
    key(Qt::Key_Escape);
    QVERIFY(!overview().pasting());
    const int steps = m_session->undoStack().count();
    mouse(QEvent::MouseButtonPress, 10, 10);
    mouse(QEvent::MouseButtonRelease, 10, 10);
    QCOMPARE(m_session->undoStack().count(), steps);
}

void OverviewToolsTest::stampShowsOverTheBytes()
{
    bringUp();
    m_state->LevelLayout[at(10, 60)] = 0x20;
    m_state->LevelLayout[at(10, 61)] = 0x21;
    overview().refresh();
    QGuiApplication::clipboard()->setText("-- 05\n");
    key(Qt::Key_V, Qt::ControlModifier);
    mouse(QEvent::MouseMove, 10, 60);
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    const QImage picture = overview().grab().toImage();
    // The hole shows the byte's own tile; tile 5 shows over (10, 61).
    QCOMPARE(picture.pixelColor(pixel(10, 60)), Fixtures::tileColour(0x20));
    QVERIFY(picture.pixelColor(pixel(10, 61)) != Fixtures::tileColour(0x21));
    // Outlined in plain white.
    QCOMPARE(picture.pixelColor(OverviewGeometry::ByteRect({10, 60}).topLeft()), QColor(Qt::white));
    QCOMPARE(int(m_state->LevelLayout[at(10, 61)]), 0x21);
}

void OverviewToolsTest::refusedPasteTellsWhy()
{
    bringUp();
    const auto before = m_state->LevelLayout;
    QGuiApplication::clipboard()->setText("a tile map");
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!overview().pasting());
    QCOMPARE(m_mdi->statusBar()->currentMessage(),
             QStringLiteral("Nothing pasted: \"tile\" in line 1 of the clipboard is not a tile number from 00 to FF."));
    mouse(QEvent::MouseButtonPress, 5, 5);
    mouse(QEvent::MouseButtonRelease, 5, 5);
    QCOMPARE(m_state->LevelLayout, before);
}

void OverviewToolsTest::zoomKeepsTheByteUnderThePointer()
{
    bringUp();
    QScrollArea &area = *pane().scrollArea();
    QCOMPARE(overview().size(), QSize(1024, 128));
    // Ctrl and the wheel over byte (9, 100): 16, then 32 pixels a tile.
    for (int side : {16, 32}) {
        const QPoint inArea = area.viewport()->mapFromGlobal(overview().mapToGlobal(pixel(9, 100)));
        QWheelEvent wheel(pixel(9, 100), overview().mapToGlobal(QPointF(pixel(9, 100))), {}, QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&overview(), &wheel);
        QCOMPARE(overview().tileSide(), side);
        QCOMPARE(overview().size(), QSize(128 * side, 16 * side));
        const QPoint now = overview().mapFromGlobal(area.viewport()->mapToGlobal(inArea));
        QCOMPARE(OverviewGeometry::ByteAt(now, side), std::optional(OverviewGeometry::Byte{9, 100}));
    }
    // Without Ctrl the wheel is left for the area to scroll by (Qt passes a
    // sent wheel event on to no parent, so the test sees it left).
    QWheelEvent plain(pixel(9, 100), overview().mapToGlobal(QPointF(pixel(9, 100))), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&overview(), &plain);
    QCOMPARE(overview().tileSide(), 32);
    QVERIFY(!plain.isAccepted());
    // No larger than 32; the keys go back down.
    QWheelEvent more(pixel(9, 100), overview().mapToGlobal(QPointF(pixel(9, 100))), {}, QPoint(0, 120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&overview(), &more);
    QCOMPARE(overview().tileSide(), 32);
    key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(overview().tileSide(), 16);
    key(Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(overview().tileSide(), 8);
    key(Qt::Key_Minus, Qt::ControlModifier);
    key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(overview().tileSide(), 4);
    key(Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(overview().tileSide(), 8);
    // At 4 pixels a click still finds its byte: the view goes to show (9, 100).
    key(Qt::Key_Minus, Qt::ControlModifier);
    mouse(QEvent::MouseButtonPress, 9, 100);
    mouse(QEvent::MouseButtonRelease, 9, 100);
    QCOMPARE(m_mdi->levelWindow()->Horizontal()->value(), 99);
    QCOMPARE(m_mdi->levelWindow()->Vertical()->value(), 7);
}

void OverviewToolsTest::picturesShowAtEveryZoom()
{
    bringUp();
    QTRY_COMPARE(m_mdi->thumbnails().decoding(), 0);
    const QColor expected = Fixtures::tileColour(m_state->LevelLayout[at(9, 100)]);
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
    key(Qt::Key_0, Qt::ControlModifier);
    key(Qt::Key_Minus, Qt::ControlModifier);
    shown(4);
}

void OverviewToolsTest::toolStrip()
{
    bringUp();
    for (const OverviewToolInfo &info : OverviewTools) {
        QAbstractButton *button = pane().toolButton(info.kind);
        QCOMPARE(button->text(), QString::fromLatin1(info.name));
        QCOMPARE(button->toolTip(), QStringLiteral("%1 (%2)").arg(info.name).arg(QLatin1Char(info.key)));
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
        if (byte == 0xEE)
            byte = 0xED;
    }
    bringUp();
    overview().setTool(OverviewToolKind::Brush);
    m_mdi->overviewAction()->trigger();
    QVERIFY(!m_mdi->overviewFrame()->isVisible());
    const quint8 tile = 0xEE;
    QCOMPARE(m_mdi->thumbnails().thumbnail(tile).status, TileThumbnails::Status::NotRead);
    choose(tile);
    m_loader.reset();
    frmLevel &level = *m_mdi->levelWindow();
    QTest::mouseClick(level.mapTile(5), Qt::LeftButton);
    QCOMPARE(m_loader.count(), 0);
    QCOMPARE(level.mapTile(5)->picture().tile, tile);
    QCOMPARE(undoText(), QStringLiteral("Undo"));
    QCOMPARE(m_mdi->unsavedStatus()->text(), QStringLiteral("1 placement not saved"));
    m_mdi->undoAction()->trigger();
    m_mdi->redoAction()->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(m_mdi->thumbnails().thumbnail(tile).status, TileThumbnails::Status::NotRead);
}

QTEST_MAIN(OverviewToolsTest)
#include "tst_overviewtools.moc"
