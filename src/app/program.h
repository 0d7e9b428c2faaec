#pragma once

#include "app/frmcredits.h"
#include "app/frmmdi.h"
#include "editor/editorsession.h"

#include <QObject>
#include <QStringList>

class Prompter;
class TileLoader;

// One run of the editor: the shared state, the welcome window and the main
// window, wired together. ended() says the run is over.
class Program : public QObject
{
    Q_OBJECT

public:
    Program(Prompter &prompter, TileLoader &loader, QStringList arguments);

    // Shows the welcome window; everything else follows from its OK.
    void start();

    EditorState &state() { return m_session.state(); }
    frmCredits &credits() { return m_credits; }
    frmMDI &mainWindow() { return m_mdi; }

signals:
    void ended();

private:
    EditorSession m_session;
    Prompter &m_prompter;
    QStringList m_arguments;
    frmMDI m_mdi;
    frmCredits m_credits;
};
