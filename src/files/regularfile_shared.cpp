// What RegularFile does alike on every system.

#include "files/regularfile.h"

#include "files/errortext.h"

#include <cerrno>

// A folder or special file sets the text but not m_problemCode.
bool RegularFile::accept(const FileStatus &status)
{
    if (S_ISREG(status.st_mode))
        return true;
    m_folder = S_ISDIR(status.st_mode);
    m_problem = m_folder ? SystemErrorText(EISDIR) : QStringLiteral("it is not a regular file");
    return false;
}

// Always false, so callers can end with a plain "or fail"; lastError is kept even where problem is
// null.
bool RegularFile::fail(QString *problem, int error)
{
    m_lastError = error;
    SetError(problem, SystemErrorText(error));
    return false;
}
