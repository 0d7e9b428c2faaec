/*
 * Checks that a palette filled from a first tile holds five consecutive tiles, that picking an
 * entry makes it current, and that the entry showing the current tile can be found. init() gives
 * each test a new state, a reset loader and a new palette, while the tileset that initTestCase()
 * writes once is shared. Tests drive the palette with FillPalette() and pick(), then compare the
 * state's CurrentTile, the palette's pictures and the loader's record of reads, which have to
 * agree.
 */
#include "editor/palette.h"
#include "support/countingloader.h"
#include "support/fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The palette's five entries, its holder and its sample, without any window.
class PaletteTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void refillReadsFiveConsecutiveTiles_data();
    void refillReadsFiveConsecutiveTiles();
    void pickMakesTheEntryCurrent_data();
    void pickMakesTheEntryCurrent();
    void refillKeepsTheCurrentTile();
    void firstEntryShownAsCurrent();
    void entryShowingTheCurrentTile_data();
    void entryShowingTheCurrentTile();
    void unreadableEntryIsMarkedAndTheRestFilled();

private:
    // Joined with a plain '/', because the tests compare whole path strings with the names the
    // loader was asked for.
    QString path(const QString &name) const { return m_dir.path() + '/' + name; }

    QTemporaryDir m_dir;
    std::unique_ptr<EditorState> m_state;
    CountingLoader m_loader;
    std::unique_ptr<Palette> m_palette;
};

void PaletteTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The same 4 goes to tileColour() wherever a pixel is compared, so change them together.
    Fixtures::writeTileset(m_dir.path(), "p", 4);
    // The pictures come from the description's folder, wherever the process stands.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

void PaletteTest::init()
{
    m_state = std::make_unique<EditorState>();
    m_state->TilePrefix = "p";
    m_state->TilesetFile = path("set.sts");
    // Assigned in place, which drops the names and the failing paths left by the previous test.
    m_loader = CountingLoader();
    // Built last, since the palette works on this very state and loader: tests change both
    // afterwards and expect it to follow.
    m_palette = std::make_unique<Palette>(*m_state, m_loader);
}

void PaletteTest::refillReadsFiveConsecutiveTiles_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("0") << 0 << QStringList{"p0.gif", "p1.gif", "p2.gif", "p3.gif", "p4.gif"};
    // File names carry the tile number in upper-case hex without padding: 12 gives C, and the
    // fifth tile, 16, gives 10.
    QTest::newRow("12") << 12 << QStringList{"pC.gif", "pD.gif", "pE.gif", "pF.gif", "p10.gif"};
    QTest::newRow("158") << 158 << QStringList{"p9E.gif", "p9F.gif", "pA0.gif", "pA1.gif", "pA2.gif"};
    // The highest start used here: 251 + 4 = 255, the largest tile a quint8 holds.
    QTest::newRow("251") << 251 << QStringList{"pFB.gif", "pFC.gif", "pFD.gif", "pFE.gif", "pFF.gif"};
}

void PaletteTest::refillReadsFiveConsecutiveTiles()
{
    QFETCH(int, first);
    QFETCH(QStringList, names);
    m_palette->FillPalette(first);

    QStringList expected;
    for (const QString &name : std::as_const(names))
        expected << path(name);
    // Compares order and number too, so a tile read twice or out of turn fails.
    QCOMPARE(m_loader.names, expected);
    for (int i = 0; i < 5; ++i) {
        const TilePicture &entry = m_palette->entry(i);
        QCOMPARE(entry.kind, TilePicture::Kind::Picture);
        QCOMPARE(int(entry.tile), first + i);
        QCOMPARE(QColor(entry.image.pixel(0, 0)), Fixtures::tileColour(quint8(first + i), 4));
    }
    // A refill makes nothing current.
    QVERIFY(m_palette->current().isEmpty());
    QCOMPARE(m_state->CurrentTile, quint8(0));
}

void PaletteTest::pickMakesTheEntryCurrent_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("current");
    QTest::newRow("0, entry 0") << 0 << 0 << 0;
    QTest::newRow("10, entry 2") << 10 << 2 << 12;
    QTest::newRow("251, entry 4") << 251 << 4 << 255;
}

