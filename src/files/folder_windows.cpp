#include "files/folder.h"

#include "files/errortext.h"
#include "files/windowsfiles.h"

#include <QDir>

#include <cstring>
#include <io.h>
#include <winioctl.h>

using namespace WindowsFiles;

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE nativeHandle(int handle)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(handle));
}

// The entry itself, a reparse point not followed, for its attributes only:
// that needs no share of the file, so it passes while another program holds it.
HANDLE openEntry(const std::wstring &path, DWORD access)
{
    return CreateFileW(path.c_str(), access, ShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The start of the reparse data of a symbolic link or a junction.
struct ReparseData
{
    DWORD tag;
    WORD length;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};

// The new file was hidden while it was written; under its new name it is
// the savestate, seen as before.
void showAtNewName(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN))
        SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_HIDDEN));
}

} // namespace

Folder::Folder(const QString &path)
    : m_path(longPath(path))
{
    const HANDLE handle = CreateFileW(m_path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_lastError = errnoOf(GetLastError());
        m_problem = SystemErrorText(m_lastError);
        return;
    }
    FileStatus status;
    if (!WindowsFiles::status(handle, &status) || !S_ISDIR(status.st_mode)) {
        CloseHandle(handle);
        m_lastError = ENOTDIR;
        m_problem = SystemErrorText(m_lastError);
        return;
    }
    m_handle = _open_osfhandle(intptr_t(handle), 0);
    if (m_handle < 0) {
        CloseHandle(handle);
        m_lastError = EMFILE;
        m_problem = SystemErrorText(m_lastError);
    }
}

Folder::~Folder()
{
    if (m_handle >= 0)
        _close(m_handle);
}

QByteArray Folder::entryName(const QString &name)
{
    return name.toUtf8();
}

QString Folder::nameText(const QByteArray &name)
{
    return QString::fromUtf8(name);
}

QString Folder::resolvedPath(const QString &fileName, int *error)
{
    const std::wstring given = longPath(fileName);
    const HANDLE handle = CreateFileW(given.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = errnoOf(GetLastError());
        return {};
    }
    // Room for the longest path there is: Wine tells no length for a
    // buffer too short.
    std::wstring path(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
    const DWORD failure = GetLastError();
    CloseHandle(handle);
    // Wine gives no final path past 260 characters: there the path given,
    // absolute, stands in for it, links and all.
    if (length == 0 && failure == ERROR_MORE_DATA)
        return QDir::fromNativeSeparators(shortPath(given));
    if (length == 0 || length >= path.size()) {
        *error = errnoOf(failure);
        return {};
    }
    path.resize(length);
    return QDir::fromNativeSeparators(shortPath(path));
}

std::wstring Folder::entryPath(const QByteArray &name) const
{
    std::wstring path = m_path;
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return path + wide(name);
}

std::optional<FileStatus> Folder::status() const
{
    FileStatus status;
    if (WindowsFiles::status(nativeHandle(m_handle), &status))
        return status;
    fail(nullptr, errnoOf(GetLastError()));
    return std::nullopt;
}

std::optional<FileStatus> Folder::entryStatus(const QByteArray &name, QString *problem) const
{
    const HANDLE handle = openEntry(entryPath(name), FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) {
        fail(problem, errnoOf(GetLastError()));
        return std::nullopt;
    }
    FileStatus status;
    const bool looked = WindowsFiles::status(handle, &status);
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (looked)
        return status;
    fail(problem, errnoOf(error));
    return std::nullopt;
}

QByteArray Folder::linkTarget(const QByteArray &name) const
{
    const HANDLE handle = openEntry(entryPath(name), FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    QByteArray data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE, '\0');
    DWORD length = 0;
    const bool read = DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(), DWORD(data.size()),
                                      &length, nullptr);
    CloseHandle(handle);
    if (!read || length < sizeof(ReparseData))
        return {};
    ReparseData header;
    memcpy(&header, data.constData(), sizeof header);
    // A symbolic link has a flags word before its names; a junction none.
    qsizetype names = sizeof header;
    if (header.tag == IO_REPARSE_TAG_SYMLINK)
        names += sizeof(ULONG);
    else if (header.tag != IO_REPARSE_TAG_MOUNT_POINT)
        return {};
    const bool printed = header.printLength > 0;
    const qsizetype offset = names + (printed ? header.printOffset : header.substituteOffset);
    const qsizetype bytes = printed ? header.printLength : header.substituteLength;
    if (offset + bytes > qsizetype(length))
        return {};
    const QString target =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + offset), bytes / 2);
    return shortPath(target.toStdWString()).toUtf8();
}

