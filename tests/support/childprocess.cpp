/*
 * Forks a test step and carries the bytes it returns back to the test through a pipe, along with
 * how the child ended. The functions after Run change the calling process itself and have no way
 * back, so they belong inside a step, where the change ends with the child.
 */
#include "support/childprocess.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ChildProcess {

namespace {

// Far longer than any step takes, shorter than a test function may.
constexpr int StepSeconds = 40;

bool fail(QString *problem, const char *step)
{
    *problem = QStringLiteral("%1: %2").arg(QString::fromLatin1(step), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool writeText(const char *fileName, const QByteArray &text)
{
    const int handle = ::open(fileName, O_WRONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool written = ::write(handle, text.constData(), size_t(text.size())) == text.size();
    ::close(handle);
    return written;
}

} // namespace

Ended Run(const std::function<QByteArray()> &step)
{
    Ended ended;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return ended;
    const pid_t child = ::fork();
    if (child < 0)
        return ended;
    if (child == 0) {
        ::close(pipe[0]);
        // A step that waits for ever (a lock never let go) ends here, and the
        // test with it, instead of waiting with it until the run's timeout.
        ::alarm(StepSeconds);
        const QByteArray output = step();
        // A short or failed write becomes exit code 1, so a parent that sees 0 has the whole
        // output.
        const bool written = ::write(pipe[1], output.constData(), size_t(output.size())) == output.size();
        // No exit handlers of the test: they belong to the parent.
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    char buffer[4096];
    // Drained before waitpid, since a child with more output than the pipe holds would block in
    // write and never exit. End of file comes only once no write end is open, hence the close
    // above.
    for (ssize_t count; (count = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        ended.output.append(buffer, count);
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A step ended by SIGALRM leaves killed false and exitCode at -1.
    ended.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        qWarning("The step in a child process did not end within %d s.", StepSeconds);
    if (WIFEXITED(status))
        ended.exitCode = WEXITSTATUS(status);
    return ended;
}

bool DropPrivileges(QString *problem)
{
    if (::geteuid() != 0)
        return true;
    // Groups go first and the user last: after setuid the process may no longer change its groups.
    if (::setgroups(0, nullptr) != 0)
        return fail(problem, "setgroups");
    if (::setgid(UnprivilegedGroup) != 0)
        return fail(problem, "setgid");
    if (::setuid(UnprivilegedUser) != 0)
        return fail(problem, "setuid");
    return true;
}

bool MountOwnFileSystem(const QString &folder, QString *problem)
{
    // Read before unshare, because in the new namespace the ids are unmapped until the maps are
    // written.
    const QByteArray uid = QByteArray::number(::geteuid());
    const QByteArray gid = QByteArray::number(::getegid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return fail(problem, "unshare");
    // The kernel takes an unprivileged gid_map only after setgroups is denied. For user 1000 the
    // map is "0 1000 1": one id, root inside, 1000 outside.
    if (!writeText("/proc/self/setgroups", "deny") || !writeText("/proc/self/uid_map", "0 " + uid + " 1")
        || !writeText("/proc/self/gid_map", "0 " + gid + " 1"))
        return fail(problem, "user map");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return fail(problem, "private mounts");
    if (::mount("mirvo-test", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=4m") != 0)
        return fail(problem, "mount");
    return true;
}

bool MakeReadOnly(const QString &folder, QString *problem)
{
    if (::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return fail(problem, "remount");
    return true;
}

} // namespace ChildProcess
