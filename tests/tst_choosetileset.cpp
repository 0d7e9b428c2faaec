/*
 * Checks what choosing a tileset does to the palette, the level view, the editor state and the
 * window positions. The folders and descriptions are written once, while init() gives each test a
 * fresh session and main window with a level already open. A test then calls choose(), which
 * clears the loader's record and answers the file dialog, and compares the files loaded, in order,
 * with names worked out from the level's bytes. So the tests pin down how often the view is
 * redrawn as well as what it shows in the end.
 */
#include "app/frmmdi.h"
#include "editor/editorsession.h"
#include "palette/frmlist.h"
#include "savestate/savestate.h"
#include "support/countingloader.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "view/frmlevel.h"
#include "view/tileview.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Shown = ScriptedPrompter::Shown;
using Expected::layoutIndex;

class ChooseTilesetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstChoice();
    void laterChoiceKeepsThePaletteWhereItIs();
    void choiceWithTheBarsAtOneAndZero();
    void choiceWithTheBarsAtTheOrigin();
    void cancelChangesNothing();
    void firstChoiceCancelled();
    void failedDescriptionKeepsTheLastTileset();
    void failedFirstChoiceLeavesSelectTilesAvailable();
    void nullPrefix();
    void unreadablePaletteEntryDoesNotStopTheChoice();

private:
    void choose(QPushButton *button, const QString &description);
    void verifyView(const QString &folder, const QString &prefix, int set);
    QStringList viewNames(const QString &folder, const QString &prefix, int h, int v) const;
    QStringList paletteNames(const QString &folder, const QString &prefix, int first) const;

    // Shared by the tests and filled once, so a test must leave its files as they are.
    QTemporaryDir m_dir;
    QString m_a, m_b, m_null;
    std::unique_ptr<EditorSession> m_session;
    // Points into m_session, so it is good just until init() makes the next session.
    EditorState *m_state = nullptr;
    CountingLoader m_loader;
    ScriptedPrompter m_prompter;
    // Declared after the session, loader and prompter it works with, so it is destroyed before
    // them.
    std::unique_ptr<frmMDI> m_mdi;
};

void ChooseTilesetTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_a = m_dir.filePath("a");
    m_b = m_dir.filePath("b");
    m_null = m_dir.filePath("plain");
    // The last argument sets the colours, so a pixel tells which of the three tilesets a picture
    // came from even where tile numbers agree.
    Fixtures::writeTileset(m_a, "a", 0);
    Fixtures::writeTileset(m_b, "b", 1);
    Fixtures::writeTileset(m_null, "", 2);
    Fixtures::writeDescription(m_a, "a.sts", "a\n");
    // A quoted prefix with a second field after it; the tests expect plain b as the prefix.
    Fixtures::writeDescription(m_b, "b.sts", "\"b\",second tileset\n");
    // The word null stands for no prefix: nullPrefix() expects an empty one from this description.
    Fixtures::writeDescription(m_null, "plain.sts", "null\n");
    Fixtures::writeDescription(m_b, "empty.sts", "");
    Fixtures::writeFile(m_dir.filePath("level.gs0"), Fixtures::savestateBytes());
}

void ChooseTilesetTest::init()
{
    // The old main window must be gone by now, which cleanup() sees to.
    m_session = std::make_unique<EditorSession>(m_loader);
    m_state = &m_session->state();
    ViewGeometry::SetLayoutConstants(*m_state);
    // Assigned to, not replaced: the session was made with this very object, and the tests read
    // its loads from it.
    m_loader = CountingLoader();
    m_prompter = ScriptedPrompter();
    m_mdi = std::make_unique<frmMDI>(*m_session, m_prompter);
    m_mdi->resize(900, 700);
    m_mdi->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mdi.get()));
    m_prompter.files = {m_dir.filePath("level.gs0")};
    // Opens the level, which is what makes Command2, the first tileset choice, available.
    m_mdi->Command1()->click();
    QVERIFY(m_mdi->Command2()->isEnabled());
    // Forgets the savestate dialog, so that a test counts from its own first dialog.
    m_prompter.shown.clear();
}

void ChooseTilesetTest::cleanup()
{
    // The window goes before the next init() replaces the session it was made with.
    m_mdi.reset();
}

void ChooseTilesetTest::choose(QPushButton *button, const QString &description)
{
    // Reset just before the click, so the names recorded afterwards belong to this choice alone.
    // An empty description cancels the dialog.
    m_loader.reset();
    m_prompter.files = {description};
    button->click();
}

