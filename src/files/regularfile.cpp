#include "files/regularfile.h"

#include "files/errortext.h"
#include "files/folder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int openFlags(RegularFile::Access access)
{
    // Non-blocking, so that a FIFO put in place since the look before the
    // open cannot stall it; the status of what was opened decides.
    const int common = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    switch (access) {
    case RegularFile::Access::Read:
        return O_RDONLY | common;
    case RegularFile::Access::ReadWrite:
        return O_RDWR | common;
    case RegularFile::Access::CreateNew:
        return O_RDWR | O_CREAT | O_EXCL | common;
    }
    return common;
}

// Why an open failed. A file that another program holds with a lease
// cannot be opened without a wait for that program: the open says so at
// once instead of waiting.
QString openProblem(int error)
{
    if (error == EAGAIN || error == EWOULDBLOCK)
        return QStringLiteral("another program is using the file; try again in a moment");
    return SystemErrorText(error);
}

} // namespace

RegularFile::RegularFile(const QString &fileName, Access access)
{
    open(AT_FDCWD, QFile::encodeName(fileName).constData(), openFlags(access), 0666);
}

RegularFile::RegularFile(const Folder &folder, const QByteArray &name, Access access, Links links, mode_t mode)
{
    open(folder.handle(), name.constData(), openFlags(access) | (links == Links::Refuse ? O_NOFOLLOW : 0), mode);
}

void RegularFile::open(int folder, const char *name, int flags, mode_t mode)
{
    // Looked at before opening, so that a device already in place is never
    // opened: opening one alone can have effects.
    struct stat before {};
    const int lookFlags = (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0;
    if (!(flags & O_EXCL) && ::fstatat(folder, name, &before, lookFlags) == 0 && !S_ISLNK(before.st_mode)
        && !accept(before))
        return;

    int handle;
    do
        handle = ::openat(folder, name, flags, mode);
    while (handle < 0 && errno == EINTR);
    const bool creates = flags & O_EXCL;
    if (handle < 0) {
        m_folder = errno == EISDIR;
        m_problemCode = errno;
        // Only an existing file can be held by another program.
        m_problem = creates ? SystemErrorText(errno) : openProblem(errno);
        return;
    }
    if (::fstat(handle, &m_status) != 0) {
        m_problemCode = errno;
        m_problem = SystemErrorText(errno);
        ::close(handle);
        // The file was made by this open, and is of no use to anyone.
        if (creates)
            ::unlinkat(folder, name, 0);
        return;
    }
    if (!accept(m_status)) {
        ::close(handle);
        return;
    }
    m_handle = handle;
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

bool RegularFile::setOwner(uid_t owner, gid_t group, QString *problem)
{
    return ::fchown(m_handle, owner, group) == 0 || fail(problem, errno);
}

bool RegularFile::setMode(mode_t mode, QString *problem)
{
    return ::fchmod(m_handle, mode) == 0 || fail(problem, errno);
}

bool RegularFile::flush(QString *problem)
{
    int result;
    do
        result = ::fsync(m_handle);
    while (result != 0 && errno == EINTR);
    return result == 0 || fail(problem, errno);
}

void RegularFile::lock()
{
    int result;
    do
        result = ::flock(m_handle, LOCK_EX);
    while (result != 0 && errno == EINTR);
}

bool RegularFile::tryLock()
{
    return ::flock(m_handle, LOCK_EX | LOCK_NB) == 0 || fail(nullptr, errno);
}

bool RegularFile::close(QString *problem)
{
    const int handle = m_handle;
    m_handle = -1;
    // The descriptor is gone even when close reports an interruption.
    return ::close(handle) == 0 || errno == EINTR || fail(problem, errno);
}
