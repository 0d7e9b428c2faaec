/*
 * Tests the tile palette window: five picture entries beside a scroll bar, with a sample of the
 * chosen tile below. For each test function and data row, init() builds a new state, loader,
 * palette and window that refer to one another, so a click or scroll on the window shows up in the
 * shared EditorState and in the loader's list of reads. The loader's count tells when the entries
 * are refilled, while pictures, tooltips and grabbed pixels tell what the user sees.
 */
#include "palette/frmlist.h"
#include "support/countingloader.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "support/scrollbarparts.h"
#include "support/wheel.h"
#include "view/tileview.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class FrmListTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void windowLayout();
    void fillShowsFiveConsecutiveTiles_data();
    void fillShowsFiveConsecutiveTiles();
    void clickMakesTheEntryCurrent_data();
    void clickMakesTheEntryCurrent();
    void scrollingKeepsTheCurrentTile_data();
    void scrollingKeepsTheCurrentTile();
    void thumbDragRefillsOnceOnRelease();
    void wheelStepsTheBar_data();
    void wheelStepsTheBar();
    void unreadableEntryIsMarkedAndTheRestFilled();
    void barNeverKeepsTheFocus();

private:
    // Has to be the very string the loader is asked for, since reads are compared by name. Tile
    // 0x21 gives the folder followed by "/p21.gif".
    QString name(quint8 tile) const { return m_dir.path() + '/' + Expected::pictureName("p", tile); }

    QTemporaryDir m_dir;
    std::unique_ptr<EditorState> m_state;
    CountingLoader m_loader;
    std::unique_ptr<Palette> m_palette;
    std::unique_ptr<frmList> m_window;
};

void FrmListTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The 1 is also what the fill test passes to tileColour(), and the two must agree.
    Fixtures::writeTileset(m_dir.path(), "p", 1);
    // The palette must not depend on the process's current folder.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

void FrmListTest::init()
{
    m_state = std::make_unique<EditorState>();
    m_state->TilePrefix = "p";
    m_state->TilesetFile = m_dir.filePath("set.sts");
    // A fresh loader drops the names, the count and the failing entries left by the previous test.
    m_loader = CountingLoader();
    m_palette = std::make_unique<Palette>(*m_state, m_loader);
    m_window = std::make_unique<frmList>(*m_palette);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void FrmListTest::windowLayout()
{
    frmList &w = *m_window;
    QCOMPARE(w.windowTitle(), QStringLiteral(" "));
    QCOMPARE(w.size(), QSize(106, 461));
    QCOMPARE(w.vScroll()->geometry(), QRect(9, 10, 16, 342));
    QCOMPARE(w.vScroll()->minimum(), 0);
    // 251 is the last start that still has five tiles: 251 + 4 = 255, the largest quint8.
    QCOMPARE(w.vScroll()->maximum(), 251);
    QCOMPARE(w.vScroll()->singleStep(), 1);
    QCOMPARE(w.vScroll()->pageStep(), 1);
    QCOMPARE(w.vScroll()->value(), 0);
    for (int i = 0; i < 5; ++i) {
        // Entries are 64 high and 70 apart, which leaves 6 pixels between them; entry 4 starts at
        // 10 + 280 = 290. They are still empty, as showing the window does not fill it.
        QCOMPARE(w.imgList(i)->geometry(), QRect(34, 10 + 70 * i, 64, 64));
        QVERIFY(w.imgList(i)->picture().isEmpty());
    }
    QCOMPARE(w.imgSample()->geometry(), QRect(9, 362, 90, 90));
    // Picture1 and picNull belong to the window but lie outside its visible area: one holds the
    // current picture, the other takes the focus, and neither is seen.
    QVERIFY(!w.rect().intersects(w.Picture1()->geometry()));
    QVERIFY(!w.rect().intersects(w.picNull()->geometry()));
    QVERIFY(w.imgSample()->picture().isEmpty());
    QVERIFY(w.Picture1()->picture().isEmpty());
}

void FrmListTest::fillShowsFiveConsecutiveTiles_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("suffixes");
    // Suffixes are upper-case hexadecimal without padding: start 12 gives C to F and then 10,
    // which is tile 16.
    QTest::newRow("0") << 0 << QStringList{"0", "1", "2", "3", "4"};
    QTest::newRow("12") << 12 << QStringList{"C", "D", "E", "F", "10"};
    QTest::newRow("251") << 251 << QStringList{"FB", "FC", "FD", "FE", "FF"};
}

