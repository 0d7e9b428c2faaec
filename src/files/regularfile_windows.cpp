#include "files/regularfile.h"

#include "files/errortext.h"
#include "files/folder.h"
#include "files/windowsfiles.h"

#include <algorithm>
#include <io.h>

using namespace WindowsFiles;

namespace {

HANDLE nativeHandle(int handle)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(handle));
}

// Why an open failed: a program that holds the file without sharing it is
// named as the reason.
QString openProblem(DWORD error)
{
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return QStringLiteral("another program is using the file; try again in a moment");
    return SystemErrorText(errnoOf(error));
}

OVERLAPPED at(qint64 offset)
{
    OVERLAPPED position {};
    position.Offset = DWORD(quint64(offset) & 0xffffffffu);
    position.OffsetHigh = DWORD(quint64(offset) >> 32);
    return position;
}

// Where the lock lies: one byte far past the end of any savestate. A lock on
// Windows keeps every other handle, this program's own too, from the bytes it
// covers, and no one reads or writes there.
OVERLAPPED lockPlace()
{
    return at(qint64(1) << 62);
}

} // namespace

RegularFile::RegularFile(const QString &fileName, Access access)
{
    open(longPath(fileName), access);
}

RegularFile::RegularFile(const Folder &folder, const QByteArray &name, Access access, Links links, mode_t)
{
    const std::wstring path = folder.entryPath(name);
    if (links == Links::Refuse && access != Access::CreateNew) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            m_problemCode = ELOOP;
            m_problem = QStringLiteral("it is a link");
            return;
        }
    }
    open(path, access);
}

void RegularFile::open(const std::wstring &path, Access access)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        m_folder = true;
        m_problemCode = EISDIR;
        m_problem = SystemErrorText(EISDIR);
        return;
    }
    // The read-only attribute refuses a write to everyone, administrators
    // too; Wine leaves that to the Unix rights, which root passes.
    if (access == Access::ReadWrite && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        m_problemCode = EACCES;
        m_problem = readOnlyText();
        return;
    }
    const DWORD rights = access == Access::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD disposition = access == Access::CreateNew ? CREATE_NEW : OPEN_EXISTING;
    // Other programs may go on reading, writing and renaming the file, as
    // they may on other systems. A new file is hidden while it is written.
    const HANDLE handle = CreateFileW(path.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, disposition,
                                      access == Access::CreateNew ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        m_problemCode = errnoOf(error);
        m_problem = openProblem(error);
        return;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK || !WindowsFiles::status(handle, &m_status)) {
        CloseHandle(handle);
        m_problem = QStringLiteral("it is not a regular file");
        return;
    }
    if (!accept(m_status)) {
        CloseHandle(handle);
        return;
    }
    m_handle = _open_osfhandle(intptr_t(handle), 0);
    if (m_handle < 0) {
        CloseHandle(handle);
        m_problemCode = EMFILE;
        m_problem = SystemErrorText(EMFILE);
    }
}

RegularFile::~RegularFile()
{
    if (m_handle >= 0)
        _close(m_handle);
}

bool RegularFile::refreshStatus(QString *problem)
{
    return WindowsFiles::status(nativeHandle(m_handle), &m_status) || fail(problem, errnoOf(GetLastError()));
}

qint64 RegularFile::readAt(qint64 offset, char *into, qint64 length, QString *problem)
{
    qint64 done = 0;
    while (done < length) {
        OVERLAPPED position = at(offset + done);
        DWORD count = 0;
        const DWORD chunk = DWORD(std::min<qint64>(length - done, 1 << 30));
        if (!ReadFile(nativeHandle(m_handle), into + done, chunk, &count, &position)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            fail(problem, errnoOf(error));
            return -1;
        }
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

bool RegularFile::reserve(qint64 length, QString *problem)
{
    FILE_ALLOCATION_INFO allocation {};
    allocation.AllocationSize.QuadPart = length;
    if (SetFileInformationByHandle(nativeHandle(m_handle), FileAllocationInfo, &allocation, sizeof allocation))
        return true;
    const DWORD error = GetLastError();
    // A file system, or Wine, that cannot set space aside passes.
    if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION
        || error == ERROR_CALL_NOT_IMPLEMENTED)
        return true;
    return fail(problem, errnoOf(error));
}

bool RegularFile::writeAt(qint64 offset, const char *from, qint64 length, QString *problem)
{
    qint64 done = 0;
    while (done < length) {
        OVERLAPPED position = at(offset + done);
        DWORD count = 0;
        const DWORD chunk = DWORD(std::min<qint64>(length - done, 1 << 30));
        if (!WriteFile(nativeHandle(m_handle), from + done, chunk, &count, &position))
            return fail(problem, errnoOf(GetLastError()));
        if (count == 0)
            return fail(problem, EIO);
        done += count;
    }
    return true;
}

bool RegularFile::setOwner(uid_t, gid_t, QString *)
{
    // A new file on Windows gets the rights its folder hands down; there
    // are no owner numbers to carry over.
    return true;
}

bool RegularFile::setMode(mode_t, QString *)
{
    // Of the mode, Windows keeps the read-only attribute only, and a file
    // with it is never saved.
    return true;
}

bool RegularFile::flush(QString *problem)
{
    return FlushFileBuffers(nativeHandle(m_handle)) || fail(problem, errnoOf(GetLastError()));
}

void RegularFile::lock()
{
    OVERLAPPED place = lockPlace();
    LockFileEx(nativeHandle(m_handle), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place);
}

bool RegularFile::tryLock()
{
    OVERLAPPED place = lockPlace();
    return LockFileEx(nativeHandle(m_handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)
           || fail(nullptr, errnoOf(GetLastError()));
}

bool RegularFile::close(QString *problem)
{
    const int handle = m_handle;
    m_handle = -1;
    return _close(handle) == 0 || fail(problem, errno);
}
