#include "files/folder.h"

#include "files/errortext.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The ways a file system says it does not do a kind of rename at all (some
// FUSE and network file systems), as against failing this one.
bool notSupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

QByteArray Folder::entryName(const QString &name)
{
    return QFile::encodeName(name);
}

QString Folder::nameText(const QByteArray &name)
{
    return QFile::decodeName(name);
}

QString Folder::resolvedPath(const QString &fileName, int *error)
{
    char *resolved = ::realpath(QFile::encodeName(fileName).constData(), nullptr);
    if (!resolved) {
        *error = errno;
        return {};
    }
    const QString path = QFile::decodeName(resolved);
    std::free(resolved);
    return path;
}

Folder::Folder(const QString &path)
{
    // Only a path to it: working by name in a folder needs no right to list
    // it, so a folder the user may enter but not read still serves.
    do
        m_handle = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (m_handle < 0 && errno == EINTR);
    if (m_handle < 0) {
        m_lastError = errno;
        m_problem = SystemErrorText(errno);
    }
}

Folder::~Folder()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

std::optional<FileStatus> Folder::status() const
{
    struct stat status {};
    if (::fstat(m_handle, &status) == 0)
        return status;
    fail(nullptr, errno);
    return std::nullopt;
}

std::optional<FileStatus> Folder::entryStatus(const QByteArray &name, QString *problem) const
{
    struct stat status {};
    if (::fstatat(m_handle, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return status;
    fail(problem, errno);
    return std::nullopt;
}

QByteArray Folder::linkTarget(const QByteArray &name) const
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(m_handle, name.constData(), target.data(), size_t(target.size()));
    target.truncate(length < 0 ? 0 : qsizetype(length));
    return target;
}

bool Folder::mayWrite(const QByteArray &name, QString *problem) const
{
    // The rights of the program as it runs, not of whoever started it.
    return ::faccessat(m_handle, name.constData(), W_OK, AT_EACCESS) == 0 || fail(problem, errno);
}

bool Folder::rename(const QByteArray &from, const QByteArray &to, QString *problem)
{
    return ::renameat(m_handle, from.constData(), m_handle, to.constData()) == 0 || fail(problem, errno);
}

Folder::Step Folder::exchange(const QByteArray &a, const QByteArray &b, QString *problem)
{
    if (::renameat2(m_handle, a.constData(), m_handle, b.constData(), RENAME_EXCHANGE) == 0)
        return Step::Done;
    const int error = errno;
    fail(problem, error);
    return notSupported(error) ? Step::NotSupported : Step::Failed;
}

Folder::Step Folder::renameIfFree(const QByteArray &from, const QByteArray &to, QString *problem)
{
    if (::renameat2(m_handle, from.constData(), m_handle, to.constData(), RENAME_NOREPLACE) == 0)
        return Step::Done;
    const int error = errno;
    fail(problem, error);
    return notSupported(error) ? Step::NotSupported : Step::Failed;
}

Folder::Step Folder::link(const QByteArray &from, const QByteArray &to, QString *problem)
{
    if (::linkat(m_handle, from.constData(), m_handle, to.constData(), 0) == 0)
        return Step::Done;
    const int error = errno;
    fail(problem, error);
    // EPERM: the file system makes no hard links (or none of a folder).
    return notSupported(error) || error == EPERM ? Step::NotSupported : Step::Failed;
}

bool Folder::remove(const QByteArray &name)
{
    return ::unlinkat(m_handle, name.constData(), 0) == 0 || fail(nullptr, errno);
}

int Folder::openContents(QString *problem) const
{
    // A path alone can be neither flushed nor read: the folder itself is
    // opened for it, which takes the right to read it.
    int handle;
    do
        handle = ::openat(m_handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        fail(problem, errno);
    return handle;
}

bool Folder::flush(QString *problem)
{
    const int handle = openContents(problem);
    if (handle < 0)
        return false;
    int result;
    do
        result = ::fsync(handle);
    while (result != 0 && errno == EINTR);
    const int error = errno;
    ::close(handle);
    return result == 0 || fail(problem, error);
}

std::optional<QList<QByteArray>> Folder::names(QString *problem) const
{
    const int handle = openContents(problem);
    if (handle < 0)
        return std::nullopt;
    DIR *contents = ::fdopendir(handle);
    if (!contents) {
        fail(problem, errno);
        ::close(handle);
        return std::nullopt;
    }
    QList<QByteArray> names;
    int error;
    for (;;) {
        // Only errno tells the end of the entries from a failure.
        errno = 0;
        const dirent *entry = ::readdir(contents);
        error = errno;
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(contents);
    if (error != 0) {
        fail(problem, error);
        return std::nullopt;
    }
    return names;
}