void FrmListTest::fillShowsFiveConsecutiveTiles()
{
    QFETCH(int, first);
    QFETCH(QStringList, suffixes);
    // A new value refills the entries through the bar. At start 0 the bar already has that value,
    // so setValue() signals nothing and the fill is called directly. Either way the loader must
    // have seen exactly five names, in order.
    m_window->vScroll()->setValue(first);
    if (first == 0)
        m_window->FillPalette(0);
    QStringList expected;
    for (const QString &suffix : suffixes)
        expected << m_dir.filePath("p" + suffix + ".gif");
    QCOMPARE(m_loader.names, expected);
    const QImage shot = m_window->grab().toImage();
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(m_window->imgList(i)->picture().tile, quint8(first + i));
        QCOMPARE(QColor(shot.pixel(m_window->imgList(i)->geometry().center())),
                 Fixtures::tileColour(quint8(first + i), 1));
    }
}

void FrmListTest::clickMakesTheEntryCurrent_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("entry");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("sampleTip"); // empty: no tile became current
    QTest::newRow("0, entry 0") << 0 << 0 << Qt::LeftButton << "Current tile: 0";
    QTest::newRow("10, entry 2") << 10 << 2 << Qt::LeftButton << "Current tile: C";
    QTest::newRow("251, entry 4") << 251 << 4 << Qt::LeftButton << "Current tile: FF";
    QTest::newRow("10, entry 2, right button") << 10 << 2 << Qt::RightButton << "";
    QTest::newRow("10, entry 2, middle button") << 10 << 2 << Qt::MiddleButton << "";
}

void FrmListTest::clickMakesTheEntryCurrent()
{
    QFETCH(int, first);
    QFETCH(int, entry);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, sampleTip);
    m_window->vScroll()->setValue(first);
    // Needed for start 0, where the bar does not move and the entries would stay empty.
    m_window->FillPalette(first);
    QTest::mouseClick(m_window->imgList(entry), button);
    if (sampleTip.isEmpty()) {
        // CurrentTile is 0 before a choice and also after choosing tile 0, so the empty current()
        // is what proves that nothing was chosen.
        QCOMPARE(int(m_state->CurrentTile), 0);
        QVERIFY(m_palette->current().isEmpty());
        QVERIFY(m_window->imgSample()->picture().isEmpty());
        QCOMPARE(m_window->imgSample()->toolTip(), QString());
        return;
    }
    QCOMPARE(int(m_state->CurrentTile), first + entry);
    // Equal cache keys mean the same QImage contents: Picture1 and the sample share the entry's
    // picture and have not loaded their own.
    const qint64 shown = m_window->imgList(entry)->picture().image.cacheKey();
    QCOMPARE(m_window->Picture1()->picture().image.cacheKey(), shown);
    QCOMPARE(m_window->imgSample()->picture().image.cacheKey(), shown);
    QCOMPARE(m_window->imgSample()->toolTip(), sampleTip);
    QCOMPARE(m_palette->current().tile, quint8(first + entry));
}

void FrmListTest::scrollingKeepsTheCurrentTile_data()
{
    QTest::addColumn<int>("first"); // where the bar is scrolled to
    QTest::addColumn<int>("marked"); // the entry that shows tile 3, -1 for none
    // Tile 3 shows at entry 3 - first while that lies in 0 to 4: start 2 gives entry 1, start 3
    // gives entry 0, and start 4 would give -1.
    QTest::newRow("far away") << 100 << -1;
    QTest::newRow("two tiles on") << 2 << 1;
    QTest::newRow("three tiles on") << 3 << 0;
    QTest::newRow("just past it") << 4 << -1;
}

void FrmListTest::scrollingKeepsTheCurrentTile()
{
    QFETCH(int, first);
    QFETCH(int, marked);
    m_window->FillPalette(0);
    QTest::mouseClick(m_window->imgList(3), Qt::LeftButton);
    const qint64 sample = m_window->imgSample()->picture().image.cacheKey();

    m_window->vScroll()->setValue(first);
    QCOMPARE(m_state->CurrentTile, quint8(3));
    QCOMPARE(m_window->imgSample()->picture().image.cacheKey(), sample);
    QCOMPARE(m_window->Picture1()->picture().tile, quint8(3));
    QCOMPARE(m_window->imgList(0)->picture().tile, quint8(first));
    // The coloured border goes with the current tile.
    const QColor highlight = m_window->palette().color(QPalette::Highlight);
    for (int i = 0; i < 5; ++i) {
        const QColor border = m_window->imgList(i)->grab().toImage().pixelColor(0, 0);
        QVERIFY2((border == highlight) == (i == marked), qPrintable(QStringLiteral("entry %1").arg(i)));
    }
}

