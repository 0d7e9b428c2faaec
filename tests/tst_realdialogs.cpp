/*
 * Opens the real file dialogs and message boxes through QtPrompter and works them as a user would.
 * Such a call does not return until its dialog is closed, so a test first queues handlers in a
 * ModalScript; each handler gets a modal widget, notes what it shows in local variables and
 * answers it, and the checks follow once the call is back. The tests of file dialogs share one
 * temporary folder, which is also the current folder, so what one test writes there is still there
 * for the next. The test of the save questions works in a folder of its own, because it replaces
 * and removes files.
 */
#include "app/nosettings.h"
#include "app/qtprompter.h"
#include "editor/editorsession.h"
#include "support/countingloader.h"
#include "support/fixtures.h"
#include "support/modalscript.h"
#ifndef Q_OS_WIN
#include "support/systemcalls.h"
#endif
#include "view/frmlevel.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// The real Qt dialogs behind the editor's questions.
class RealDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savestateDialogShowsItsSettings();
    void secondShowingStartsFromTheChosenFile();
    void cancelKeepsTheName();
    void typedPatternFiltersTheListing_data();
    void typedPatternFiltersTheListing();
    void typedNames_data();
    void typedNames();
    void messageBoxes_data();
    void messageBoxes();
    void returnAnswersNoToEverySaveQuestion_data();
    void returnAnswersNoToEverySaveQuestion();

private:
    QTemporaryDir m_dir;
    QtPrompter m_prompter;
};

// Holds copies, since the dialog may be gone by the time the checks run. native and mode start out
// as the opposite of what the savestate test expects, so a widget that is no file dialog cannot
// pass by its defaults.
struct FileDialogSeen
{
    QString title;
    QStringList filters;
    QString name;
    QString folder;
    bool native = true;
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
};

// Only reads and never answers: the handler that calls it must still close the dialog. For
// anything but a QFileDialog the result keeps its defaults.
static FileDialogSeen look(QWidget *modal)
{
    FileDialogSeen seen;
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    if (!dialog)
        return seen;
    seen.title = dialog->windowTitle();
    seen.filters = dialog->nameFilters();
    // The field is found by the object name it has inside Qt's own dialog. If there is no such
    // child, the name stays empty and the comparison in the test fails.
    if (auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit"))
        seen.name = edit->text();
    seen.folder = dialog->directory().absolutePath();
    // The option is worded in the negative, so it is turned round here.
    seen.native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
    seen.mode = dialog->fileMode();
    return seen;
}

static void typeAndAccept(QWidget *modal, const QString &text)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    auto *edit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
    if (!edit) {
        // Left open, a dialog that cannot be typed into would hold the test in its event loop, so
        // it is cancelled and the test fails on the result.
        if (auto *other = qobject_cast<QDialog *>(modal))
            other->reject();
        return;
    }
    edit->setText(text);
    // accept is protected in QFileDialog, so it is invoked by name. That runs the dialog's own
    // handling of the typed text, as the Open button would.
    QMetaObject::invokeMethod(dialog, "accept");
}

void RealDialogsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Fixtures::writeFile(m_dir.filePath("level.gs0"), Fixtures::savestateBytes());
    QVERIFY(QDir::setCurrent(m_dir.path())); // the dialogs start in the current folder
    // As the program does: no folder or view of an earlier run reaches the
    // dialogs, and nothing of theirs is kept.
    KeepNoSettings();
}

void RealDialogsTest::savestateDialogShowsItsSettings()
{
    FileOpenDialog dialog = SavestateDialogSettings();
    ModalScript script;
    // One copy for each showing: seen before the pattern is accepted, again after it.
    FileDialogSeen seen, again;
    script.add([&](QWidget *modal) {
        seen = look(modal);
        QMetaObject::invokeMethod(modal, "accept"); // Open on the pattern itself
    });
    script.add([&](QWidget *modal) {
        again = look(modal);
        typeAndAccept(modal, "level.gs0");
    });
    QVERIFY2(m_prompter.openFile(nullptr, dialog), qPrintable(script.problems().join(QStringLiteral("; "))));
    // Both handlers have run, so accepting the pattern did not end the question with a file of
    // that name.
    QVERIFY(script.finished());
    // The pattern was not taken for a file: the dialog listed it again.
    QCOMPARE(again.name, QStringLiteral("*.gs*"));
    QCOMPARE(again.filters, QStringList{"Savestate (*.gs*)"});
    QCOMPARE(seen.title, QStringLiteral("Select Genecyst Savestate..."));
    QCOMPARE(seen.filters, QStringList{"Savestate (*.gs*)"});
    QCOMPARE(seen.name, QStringLiteral("*.gs*"));
    QCOMPARE(seen.folder, m_dir.path());
    QVERIFY(!seen.native);
    // AnyFile lets a name through that does not exist yet, which typedNames relies on. The check
    // above it matters to the script as well, which can read and type only in Qt's own dialog.
    QCOMPARE(seen.mode, QFileDialog::AnyFile);
    QCOMPARE(dialog.fileName, m_dir.filePath("level.gs0"));
}

