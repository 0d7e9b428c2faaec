#pragma once

#include "play/emulatorfinder.h"
#include "play/emulatorlaunch.h"

#include <QObject>
#include <QString>

#include <functional>

class Prompter;
class QWidget;

// File > Play: saves what is not saved, finds the game and the emulator and
// starts the game with the savestate. Nothing of it is kept past the run:
// a game chosen in the dialog holds until the program ends.
class PlayCommand : public QObject
{
    Q_OBJECT

public:
    // savestate gives the file that Save writes; save saves what is not
    // saved yet and says whether the savestate now holds it.
    PlayCommand(QWidget *window, Prompter &prompter, std::function<QString()> savestate, std::function<bool()> save);

    // Where the emulator is looked for besides the PATH; the system's
    // folders unless set.
    void setEmulatorFolders(const EmulatorFinder::SearchFolders &folders) { m_folders = folders; }

    void run();

    // The game chosen in the dialog for this run; empty until one is.
    const QString &chosenGame() const { return m_chosenGame; }
    EmulatorLaunch &launch() { return m_launch; }

private:
    // The game for savestate: by its name, else the one chosen before, else
    // the dialog's answer; empty when the user gave none.
    QString gameFor(const QString &savestate);

    QWidget *m_window;
    Prompter &m_prompter;
    std::function<QString()> m_savestate;
    std::function<bool()> m_save;
    EmulatorFinder::SearchFolders m_folders;
    EmulatorLaunch m_launch;
    QString m_chosenGame;
};