QStringList ChooseTilesetTest::viewNames(const QString &folder, const QString &prefix, int h, int v) const
{
    // The twelve cells of the view in drawing order, each named by the level byte under it when
    // the bars stand at h and v.
    QStringList names;
    for (int cell = 0; cell < 12; ++cell)
        names << folder + '/' + Expected::pictureName(prefix, m_state->LevelLayout[layoutIndex(cell, h, v)]);
    return names;
}

QStringList ChooseTilesetTest::paletteNames(const QString &folder, const QString &prefix, int first) const
{
    QStringList names;
    // The five palette entries from first on: 100 gives tiles 100 to 104. The cast wraps past 255,
    // so 254 would give 254, 255, 0, 1 and 2.
    for (int i = 0; i < 5; ++i)
        names << folder + '/' + Expected::pictureName(prefix, quint8(first + i));
    return names;
}

// The view stands at the origin and shows the tileset's pictures of its bytes.
void ChooseTilesetTest::verifyView(const QString &folder, const QString &prefix, int set)
{
    frmLevel &level = *m_mdi->levelWindow();
    QCOMPARE(level.Horizontal()->value(), 0);
    QCOMPARE(level.Vertical()->value(), 0);
    QVERIFY(level.Horizontal()->isEnabled() && level.Vertical()->isEnabled());
    const QStringList names = viewNames(folder, prefix, 0, 0);
    for (int cell = 0; cell < 12; ++cell) {
        const TilePicture &picture = level.mapTile(cell)->picture();
        QCOMPARE(picture.fileName, names[cell]);
        // The file name alone would not show that the image was replaced too; the pixel's colour
        // depends on both tile and set.
        QCOMPARE(QColor(picture.image.pixel(1, 1)), Fixtures::tileColour(picture.tile, set));
    }
}

void ChooseTilesetTest::firstChoice()
{
    choose(m_mdi->Command2(), m_a + "/a.sts");

    // The five palette tiles come first, then the view at the origin, at horizontal 62 and at the
    // origin again: 5 + 3 * 12 = 41 loads.
    const QStringList expected = paletteNames(m_a, "a", 0) + viewNames(m_a, "a", 0, 0) + viewNames(m_a, "a", 62, 0)
                                 + viewNames(m_a, "a", 0, 0);
    QCOMPARE(m_loader.names, expected); // 5 + three full redraws
    QCOMPARE(m_state->TilePrefix, QStringLiteral("a"));
    QVERIFY(m_state->TilesetLoaded);
    QCOMPARE(m_state->ForceRedraw, 0);
    verifyView(m_a, "a", 0);

    // After the first choice both buttons are off, which is why later choices in these tests go
    // through the level window's cmdTiles.
    QVERIFY(!m_mdi->Command1()->isEnabled());
    QVERIFY(!m_mdi->Command2()->isEnabled());
    QVERIFY(m_mdi->Command3()->isEnabled());
    frmList &palette = *m_mdi->paletteWindow();
    QCOMPARE(m_state->CurrentTile, quint8(0));
    // Equal cache keys mean the images share their data, so the sample and Picture1 show the
    // picture already loaded for entry 0, and the list of loads has no extra names for them.
    QCOMPARE(palette.imgSample()->picture().image.cacheKey(), palette.imgList(0)->picture().image.cacheKey());
    QCOMPARE(palette.Picture1()->picture().image.cacheKey(), palette.imgList(0)->picture().image.cacheKey());

    QMdiSubWindow *list = m_mdi->paletteFrame();
    QMdiSubWindow *level = m_mdi->levelFrame();
    QVERIFY(list->isVisible() && level->isVisible());
    QCOMPARE(list->pos(), QPoint(4, 4));
    // The level stands 4 pixels to the right of the palette, which itself starts at 4: 4 + width +
    // 4.
    QCOMPARE(level->pos(), QPoint(list->frameGeometry().width() + 8, 4));
    QVERIFY(!list->geometry().intersects(level->geometry()));
    // One record in all, so no warning followed the dialog.
    QCOMPARE(m_prompter.shown.size(), 1);
    QCOMPARE(m_prompter.shown[0].title, QStringLiteral("Choose Level Tileset..."));
    QCOMPARE(m_prompter.shown[0].text, QStringLiteral("*.sts"));
}

