#pragma once

#include "files/filestatus.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#ifdef _WIN32
#include <string>
#endif

// A folder opened once, to work in by the names of its entries: whatever
// later happens to the path that led to it, every step then lands in the
// same folder. Closed when the object goes.
//
// Every failure gives the system's reason and keeps its errno value.
class Folder
{
public:
    explicit Folder(const QString &path);
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    bool isOpen() const { return m_handle >= 0; }
    int handle() const { return m_handle; }
    // Why the open failed.
    QString problem() const { return m_problem; }

    // A name as the calls below take it, and such a name as text.
    static QByteArray entryName(const QString &name);
    static QString nameText(const QByteArray &name);
    // The path fileName leads to, every link followed; empty where it leads
    // nowhere, with the errno value in error.
    static QString resolvedPath(const QString &fileName, int *error);

    // The folder's own status: which folder it is.
    std::optional<FileStatus> status() const;
    // The status of the entry itself, a link not followed; nothing where
    // there is no entry of that name or it cannot be looked at.
    std::optional<FileStatus> entryStatus(const QByteArray &name, QString *problem = nullptr) const;
    // What the link of that name holds, as it holds it.
    QByteArray linkTarget(const QByteArray &name) const;
    // Whether this program may write the file of that name.
    bool mayWrite(const QByteArray &name, QString *problem = nullptr) const;

    // How a step went that not every file system can take.
    enum class Step { Done, Failed, NotSupported };

    // Puts the entry from in place of the entry to, in one step.
    bool rename(const QByteArray &from, const QByteArray &to, QString *problem = nullptr);
    // Makes the entries a and b change places in one step, whatever they
    // are (a link is moved, not followed); both must exist.
    Step exchange(const QByteArray &a, const QByteArray &b, QString *problem = nullptr);
    // Puts the entry from at to in one step where nothing stands at to:
    // otherwise it fails with EEXIST and both stay as they are.
    Step renameIfFree(const QByteArray &from, const QByteArray &to, QString *problem = nullptr);
    // Gives the file from the second name to as well, where nothing stands
    // at to: otherwise it fails with EEXIST. A file system without hard
    // links does not support it.
    Step link(const QByteArray &from, const QByteArray &to, QString *problem = nullptr);
    bool remove(const QByteArray &name);
    // Flushes the folder's entries to the disk.
    bool flush(QString *problem = nullptr);
    // The names of the folder's entries; nothing where it cannot be read.
    std::optional<QList<QByteArray>> names(QString *problem = nullptr) const;

    // The errno value behind the last failure reported.
    int lastError() const { return m_lastError; }

private:
    bool fail(QString *problem, int error) const;
    // The folder itself, opened to read it; -1 on failure.
    int openContents(QString *problem) const;

    int m_handle = -1;
#ifdef _WIN32
    // Windows renames and opens by full path only, never from a folder's
    // handle: the handle keeps the folder open, the path finds its entries.
    friend class RegularFile;
    std::wstring entryPath(const QByteArray &name) const;
    std::wstring m_path;
#endif
    QString m_problem;
    mutable int m_lastError = 0;
};
