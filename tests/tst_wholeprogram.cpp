/*
 * Drives the program as a user would, in one long test whose steps build on each other: welcome
 * window, savestate, tileset, painting, saving and quitting. Answers to modal windows are queued
 * before the click that opens them, and the checks after the click count on those windows being
 * closed. The texts of message boxes gather in one list, and the file on disk is compared with a
 * byte array changed by hand.
 */
#include "app/nosettings.h"
#include "app/program.h"
#include "app/qtprompter.h"
#include "palette/frmlist.h"
#include "support/fixtures.h"
#include "support/modalscript.h"
#include "support/scrollbarparts.h"
#include "tileset/tileloader.h"
#include "view/frmlevel.h"
#include "view/tileview.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The real program, from the welcome window to the saved file, through the
// real dialogs and message boxes.
class WholeProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editAndSave();
};

namespace {

// The name goes into the line edit, found by the object name that Qt's own file dialog gives it.
// QFileDialog::accept is protected, so it is called by name through the meta-object. For a window
// of another kind the step does nothing.
ModalScript::Step chooseFile(QString fileName)
{
    return [fileName](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(fileName);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

// The step keeps the pointer, so the list must live until the step has run. Another kind of window
// than a message box gets the click too, but leaves no line in the list.
ModalScript::Step answer(QStringList *seen, int button)
{
    return [seen, button](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            seen->append(box->windowTitle() + ": " + box->text());
        clickButton(modal, button);
    };
}

void clickArrow(QScrollBar *bar)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine).center());
}

} // namespace

// Qt Test runs this slot by its name before the tests, so it takes effect before a file dialog
// opens.
void WholeProgramTest::initTestCase()
{
    // As the program does: the file dialogs keep nothing.
    KeepNoSettings();
}

void WholeProgramTest::editAndSave()
{
    QTemporaryDir dir;
    const QString savestate = dir.filePath("level.gs0");
    const QByteArray original = Fixtures::savestateBytes();
    Fixtures::writeFile(savestate, original);
    Fixtures::writeTileset(dir.filePath("tiles"), "w", 3);
    const QString description = Fixtures::writeDescription(dir.filePath("tiles"), "w.sts", "w\n");

    QtPrompter prompter;
    GifTileLoader loader;
    Program program(prompter, loader, {"mirvo"});
    QSignalSpy ended(&program, &Program::ended);
    program.start();

    frmCredits &credits = program.credits();
    QVERIFY(QTest::qWaitForWindowExposed(&credits));
    QTRY_VERIFY_WITH_TIMEOUT(credits.Command1()->isEnabled(), 10000);
    QTest::mouseClick(credits.Command1(), Qt::LeftButton);
    frmMDI &mdi = program.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    QVERIFY(credits.isHidden());
    QCOMPARE(mdi.windowTitle(), QStringLiteral("MIRVO v1.0"));

    QStringList messages;
    ModalScript script;
    script.add(chooseFile(savestate));
    script.add(answer(&messages, QMessageBox::Ok));
    QTest::mouseClick(mdi.Command1(), Qt::LeftButton);
    QCOMPARE(messages, QStringList{"MIRVO: Savestate loaded successfully! Please select a tileset."});

    script.add(chooseFile(description));
    QTest::mouseClick(mdi.Command2(), Qt::LeftButton);
    QVERIFY(script.finished());
    frmLevel &level = *mdi.levelWindow();
    frmList &palette = *mdi.paletteWindow();
    QVERIFY(level.isVisible() && palette.isVisible());

    clickArrow(level.Horizontal());
    clickArrow(level.Horizontal());
    clickArrow(level.Vertical());
    QCOMPARE(level.Horizontal()->value(), 2);
    QCOMPARE(level.Vertical()->value(), 1);
    for (int i = 0; i < 40; ++i)
        clickArrow(palette.vScroll());
    // The palette was scrolled by 40 steps, so its picture 2 is tile 42, the value expected in the
    // file below.
    QTest::mouseClick(palette.imgList(2), Qt::LeftButton);

    QTest::mouseClick(level.mapTile(5), Qt::LeftButton);
    QTest::mouseClick(level.mapTile(0), Qt::LeftButton);
    QTest::mouseClick(level.mapTile(11), Qt::RightButton);
    QCOMPARE(Fixtures::readFile(savestate), original); // nothing on disk before Save
    // The grab pictures the whole form, so the tile's place in the map window is added to the map
    // window's place in the form. The 3 is the number given to writeTileset above.
    QCOMPARE(QColor(level.grab().toImage().pixel(level.mapWindow()->pos() + level.mapTile(5)->geometry().center())),
             Fixtures::tileColour(42, 3));

    QByteArray expected = original;
    // The map layout starts at byte 42104. From cell 0 at 514, cell 5 is 257 further (256 + 1) and
    // cell 11 is 515 further (2 * 256 + 3), which fits four cells to a row and a layout stride of
    // 256.
    for (int index : {771, 514, 1029}) // cells 5, 0 and 11 at (2, 1)
        expected[42104 + index] = char(42);
    script.add(answer(&messages, QMessageBox::Ok));
    QTest::mouseClick(level.cmdWriteState(), Qt::LeftButton);
    QCOMPARE(messages.last(), QStringLiteral("MIRVO: Savestate written successfully."));
    QCOMPARE(Fixtures::readFile(savestate), expected);

    // A folder now holds the savestate's name: the save fails and says so.
    QVERIFY(QFile::remove(savestate));
    QVERIFY(QDir(dir.path()).mkdir("level.gs0"));
    script.add(answer(&messages, QMessageBox::Ok));
    QTest::mouseClick(level.cmdWriteState(), Qt::LeftButton);
    QCOMPARE(messages.last(), QStringLiteral("MIRVO: Could not write %1: Is a directory.").arg(QDir::toNativeSeparators(savestate)));

    // The same window saves once more after the failure, and the full comparison shows that the
    // failed save lost none of the edits.
    QVERIFY(QDir(dir.path()).rmdir("level.gs0"));
    script.add(answer(&messages, QMessageBox::Ok));
    QTest::mouseClick(level.cmdWriteState(), Qt::LeftButton);
    QCOMPARE(messages.last(), QStringLiteral("MIRVO: Savestate written successfully."));
    QCOMPARE(Fixtures::readFile(savestate), expected);

    // One click asks both questions in turn, so both answers must be queued before it.
    script.add(answer(&messages, QMessageBox::Yes));
    script.add(answer(&messages, QMessageBox::Yes));
    QTest::mouseClick(mdi.Command3(), Qt::LeftButton);
    QCOMPARE(messages.mid(messages.size() - 2),
             (QStringList{"Bah??: Are you sure you want to quit?", "Bah??: Are you really, really sure you want to quit?"}));
    QCOMPARE(ended.count(), 1);
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);
}

QTEST_MAIN(WholeProgramTest)
#include "tst_wholeprogram.moc"