void PaletteTest::pickMakesTheEntryCurrent()
{
    QFETCH(int, first);
    QFETCH(int, index);
    QFETCH(int, current);
    m_palette->FillPalette(first);
    // Forgets the five reads of the fill, so that the count below covers pick() alone.
    m_loader.reset();
    m_palette->pick(index);

    QCOMPARE(int(m_state->CurrentTile), current);
    // Copies of a QImage share their cache key until one is modified, so equal keys mean the same
    // picture, not an equal one decoded again.
    const qint64 shown = m_palette->entry(index).image.cacheKey();
    QCOMPARE(m_palette->current().image.cacheKey(), shown);
    QCOMPARE(int(m_palette->current().tile), current);
    QCOMPARE(QColor(m_palette->current().image.pixel(0, 0)), Fixtures::tileColour(quint8(current), 4));
    QCOMPARE(m_loader.count(), 0); // the entry's own picture, not read again
}

void PaletteTest::refillKeepsTheCurrentTile()
{
    m_palette->FillPalette(0);
    m_palette->pick(3);
    // Taken before the refill, which puts tile 103 into entry 3.
    const qint64 current = m_palette->current().image.cacheKey();

    m_palette->FillPalette(100);
    QCOMPARE(m_state->CurrentTile, quint8(3));
    QCOMPARE(m_palette->current().image.cacheKey(), current);
    QCOMPARE(m_palette->current().tile, quint8(3));
    QCOMPARE(m_palette->entry(0).tile, quint8(100));
}

void PaletteTest::firstEntryShownAsCurrent()
{
    m_palette->FillPalette(40);
    // 7 lies outside the entries' 40 to 44, so the pick has to overwrite it.
    m_state->CurrentTile = 7;
    m_palette->pick(0); // as a tileset choice ends
    QCOMPARE(m_state->CurrentTile, quint8(40));
    QCOMPARE(m_palette->current().tile, quint8(40));
    QCOMPARE(m_palette->current().image.cacheKey(), m_palette->entry(0).image.cacheKey());
}

void PaletteTest::entryShowingTheCurrentTile_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("entry");
    QTest::newRow("first entry") << 40 << 40 << 0;
    QTest::newRow("fifth entry") << 40 << 44 << 4;
    // 45 - 40 = 5 is past the last index, 4, hence -1 for no entry.
    QTest::newRow("just past the fifth") << 40 << 45 << -1;
    QTest::newRow("just before the first") << 40 << 39 << -1;
    QTest::newRow("FF in the last entry") << 251 << 255 << 4;
}

void PaletteTest::entryShowingTheCurrentTile()
{
    QFETCH(int, first);
    QFETCH(int, current);
    QFETCH(int, entry);
    m_palette->FillPalette(first);
    // Set without pick(), so the answer has to come from the state's tile and not from the last
    // entry picked.
    m_state->CurrentTile = quint8(current);
    QCOMPARE(m_palette->currentEntry(), entry);
}

void PaletteTest::unreadableEntryIsMarkedAndTheRestFilled()
{
    // Has to be registered before the fill; 0x21 is entry 1 of a palette starting at 0x20.
    m_loader.failing.insert(path("p21.gif"));
    m_palette->FillPalette(0x20);
    // The failed read counts as well, and the three entries after it are still asked for.
    QCOMPARE(m_loader.count(), 5);
    QCOMPARE(m_palette->entry(1).kind, TilePicture::Kind::Unreadable);
    QCOMPARE(m_palette->entry(1).tile, quint8(0x21));
    QCOMPARE(m_palette->entry(1).fileName, path("p21.gif"));
    for (int i : {0, 2, 3, 4})
        QCOMPARE(m_palette->entry(i).kind, TilePicture::Kind::Picture);

    m_palette->pick(1); // a marked tile can still be chosen
    QCOMPARE(m_state->CurrentTile, quint8(0x21));
    QCOMPARE(m_palette->current().kind, TilePicture::Kind::Unreadable);
}

QTEST_GUILESS_MAIN(PaletteTest)
#include "tst_palette.moc"