void FrmListTest::wheelStepsTheBar_data()
{
    QTest::addColumn<int>("entry"); // -1: over the sample
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("reads");
    // One notch is 120 in Qt's wheel units and moves the bar by one tile. Every step refills, so
    // three notches cost 3 * 5 = 15 reads. The touchpad's -60, -30 and -30 add up to one step, and
    // a bar already at its end reads nothing.
    QTest::newRow("a notch down over entry 2") << 2 << 0 << QList{-120} << 1 << 5;
    QTest::newRow("a notch up over entry 0") << 0 << 10 << QList{120} << 9 << 5;
    QTest::newRow("three notches down over entry 4") << 4 << 0 << QList{-360} << 3 << 15;
    QTest::newRow("a touchpad's small moves") << 1 << 0 << QList{-60, -30, -30} << 1 << 5;
    QTest::newRow("up at the top") << 3 << 0 << QList{120} << 0 << 0;
    QTest::newRow("down at the end") << 3 << 251 << QList{-120} << 251 << 0;
    QTest::newRow("over the sample") << -1 << 0 << QList{-120} << 0 << 0;
}

void FrmListTest::wheelStepsTheBar()
{
    QFETCH(int, entry);
    QFETCH(int, start);
    QFETCH(QList<int>, deltas);
    QFETCH(int, end);
    QFETCH(int, reads);
    m_window->vScroll()->setValue(start);
    // Forgets the reads made while moving the bar to its start position.
    m_loader.reset();
    const QWidget *under = entry >= 0 ? static_cast<QWidget *>(m_window->imgList(entry)) : m_window->imgSample();
    for (int delta : deltas) // taken always, also when nothing moves
        QVERIFY(TurnWheel(m_window.get(), under->geometry().center(), QPoint(0, delta)));
    QCOMPARE(m_window->vScroll()->value(), end);
    QCOMPARE(m_loader.count(), reads);
    // last() needs a non-empty list. The last name read belongs to the fifth entry, for example 9
    // + 4 = 13, tile D.
    if (reads > 0)
        QCOMPARE(m_loader.names.last(), name(quint8(end + 4)));
}

void FrmListTest::thumbDragRefillsOnceOnRelease()
{
    QScrollBar *bar = m_window->vScroll();
    // Taken before the press, because the thumb moves during the drag and the positions are
    // relative to where it started.
    const QRect thumb = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    for (int dy = 10; dy <= 100; dy += 10)
        QTest::mouseMove(bar, thumb.center() + QPoint(0, dy));
    QCOMPARE(m_loader.count(), 0);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb.center() + QPoint(0, 100));

    // The tile reached depends on the style's thumb and groove sizes, so the test takes the bar's
    // value and asks just that it moved by two or more.
    const int first = bar->value();
    QVERIFY(first >= 2);
    QCOMPARE(m_loader.count(), 5);
    QCOMPARE(m_loader.names.first(), name(quint8(first)));
    QCOMPARE(m_window->imgList(0)->picture().tile, quint8(first));
}

void FrmListTest::unreadableEntryIsMarkedAndTheRestFilled()
{
    // Has to be set before the scroll, which triggers the reading. With start 0x20, tile 0x21
    // falls on entry 1. The failed read is counted as well, so the count is still five.
    m_loader.failing.insert(name(0x21));
    m_window->vScroll()->setValue(0x20);
    QCOMPARE(m_loader.count(), 5);
    QCOMPARE(m_window->imgList(1)->picture().kind, TilePicture::Kind::Unreadable);
    QCOMPARE(m_window->imgList(1)->toolTip(),
             QStringLiteral("Tile 21 (p21.gif)\nCould not read %1: made to fail by the test.").arg(QDir::toNativeSeparators(name(0x21))));
    for (int i : {0, 2, 3, 4})
        QCOMPARE(m_window->imgList(i)->picture().kind, TilePicture::Kind::Picture);

    QTest::mouseClick(m_window->imgList(1), Qt::LeftButton); // a marked tile can still be chosen
    QCOMPARE(m_state->CurrentTile, quint8(0x21));
    QCOMPARE(m_window->Picture1()->picture().kind, TilePicture::Kind::Unreadable);
}

void FrmListTest::barNeverKeepsTheFocus()
{
    m_window->activateWindow();
    // focusWidget() gives null while no window of the application is active, so the comparison
    // below needs an active window first.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->vScroll()->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), m_window->picNull());
}

QTEST_MAIN(FrmListTest)
#include "tst_frmlist.moc"
