#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

// A file opened for raw bytes that is sure to be a regular file once links
// are followed. Nothing else is ever opened: a FIFO, a device or a folder in
// its place fails at once instead of stalling the editor, or taking bytes
// that go nowhere. The file is closed when the object goes.
//
// Every failure gives the system's reason, or "it is not a regular file".
class RegularFile
{
public:
    // ReadWrite creates a missing file and never shortens one.
    enum class Access { Read, ReadWrite };

    RegularFile(const QString &fileName, Access access);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool isOpen() const { return m_handle >= 0; }
    // Why the open failed.
    QString problem() const { return m_problem; }
    // The open failed because the name is a folder.
    bool isFolder() const { return m_folder; }

    // The file's status, as of the open or the last refreshStatus.
    const struct stat &status() const { return m_status; }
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

    // Flushes what was written to the disk.
    bool flush(QString *problem = nullptr);

    // Closes the file now, reporting a failure the destructor would drop.
    bool close(QString *problem = nullptr);

private:
    // Whether status is that of a regular file; if not, says why.
    bool accept(const struct stat &status);

    int m_handle = -1;
    bool m_folder = false;
    QString m_problem;
    struct stat m_status {};
};
