#include "app/regularfile.h"

#include "app/errortext.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool fail(QString *problem, int error)
{
    SetError(problem, SystemErrorText(error));
    return false;
}

} // namespace

RegularFile::RegularFile(const QString &fileName, Access access)
{
    const QByteArray name = QFile::encodeName(fileName);

    // Looked at before opening, so that a device already in place is never
    // opened: opening one alone can have effects.
    struct stat before {};
    if (::stat(name.constData(), &before) == 0 && !accept(before))
        return;

    // Non-blocking, so that a FIFO put in place since the look above cannot
    // stall the open; the status of what was opened decides.
    const int flags = (access == Access::Read ? O_RDONLY : O_RDWR | O_CREAT) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int handle;
    do
        handle = ::open(name.constData(), flags, 0666);
    while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        m_folder = errno == EISDIR;
        m_problem = SystemErrorText(errno);
        return;
    }
    if (::fstat(handle, &m_status) != 0) {
        m_problem = SystemErrorText(errno);
        ::close(handle);
        return;
    }
    if (!accept(m_status)) {
        ::close(handle);
        return;
    }
    m_handle = handle;
}

bool RegularFile::accept(const struct stat &status)
{
    if (S_ISREG(status.st_mode))
        return true;
    m_folder = S_ISDIR(status.st_mode);
    m_problem = m_folder ? SystemErrorText(EISDIR) : QStringLiteral("it is not a regular file");
    return false;
}

RegularFile::~RegularFile()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

bool RegularFile::refreshStatus(QString *problem)
{
    return ::fstat(m_handle, &m_status) == 0 || fail(problem, errno);
}

qint64 RegularFile::readAt(qint64 offset, char *into, qint64 length, QString *problem)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t count = ::pread(m_handle, into + done, size_t(length - done), off_t(offset + done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            fail(problem, errno);
            return -1;
        }
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

bool RegularFile::reserve(qint64 length, QString *problem)
{
    int error;
    do
        error = ::posix_fallocate(m_handle, 0, off_t(length));
    while (error == EINTR);
    if (error == 0 || error == EOPNOTSUPP || error == EINVAL)
        return true;
    return fail(problem, error);
}

bool RegularFile::writeAt(qint64 offset, const char *from, qint64 length, QString *problem)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t count = ::pwrite(m_handle, from + done, size_t(length - done), off_t(offset + done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail(problem, errno);
        }
        // No regular file takes nothing without a reason; were one to, this
        // would never end.
        if (count == 0)
            return fail(problem, EIO);
        done += count;
    }
    return true;
}

bool RegularFile::flush(QString *problem)
{
    int result;
    do
        result = ::fsync(m_handle);
    while (result != 0 && errno == EINTR);
    return result == 0 || fail(problem, errno);
}

bool RegularFile::close(QString *problem)
{
    const int handle = m_handle;
    m_handle = -1;
    // The descriptor is gone even when close reports an interruption.
    return ::close(handle) == 0 || errno == EINTR || fail(problem, errno);
}
