#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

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

    // The folder's own status: which folder it is.
    std::optional<struct stat> status() const;
    // The status of the entry itself, a link not followed; nothing where
    // there is no entry of that name or it cannot be looked at.
    std::optional<struct stat> entryStatus(const QByteArray &name, QString *problem = nullptr) const;
    // What the link of that name holds, as it holds it.
    QByteArray linkTarget(const QByteArray &name) const;
    // Whether this program may write the file of that name.
    bool mayWrite(const QByteArray &name, QString *problem = nullptr) const;

    // Puts the entry from in place of the entry to, in one step.
    bool rename(const QByteArray &from, const QByteArray &to, QString *problem = nullptr);
    bool remove(const QByteArray &name);
    // Flushes the folder's entries to the disk.
    bool flush(QString *problem = nullptr);

    // The errno value behind the last failure reported.
    int lastError() const { return m_lastError; }

private:
    bool fail(QString *problem, int error) const;

    int m_handle = -1;
    QString m_problem;
    mutable int m_lastError = 0;
};
