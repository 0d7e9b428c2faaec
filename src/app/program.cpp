#include "app/program.h"

#include "app/startup.h"

// m_session must stay declared before m_mdi, which is constructed with a reference to it.
Program::Program(Prompter &prompter, TileLoader &loader, QStringList arguments)
    : m_session(loader)
    , m_prompter(prompter)
    , m_arguments(std::move(arguments))
    , m_mdi(m_session, prompter)
{
    connect(&m_mdi, &frmMDI::programEnding, this, &Program::ended);
    connect(&m_credits, &frmCredits::closedBeforeStart, this, &Program::ended);
    // Runs after the constructor has returned, so the arguments are kept in a member.
    connect(&m_credits, &frmCredits::startUpRequested, this,
            [this] { StartUp(m_session.state(), m_mdi, m_prompter, m_arguments, BuildVersion()); });
}

void Program::start()
{
    m_credits.show();
#ifdef Q_OS_WIN
    // Windows shows a tool window without making it the active one, and the
    // welcome window is the program's only window: without this, its keys
    // went to no window at all. Elsewhere the window manager activates it.
    m_credits.activateWindow();
#endif
}