void RealDialogsTest::secondShowingStartsFromTheChosenFile()
{
    QDir(m_dir.path()).mkdir("sets");
    FileOpenDialog dialog = TilesetDialogSettings();
    // The file itself is not written. Its folder has to exist, since the dialog is to open there,
    // with only the last part of the path in the name field.
    dialog.fileName = m_dir.filePath("sets/grass.sts");
    ModalScript script;
    FileDialogSeen seen;
    script.add([&](QWidget *modal) {
        seen = look(modal);
        typeAndAccept(modal, "grass.sts");
    });
    QVERIFY2(m_prompter.openFile(nullptr, dialog), qPrintable(script.problems().join(QStringLiteral("; "))));
    QCOMPARE(seen.title, QStringLiteral("Choose Level Tileset..."));
    QCOMPARE(seen.filters, QStringList{"*.sts"});
    QCOMPARE(seen.folder, m_dir.filePath("sets"));
    QCOMPARE(seen.name, QStringLiteral("grass.sts"));
    QCOMPARE(dialog.fileName, m_dir.filePath("sets/grass.sts"));
}

void RealDialogsTest::cancelKeepsTheName()
{
    FileOpenDialog dialog = SavestateDialogSettings();
    ModalScript script;
    script.add([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    QVERIFY(!m_prompter.openFile(nullptr, dialog));
    // fileName goes in as the name to start from and comes out as the choice. After Cancel it must
    // still be what went in, here the pattern from the settings.
    QCOMPARE(dialog.fileName, QStringLiteral("*.gs*"));
}

void RealDialogsTest::typedPatternFiltersTheListing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("star") << "*.gs";
    // This would match the level.gs0 in the folder, but it must narrow the listing and not open
    // that file.
    QTest::newRow("question mark") << "level.gs?";
}

void RealDialogsTest::typedPatternFiltersTheListing()
{
    QFETCH(QString, pattern);
#ifdef Q_OS_WIN
    QSKIP("Windows allows no ? in a name, so a name cannot look like a pattern");
#endif
    // A file whose real name holds a wildcard: the second handler types it to show that an
    // existing file wins over reading the text as a pattern.
    Fixtures::writeFile(m_dir.filePath("a?.gs0"), QByteArray("odd but real"));
    FileOpenDialog dialog = SavestateDialogSettings();
    ModalScript script;
    FileDialogSeen listed;
    // The pattern is typed behind a full folder path. The dialog has to take the two apart, so
    // that the filter becomes only the last part and the folder stays where it was.
    script.add([&](QWidget *modal) { typeAndAccept(modal, m_dir.filePath(pattern)); });
    script.add([&](QWidget *modal) {
        listed = look(modal);
        typeAndAccept(modal, m_dir.filePath("a?.gs0")); // exists: a name, not a pattern
    });
    QVERIFY2(m_prompter.openFile(nullptr, dialog), qPrintable(script.problems().join(QStringLiteral("; "))));
    QVERIFY(script.finished());
    QCOMPARE(listed.filters, QStringList{pattern});
    QCOMPARE(listed.folder, m_dir.path());
    QCOMPARE(dialog.fileName, m_dir.filePath("a?.gs0"));
}

void RealDialogsTest::typedNames_data()
{
    QTest::addColumn<bool>("tileset");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("a name that does not exist yet") << false << "new.gs3" << "new.gs3";
    QTest::newRow("no extension, savestate: none added") << false << "slot" << "slot";
    // The extension is added only where the typed name has none: grass becomes grass.sts, while
    // grass.sts, typed in an earlier test, stays as it is.
    QTest::newRow("no extension, tileset: sts added") << true << "grass" << "grass.sts";
}

void RealDialogsTest::typedNames()
{
    QFETCH(bool, tileset);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    FileOpenDialog dialog = tileset ? TilesetDialogSettings() : SavestateDialogSettings();
    ModalScript script;
    // Read from the dialog itself, so that the expected path does not hang on where the dialog
    // happens to open.
    QString folder;
    script.add([&](QWidget *modal) {
        folder = look(modal).folder;
        typeAndAccept(modal, typed);
    });
    QVERIFY2(m_prompter.openFile(nullptr, dialog), qPrintable(script.problems().join(QStringLiteral("; "))));
    QCOMPARE(dialog.fileName, QDir(folder).filePath(chosen));
}

void RealDialogsTest::messageBoxes_data()
{
    QTest::addColumn<int>("kind"); // 0 inform, 1 warn, 2 ask
    QTest::addColumn<int>("press"); // a standard button, or NoButton for the Return key
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("noByDefault"); // questions only
    // inform and warn give no answer. The false in their rows is just the value that result starts
    // with.
    QTest::newRow("information") << 0 << int(QMessageBox::Ok) << false << int(QMessageBox::NoIcon) << false;
    QTest::newRow("warning") << 1 << int(QMessageBox::Ok) << false << int(QMessageBox::Warning) << false;
    QTest::newRow("question, Yes") << 2 << int(QMessageBox::Yes) << true << int(QMessageBox::NoIcon) << false;
    QTest::newRow("question, No") << 2 << int(QMessageBox::No) << false << int(QMessageBox::NoIcon) << false;
    // Return presses the default button, so the answer shows which one that is: true here, false
    // in the next row, where No is the default.
    QTest::newRow("question, Return") << 2 << int(QMessageBox::NoButton) << true << int(QMessageBox::NoIcon) << false;
    QTest::newRow("question with No by default, Return")
        << 2 << int(QMessageBox::NoButton) << false << int(QMessageBox::NoIcon) << true;
    QTest::newRow("question with No by default, Yes")
        << 2 << int(QMessageBox::Yes) << true << int(QMessageBox::NoIcon) << true;
}

void RealDialogsTest::messageBoxes()
{
    QFETCH(int, kind);
    QFETCH(int, press);
    QFETCH(bool, answer);
    QFETCH(int, icon);
    QFETCH(bool, noByDefault);
    ModalScript script;
    QString title, text;
    // No icon in Qt has the value -1, so a box that was never seen cannot pass for one with
    // NoIcon, which is 0.
    int shownIcon = -1;
    QMessageBox::StandardButtons buttons;
    // Both pointers may outlive the box, so after the call they may be compared with each other
    // but not followed.
    QAbstractButton *defaultButton = nullptr;
    QAbstractButton *expectedDefault = nullptr;
    script.add([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box) {
            title = box->windowTitle();
            text = box->text();
            shownIcon = box->icon();
            buttons = box->standardButtons();
            defaultButton = box->defaultButton();
            expectedDefault = box->button(noByDefault ? QMessageBox::No : QMessageBox::Yes);
        }
        // Outside the check for a message box on purpose: a modal of another kind also needs an
        // answer, or the call under test would not return.
        if (press == QMessageBox::NoButton)
            QTest::keyClick(modal, Qt::Key_Return);
        else
            clickButton(modal, press);
    });
    bool result = false;
    if (kind == 0)
        m_prompter.inform(nullptr, "MIRVO", "Savestate written successfully.");
    else if (kind == 1)
        m_prompter.warn(nullptr, "MIRVO", "Could not write x: y.");
    else
        result = m_prompter.askYesNo(nullptr, "Bah??", "Are you sure you want to quit?",
                                     noByDefault ? Prompter::Default::No : Prompter::Default::Yes);

    QVERIFY(script.finished());
    QCOMPARE(shownIcon, icon);
    QCOMPARE(result, answer);
    if (kind == 2) {
        QCOMPARE(title, QStringLiteral("Bah??"));
        QCOMPARE(text, QStringLiteral("Are you sure you want to quit?"));
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        // If the box had neither a default button nor the expected one, both pointers would be
        // null and the comparison below would pass.
        QVERIFY(expectedDefault);
        QCOMPARE(defaultButton, expectedDefault);
    } else {
        QCOMPARE(title, QStringLiteral("MIRVO"));
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

void RealDialogsTest::returnAnswersNoToEverySaveQuestion_data()
{
    // The value steers which branch of the test runs, so its spelling must match the comparisons
    // there. The question column holds only a part of the text, which is looked for inside the
    // whole.
    QTest::addColumn<QString>("change"); // what stands at the savestate's path at the save
    QTest::addColumn<QString>("question");
    QTest::newRow("rewritten") << "rewritten" << "has changed since it was opened";
    QTest::newRow("replaced") << "replaced" << "was replaced by another file";
    QTest::newRow("a link") << "link" << "now leads to other.gs0";
    QTest::newRow("a link to nothing") << "dangling" << "now leads to nothing.gs0";
    QTest::newRow("no room for a new file") << "full" << "in place instead?";
    QTest::newRow("replaced at the moment of the save") << "replaced during" << "was replaced by another file";
}

void RealDialogsTest::returnAnswersNoToEverySaveQuestion()
{
    QFETCH(QString, change);
    QFETCH(QString, question);
#ifdef Q_OS_WIN
    if (change == "link" || change == "dangling")
        QSKIP("links: a symbolic link needs rights a test does not have, QFile::link makes a shortcut");
    if (change == "full" || change == "replaced during")
        QSKIP("the system-call interposer, which is Linux's");
#endif
    const QTemporaryDir dir;
    const QString file = dir.filePath("level.gs0");
    Fixtures::writeFile(file, Fixtures::savestateBytes());
    // Lies there in every row, but only the link row leads to it. Its content differs from the
    // savestate's, so the two can be told apart.
    Fixtures::writeFile(dir.filePath("other.gs0"), Fixtures::savestateBytes(140408, 4));
    CountingLoader loader;
    EditorSession session(loader);
    QVERIFY(session.openSavestate(file));
    // Flipping the bits changes the cell whatever it held, which gives the save something to
    // write.
    session.state().LevelLayout[300] ^= 0xFF;
    frmLevel window(session, m_prompter);

    if (change == "rewritten") {
        Fixtures::writeFile(file, Fixtures::savestateBytes(140408, 9));
        // The time is set by hand so that the change does not depend on the clock: a rewrite right
        // after the opening could otherwise carry the same time.
        Fixtures::setModified(file, 1000000000, 1);
    } else if (change == "replaced") {
        Fixtures::replaceFile(file, Fixtures::savestateBytes(140408, 9));
    }
#ifndef Q_OS_WIN
    else if (change == "link" || change == "dangling") {
        // symlink fails when the name is taken, so the savestate has to make way first.
        QVERIFY(QFile::remove(file));
        const QByteArray name = QFile::encodeName(file);
        // The target is relative and is therefore looked up in the link's own folder, where
        // other.gs0 exists and nothing.gs0 does not.
        QCOMPARE(symlink(change == "link" ? "other.gs0" : "nothing.gs0", name.constData()), 0);
    }
#endif
    // Read after the change and before the save, because this is the content that answering No has
    // to preserve.
    const QByteArray before = Fixtures::readFile(file);
    const QByteArray newer = Fixtures::savestateBytes(140408, 9);

    ModalScript script;
    QString text;
    bool noIsDefault = false;
    script.add([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            text = box->text();
            // Checked beside the effect of the key, so that the row shows both that No is the
            // default and that Return takes it.
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        }
        QTest::keyClick(modal, Qt::Key_Return);
    });
    {
#ifndef Q_OS_WIN
        // No room for the new file; the savestate's own space is there.
        std::optional<SystemCalls::Failure> full;
        // An optional lets only its own row set up the failure, and the end of the block removes
        // it before the checks below read the files.
        if (change == "full")
            full.emplace(SystemCalls::Call::Reserve, ENOSPC, SystemCalls::On::Files, 1);
        // Another program saves the same slot just as the name is replaced.
        std::optional<SystemCalls::Hold> during;
        // Here the file changes during the click, not before it. The callback uses file and newer
        // by reference, and both outlive the block.
        if (change == "replaced during")
            during.emplace(SystemCalls::Call::Exchange, [&] { Fixtures::replaceFile(file, newer); });
#endif
        // click does not return until the save is over, with the question and its answer inside
        // it, so the script has to be ready by now.
        window.cmdWriteState()->click();
    }
    QVERIFY(script.finished());
    QVERIFY2(text.contains(question), qPrintable(text));
    QVERIFY(noIsDefault);
    // No: nothing written, nothing more shown.
    QCOMPARE(Fixtures::readFile(file), change == "replaced during" ? newer : before);
    QCOMPARE(script.unexpected(), 0);
    // The link must still be a link, not a plain file put in its place. isSymLink says yes for a
    // link that leads to nothing, too.
    QCOMPARE(QFileInfo(file).isSymLink(), change == "link" || change == "dangling");
}

QTEST_MAIN(RealDialogsTest)
#include "tst_realdialogs.moc"
