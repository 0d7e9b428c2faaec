#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// A test step run in a child process of the test: one that may be killed
// part-way, run as another user or mount a file system of its own, while
// the test itself goes on and looks at what the step left.
namespace ChildProcess {

struct Ended
{
    bool killed = false;   // by SIGKILL
    int exitCode = -1;     // when it exited
    QByteArray output;     // what the step gave back, when it exited
};

// Runs step in a child process and waits for it to end. A step still
// running after 40 s is ended by SIGALRM, with a warning.
Ended Run(const std::function<QByteArray()> &step);

// The user a test run as root hands its files to and runs steps as, so
// that permissions hold: nobody.
constexpr unsigned UnprivilegedUser = 65534;
constexpr unsigned UnprivilegedGroup = 65534;

// In a child: goes on as UnprivilegedUser when run as root. False with the
// reason in problem when that fails.
bool DropPrivileges(QString *problem);

// In a child: mounts a file system of its own (tmpfs) on folder, in a user
// and mount namespace of its own, which only the child sees. False with the
// reason in problem when the system allows no such namespace.
bool MountOwnFileSystem(const QString &folder, QString *problem);
// Makes the file system on folder read-only.
bool MakeReadOnly(const QString &folder, QString *problem);

} // namespace ChildProcess
