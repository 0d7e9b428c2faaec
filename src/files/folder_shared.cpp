// What Folder does alike on every system.

#include "files/folder.h"

#include "files/errortext.h"

bool Folder::fail(QString *problem, int error) const
{
    m_lastError = error;
    SetError(problem, SystemErrorText(error));
    return false;
}
