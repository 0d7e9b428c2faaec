/*
 * Takes Play through a fixed order of steps: save, look for the emulator, settle on a game,
 * launch. A step that fails or comes up empty ends the run, so the game dialog never opens when no
 * emulator was found. The savestate's path and the saving itself come in as callbacks, and
 * warnings go through the prompter.
 */
#include "app/playcommand.h"

#include "editor/fileopendialog.h"
#include "editor/prompter.h"
#include "editor/version.h"
#include "files/errortext.h"
#include "play/gamefinder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <cerrno>

namespace {

FileOpenDialog gameDialogSettings(const QString &folder)
{
    QStringList patterns;
    for (const QString &extension : GameFinder::RomExtensions())
        patterns << QStringLiteral("*.") + extension;
    // RomExtensions must hold at least one entry, since first() has no answer for an empty list.
    return {QStringLiteral("Select Game ROM..."), QString(),
            QStringLiteral("Game ROM (%1)").arg(patterns.join(u' ')), GameFinder::RomExtensions().first(), folder};
}

} // namespace

PlayCommand::PlayCommand(QWidget *window, Prompter &prompter, std::function<QString()> savestate,
                         std::function<bool()> save)
    : QObject(window)
    , m_window(window)
    , m_prompter(prompter)
    , m_savestate(std::move(savestate))
    , m_save(std::move(save))
    , m_folders(EmulatorFinder::SystemFolders(QCoreApplication::applicationDirPath()))
{
    // The message comes by signal, apart from the error that start hands back, so it needs a
    // warning of its own.
    connect(&m_launch, &EmulatorLaunch::endedAtOnce, this,
            [this](const QString &message) { m_prompter.warn(m_window, ApplicationTitle(), message); });
}

void PlayCommand::run()
{
    if (!m_save())
        return;
    const QString emulator = EmulatorFinder::FindEmulator(qEnvironmentVariable("PATH"), m_folders);
    if (emulator.isEmpty()) {
        m_prompter.warn(m_window, ApplicationTitle(), EmulatorFinder::MissingText());
        return;
    }
    const QString savestate = m_savestate();
    const QString game = gameFor(savestate);
    if (game.isEmpty())
        return;
    QString error;
    if (!m_launch.start(emulator, EmulatorFinder::Arguments(savestate, game), QFileInfo(savestate).absolutePath(), &error))
        m_prompter.warn(m_window, ApplicationTitle(), error);
}

QString PlayCommand::gameFor(const QString &savestate)
{
    // Only a single match decides: with none, or with two or more, the earlier choice or the
    // dialog does.
    const QStringList byName = GameFinder::GamesBeside(savestate);
    if (byName.size() == 1)
        return byName.first();
    // The file may have gone since it was chosen; the dialog then asks again.
    if (!m_chosenGame.isEmpty() && QFileInfo(m_chosenGame).isFile())
        return m_chosenGame;
    FileOpenDialog dialog = gameDialogSettings(QFileInfo(savestate).absolutePath());
    if (!m_prompter.openFile(m_window, dialog))
        return QString();
    const QFileInfo chosen(dialog.fileName);
    // The dialog can return a typed name that does not exist, or a folder. Neither replaces the
    // game remembered from before.
    if (!chosen.isFile()) {
        m_prompter.warn(m_window, ApplicationTitle(),
                        QStringLiteral("Could not read %1: %2.")
                            .arg(QDir::toNativeSeparators(dialog.fileName),
                                 SystemErrorText(chosen.isDir() ? EISDIR : ENOENT)));
        return QString();
    }
    m_chosenGame = chosen.absoluteFilePath();
    return m_chosenGame;
}
