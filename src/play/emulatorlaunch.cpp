/*
 * Starts a detached program and polls its process id for a short while. An early end is reported
 * with the last line of the scratch file that took its error output. m_errors is set exactly while
 * a watch is on, and stopWatching closes each watch. Scratch files that can't be removed then go
 * to a second timer, which tries again.
 */
#include "play/emulatorlaunch.h"

#include "files/errortext.h"
#include "play/processwatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

EmulatorLaunch::EmulatorLaunch(int watchMs, int pollMs, QObject *parent)
    : QObject(parent)
    , m_watchMs(watchMs)
{
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &EmulatorLaunch::look);
    m_cleanup.setInterval(250);
    connect(&m_cleanup, &QTimer::timeout, this, &EmulatorLaunch::removeLeftovers);
}

EmulatorLaunch::~EmulatorLaunch()
{
    stopWatching();
    removeLeftovers();
}

bool EmulatorLaunch::start(const QString &program, const QStringList &arguments, const QString &folder, QString *error)
{
    // This comes before anything can fail, so an earlier watch is over even when the new start
    // returns false.
    stopWatching();
    auto errors = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("mirvo-play-XXXXXX.log")));
    if (!errors->open()) {
        SetError(error, QStringLiteral("Could not start %1: no scratch file for its messages in %2: %3")
                            .arg(QFileInfo(program).fileName(), QDir::toNativeSeparators(QDir::tempPath()),
                                 errors->errorString()));
        return false;
    }
    // Held open here, the file could not be opened by the emulator on every
    // system; the name stays until the watch ends.
    errors->close();
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(errors->fileName());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        SetError(error, QStringLiteral("Could not start %1: %2").arg(QDir::toNativeSeparators(program), process.errorString()));
        // On this path the local errors object deletes the scratch file, and m_pid keeps the
        // process started before.
        return false;
    }
    m_pid = pid;
    m_program = QFileInfo(program).baseName();
    m_errors = std::move(errors);
    // With the defaults, 1500 / 50 gives 30 looks. The inner qMax keeps an interval of 0 from
    // dividing by zero.
    m_looksLeft = qMax(1, m_watchMs / qMax(1, m_timer.interval()));
    m_timer.start();
    return true;
}

void EmulatorLaunch::look()
{
    if (ProcessRunning(m_pid)) {
        if (--m_looksLeft <= 0)
            stopWatching();
        return;
    }
    QString last;
    QFile written(m_errors->fileName());
    const QStringList lines = written.open(QIODevice::ReadOnly)
                                  ? QString::fromLocal8Bit(written.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                  : QStringList();
    // Goes backwards past lines of mere white space, such as a lone carriage return.
    for (qsizetype i = lines.size() - 1; i >= 0 && last.isEmpty(); --i)
        last = lines[i].trimmed();
    const QString message = last.isEmpty() ? QStringLiteral("%1 ended at once, without a message.").arg(m_program)
                                           : QStringLiteral("%1 ended at once: %2").arg(m_program, last);
    // Stopped before the signal: a slot that runs an event loop, as a message box does, would
    // otherwise let look() report the same end again.
    m_timer.stop();
    emit endedAtOnce(message);
    stopWatching();
}

void EmulatorLaunch::stopWatching()
{
    // Makes a second call harmless, so watchEnded comes once per watch.
    if (!m_errors)
        return;
    m_timer.stop();
    // The emulator goes on writing into the file it holds open; its name
    // goes, where the system lets it.
    m_errors->setAutoRemove(false);
    if (!m_errors->remove()) {
        m_leftovers.append(m_errors->fileName());
        // Twenty tries, 250 ms apart, make about five seconds.
        m_cleanupsLeft = 20;
        m_cleanup.start();
    }
    m_errors.reset();
    emit watchEnded();
}

void EmulatorLaunch::removeLeftovers()
{
    m_leftovers.removeIf([](const QString &name) { return QFile::remove(name) || !QFile::exists(name); });
    // Names still left when the tries run out stay in the list, for the next cleanup or the
    // destructor.
    if (m_leftovers.isEmpty() || --m_cleanupsLeft <= 0)
        m_cleanup.stop();
}
