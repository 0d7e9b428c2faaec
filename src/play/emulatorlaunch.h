#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class QTemporaryFile;

// Starts the emulator as a program of its own, detached: it goes on when
// this program ends, and its output goes to no terminal of ours. Its error
// output goes to a scratch file for a short while, so that an emulator that
// ends at once can be reported with the last line it wrote.
class EmulatorLaunch : public QObject
{
    Q_OBJECT

public:
    // How long an emulator that ends counts as ending at once, and how often
    // to look.
    explicit EmulatorLaunch(int watchMs = 1500, int pollMs = 50, QObject *parent = nullptr);
    ~EmulatorLaunch() override;

    // Starts program with arguments in folder. False with the reason in
    // error when it could not be started; true means it runs now, and
    // endedAtOnce may follow. A launch still watched is left to run unwatched.
    bool start(const QString &program, const QStringList &arguments, const QString &folder, QString *error = nullptr);

    // Whether a started emulator is still being watched.
    bool watching() const { return m_timer.isActive(); }
    // The process id of the emulator started last; 0 before.
    qint64 processId() const { return m_pid; }

signals:
    // The emulator ended within the watch: message names it and gives the
    // last line of its error output.
    void endedAtOnce(const QString &message);
    // The watch is over, with or without endedAtOnce.
    void watchEnded();

private:
    void look();
    void stopWatching();
    // Removes the scratch files left; Windows keeps a file that a program
    // still holds open, and keeps it a moment after the program ended.
    void removeLeftovers();

    int m_watchMs;
    QTimer m_timer;
    int m_looksLeft = 0;
    qint64 m_pid = 0;
    QString m_program;
    std::unique_ptr<QTemporaryFile> m_errors;
    QStringList m_leftovers;
    QTimer m_cleanup;
    int m_cleanupsLeft = 0;
};
