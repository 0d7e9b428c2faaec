#include "play/processwatch.h"

#include <QFile>

#include <cerrno>
#include <csignal>

bool ProcessRunning(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // A process that has ended stays a zombie until whoever adopted it
    // collects it; that may be never. The state follows the name, which
    // lies in parentheses and may hold any character.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X';
}