bool Folder::mayWrite(const QByteArray &name, QString *problem) const
{
    // The read-only attribute refuses a write, to every program.
    const DWORD attributes = GetFileAttributesW(entryPath(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return fail(problem, errnoOf(GetLastError()));
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        return true;
    m_lastError = EACCES;
    SetError(problem, readOnlyText());
    return false;
}

bool Folder::rename(const QByteArray &from, const QByteArray &to, QString *problem)
{
    const std::wstring source = entryPath(from), target = entryPath(to);
    showAtNewName(source);
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
        // A program that opened the file without letting others delete it
        // holds its name until it closes the file: the one moved, or the
        // one replaced.
        for (const std::wstring *entry : {&source, &target}) {
            const HANDLE held = openEntry(*entry, DELETE);
            if (held != INVALID_HANDLE_VALUE) {
                CloseHandle(held);
            } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
                m_lastError = EBUSY;
                SetError(problem, QStringLiteral("another program has the file open; close it there and save again"));
                return false;
            }
        }
    }
    return fail(problem, errnoOf(error));
}

Folder::Step Folder::exchange(const QByteArray &, const QByteArray &, QString *problem)
{
    // Windows has no call that makes two names change places in one step.
    fail(problem, ENOSYS);
    return Step::NotSupported;
}

Folder::Step Folder::renameIfFree(const QByteArray &from, const QByteArray &to, QString *problem)
{
    const std::wstring source = entryPath(from), target = entryPath(to);
    showAtNewName(source);
    // Without MOVEFILE_REPLACE_EXISTING the move fails where anything stands
    // at the target, in the same step that would take the name.
    if (MoveFileExW(source.c_str(), target.c_str(), 0))
        return Step::Done;
    fail(problem, errnoOf(GetLastError()));
    return Step::Failed;
}

Folder::Step Folder::link(const QByteArray &from, const QByteArray &to, QString *problem)
{
    if (CreateHardLinkW(entryPath(to).c_str(), entryPath(from).c_str(), nullptr))
        return Step::Done;
    const DWORD error = GetLastError();
    fail(problem, errnoOf(error));
    // FAT and other volumes without hard links.
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ? Step::NotSupported : Step::Failed;
}

bool Folder::remove(const QByteArray &name)
{
    return DeleteFileW(entryPath(name).c_str()) || fail(nullptr, errnoOf(GetLastError()));
}

bool Folder::flush(QString *)
{
    // Windows has no flush of one folder's entries: FlushFileBuffers takes a
    // file, or a whole volume with administrator rights only. NTFS keeps a
    // rename in its own journal.
    return true;
}

std::optional<QList<QByteArray>> Folder::names(QString *problem) const
{
    std::wstring pattern = m_path;
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        // Only a drive's root can be without even "." and "..".
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return QList<QByteArray>();
        fail(problem, errnoOf(GetLastError()));
        return std::nullopt;
    }
    QList<QByteArray> names;
    do {
        const QByteArray name = QString::fromWCharArray(entry.cFileName).toUtf8();
        if (name != "." && name != "..")
            names.append(name);
    } while (FindNextFileW(search, &entry));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        fail(problem, errnoOf(error));
        return std::nullopt;
    }
    return names;
}