// A later choice keeps the palette's scroll position, but resets the selected tile, the view's
// bars and the places of both windows.
void ChooseTilesetTest::laterChoiceKeepsThePaletteWhereItIs()
{
    choose(m_mdi->Command2(), m_a + "/a.sts");
    frmList &palette = *m_mdi->paletteWindow();
    frmLevel &level = *m_mdi->levelWindow();
    palette.vScroll()->setValue(100);
    // With the palette at 100 this picks tile 103, so the 100 expected after the choice shows that
    // the selection went back to the first entry in sight.
    QTest::mouseClick(palette.imgList(3), Qt::LeftButton);
    // Both bars are moved off 0, to different values, so that each one's return to the origin
    // causes a redraw of its own.
    level.Horizontal()->setValue(3);
    level.Vertical()->setValue(2);
    m_mdi->paletteFrame()->move(300, 200); // the user moved them
    m_mdi->levelFrame()->move(10, 300);

    choose(level.cmdTiles(), m_b + "/b.sts");

    // Forced origin, then Vertical 2 -> 0 at h 3 and Horizontal 3 -> 0: all full redraws.
    const QStringList expected = paletteNames(m_b, "b", 100) + viewNames(m_b, "b", 0, 0) + viewNames(m_b, "b", 3, 0)
                                 + viewNames(m_b, "b", 0, 0);
    QCOMPARE(m_loader.names, expected);
    QCOMPARE(palette.vScroll()->value(), 100);
    QCOMPARE(m_state->CurrentTile, quint8(100));
    // Tile 100 in the colours of set 1: the sample was taken again from the new tileset.
    QCOMPARE(QColor(palette.imgSample()->picture().image.pixel(0, 0)), Fixtures::tileColour(100, 1));
    QCOMPARE(palette.Picture1()->picture().tile, quint8(100));
    verifyView(m_b, "b", 1);
    QCOMPARE(m_mdi->paletteFrame()->pos(), QPoint(4, 4));
    QCOMPARE(m_mdi->levelFrame()->pos(), QPoint(m_mdi->paletteFrame()->frameGeometry().width() + 8, 4));
}

void ChooseTilesetTest::choiceWithTheBarsAtOneAndZero()
{
    choose(m_mdi->Command2(), m_a + "/a.sts");
    // A single step is the case that differs from the test before: there the bars stood further
    // out and each return drew the whole view again.
    m_mdi->levelWindow()->Horizontal()->setValue(1);

    choose(m_mdi->levelWindow()->cmdTiles(), m_b + "/b.sts");
    // The forced update draws the origin; setting Horizontal to 0 then finds no step.
    QCOMPARE(m_loader.names, paletteNames(m_b, "b", 0) + viewNames(m_b, "b", 0, 0));
    verifyView(m_b, "b", 1);
}

void ChooseTilesetTest::choiceWithTheBarsAtTheOrigin()
{
    choose(m_mdi->Command2(), m_a + "/a.sts");
    choose(m_mdi->levelWindow()->cmdTiles(), m_b + "/b.sts");
    // Neither bar has to move, so the five palette tiles are followed by one draw of the view: 5 +
    // 12 = 17 loads.
    QCOMPARE(m_loader.names, paletteNames(m_b, "b", 0) + viewNames(m_b, "b", 0, 0));
    verifyView(m_b, "b", 1);
}

void ChooseTilesetTest::cancelChangesNothing()
{
    choose(m_mdi->Command2(), m_a + "/a.sts");
    frmList &palette = *m_mdi->paletteWindow();
    // The tile, the bar and both windows are moved off their starting values first, so that a
    // reset by the cancelled choice would show.
    QTest::mouseClick(palette.imgList(2), Qt::LeftButton);
    m_mdi->levelWindow()->Vertical()->setValue(5);
    m_mdi->paletteFrame()->move(40, 50);
    m_mdi->levelFrame()->move(200, 90);

    choose(m_mdi->levelWindow()->cmdTiles(), QString());

    // choose() cleared the record, so zero means that neither the palette nor the view was loaded
    // again.
    QCOMPARE(m_loader.count(), 0);
    QCOMPARE(m_state->CurrentTile, quint8(2));
    QCOMPARE(m_state->TilePrefix, QStringLiteral("a"));
    // The dialog keeps the last name confirmed, not the empty one of the cancel.
    QCOMPARE(m_mdi->CommonDialogT.fileName, m_a + "/a.sts");
    QCOMPARE(m_mdi->levelWindow()->Vertical()->value(), 5);
    QCOMPARE(m_mdi->paletteFrame()->pos(), QPoint(40, 50));
    QCOMPARE(m_mdi->levelFrame()->pos(), QPoint(200, 90));
    QVERIFY(m_prompter.texts(Shown::Warning).isEmpty());
}

