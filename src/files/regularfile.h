#pragma once

#include "files/filestatus.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#ifdef _WIN32
#include <string>
#endif

class Folder;

// A file opened for raw bytes that is sure to be a regular file. Nothing
// else is ever opened: a FIFO, a device or a folder in its place fails at
// once instead of stalling the editor, or taking bytes that go nowhere. The
// file is closed when the object goes.
//
// Every failure gives the system's reason, or "it is not a regular file";
// a file another program holds (a lease) says so, and to try again. A new
// file that cannot be opened once made is removed again.
class RegularFile
{
public:
    // ReadWrite opens a file that exists and never shortens it. CreateNew
    // makes a file that must not exist yet.
    enum class Access { Read, ReadWrite, CreateNew };
    // Whether a link in the folder's entry is refused or followed.
    enum class Links { Refuse, Follow };

    // Follows links to the file they lead to.
    RegularFile(const QString &fileName, Access access);
    // The entry name in folder, without going along the folder's path again:
    // a link there is refused unless links says to follow it. A new file
    // gets mode, less the umask.
    RegularFile(const Folder &folder, const QByteArray &name, Access access, Links links = Links::Refuse,
                mode_t mode = 0666);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool isOpen() const { return m_handle >= 0; }
    // Why the open failed.
    QString problem() const { return m_problem; }
    // The errno value of the failed open, 0 where it was not the system's.
    int problemCode() const { return m_problemCode; }
    // The open failed because the name is a folder.
    bool isFolder() const { return m_folder; }

    // The file's status, as of the open or the last refreshStatus.
    const FileStatus &status() const { return m_status; }
    bool refreshStatus(QString *problem = nullptr);

    // Reads up to length bytes at offset, going on after interruptions and
    // short reads; fewer only where the file ends. -1 on failure.
    qint64 readAt(qint64 offset, char *into, qint64 length, QString *problem = nullptr);

    // Sets aside the disk space for the first length bytes, so that writing
    // them cannot run out of it half-way. A file system that cannot set space
    // aside passes.
    bool reserve(qint64 length, QString *problem = nullptr);

    // Writes all length bytes at offset, going on after short writes until
    // they are all written or the system gives its reason.
    bool writeAt(qint64 offset, const char *from, qint64 length, QString *problem = nullptr);

    // Gives the file that owner and group, then that mode.
    bool setOwner(uid_t owner, gid_t group, QString *problem = nullptr);
    bool setMode(mode_t mode, QString *problem = nullptr);

    // Flushes what was written to the disk.
    bool flush(QString *problem = nullptr);

    // Takes the file's lock, which another holder of the lock keeps from it:
    // waits while one does. The lock lasts until the file is closed. A file
    // system without such locks takes none.
    void lock();
    // Takes the lock only where no one holds it, without waiting.
    bool tryLock();

    // Closes the file now, reporting a failure the destructor would drop.
    bool close(QString *problem = nullptr);

    // The errno value behind the last failure a call above reported.
    int lastError() const { return m_lastError; }

private:
#ifdef _WIN32
    void open(const std::wstring &path, Access access);
#else
    void open(int folder, const char *name, int flags, mode_t mode);
#endif
    // Whether status is that of a regular file; if not, says why.
    bool accept(const FileStatus &status);
    bool fail(QString *problem, int error);

    int m_handle = -1;
    bool m_folder = false;
    QString m_problem;
    int m_problemCode = 0;
    int m_lastError = 0;
    FileStatus m_status {};
};