void ChooseTilesetTest::firstChoiceCancelled()
{
    choose(m_mdi->Command2(), QString());
    // The palette window comes with the first tileset that can be read, so a cancel leaves none.
    QVERIFY(m_mdi->paletteWindow() == nullptr);
    QVERIFY(!m_state->TilesetLoaded);
    QVERIFY(m_mdi->Command2()->isEnabled());
    // Still the pattern, as no name has been confirmed yet.
    QCOMPARE(m_mdi->CommonDialogT.fileName, QStringLiteral("*.sts"));
}

void ChooseTilesetTest::failedDescriptionKeepsTheLastTileset()
{
    choose(m_mdi->Command2(), m_a + "/a.sts");
    // The empty description lies in b's folder, so taking over the folder before the read has
    // succeeded would show up in the names loaded below.
    choose(m_mdi->levelWindow()->cmdTiles(), m_b + "/empty.sts");

    QCOMPARE(m_prompter.texts(Shown::Warning),
             QStringList{QStringLiteral("Could not read the tileset description %1: the file is empty.").arg(QDir::toNativeSeparators(m_b + "/empty.sts"))});
    QCOMPARE(m_prompter.shown.last().title, QStringLiteral("MIRVO"));
    QCOMPARE(m_state->TilePrefix, QStringLiteral("a"));
    QCOMPARE(m_loader.count(), 0);
    QCOMPARE(m_mdi->CommonDialogT.fileName, m_b + "/empty.sts"); // the dialog starts there next time

    // Scrolling and refilling still read tileset a, never b's folder with a's prefix.
    m_mdi->levelWindow()->Horizontal()->setValue(1);
    m_mdi->paletteWindow()->vScroll()->setValue(7);
    for (const QString &name : std::as_const(m_loader.names))
        QVERIFY2(name.startsWith(m_a + "/a"), qPrintable(name));

    // The failure must not stand in the way of a proper choice afterwards.
    choose(m_mdi->levelWindow()->cmdTiles(), m_b + "/b.sts");
    QCOMPARE(m_state->TilePrefix, QStringLiteral("b"));
    verifyView(m_b, "b", 1);
}

void ChooseTilesetTest::failedFirstChoiceLeavesSelectTilesAvailable()
{
    // No such file is written by initTestCase(), so the system's own error text ends up in the
    // warning.
    choose(m_mdi->Command2(), m_dir.filePath("nowhere.sts"));
    QCOMPARE(m_prompter.texts(Shown::Warning),
             QStringList{QStringLiteral("Could not read the tileset description %1: No such file or directory.")
                             .arg(QDir::toNativeSeparators(m_dir.filePath("nowhere.sts")))});
    QVERIFY(m_mdi->paletteWindow() == nullptr);
    // Command2 is the way to a first tileset, so it has to stay on until a choice succeeds.
    QVERIFY(m_mdi->Command2()->isEnabled());

    choose(m_mdi->Command2(), m_a + "/a.sts");
    verifyView(m_a, "a", 0);
    QVERIFY(!m_mdi->Command2()->isEnabled());
}

void ChooseTilesetTest::nullPrefix()
{
    choose(m_mdi->Command2(), m_null + "/plain.sts");
    // QString compares null and empty as equal, so this holds for either.
    QCOMPARE(m_state->TilePrefix, QString());
    // Without a prefix the file name is the bare tile number, where tileset a would have a0.gif.
    QCOMPARE(m_loader.names.first(), m_null + "/0.gif");
    verifyView(m_null, "", 2);
}

void ChooseTilesetTest::unreadablePaletteEntryDoesNotStopTheChoice()
{
    // Tile 2 is among the five palette entries loaded. The test relies on the loader's reset() in
    // choose() keeping this name in failing.
    m_loader.failing.insert(m_a + "/a2.gif");
    choose(m_mdi->Command2(), m_a + "/a.sts");
    QCOMPARE(m_mdi->paletteWindow()->imgList(2)->picture().kind, TilePicture::Kind::Unreadable);
    // The entry after the failed one shows that filling the palette went on.
    QCOMPARE(m_mdi->paletteWindow()->imgList(3)->picture().kind, TilePicture::Kind::Picture);
    // Turned off as after any successful first choice: one unreadable tile does not count as a
    // failed one.
    QVERIFY(!m_mdi->Command2()->isEnabled());
    QCOMPARE(m_mdi->paletteWindow()->Picture1()->picture().tile, quint8(0));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(ChooseTilesetTest)
#include "tst_choosetileset.moc"
