/*
 * Turns Windows' paths, handle information and error numbers into the forms the rest of the file
 * layer works with: prefixed wide strings, a FileStatus with Unix mode bits, and errno values.
 * None of the functions keeps state. A caller whose status call fails can read GetLastError and
 * pass it through errnoOf.
 */
#include "files/windowsfiles.h"

#include <QDir>
#include <QFileInfo>

namespace WindowsFiles {

std::wstring longPath(const QString &path)
{
    // The prefix switches off Windows' own tidying of paths, so the path has to be absolute,
    // cleaned of dot entries and written with backslashes before it is added.
    QString native = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (native.startsWith(QLatin1String("\\\\?\\")))
        return native.toStdWString();
    // A share such as \\server\data loses its two leading backslashes and becomes
    // \\?\UNC\server\data; C:\data becomes \\?\C:\data.
    if (native.startsWith(QLatin1String("\\\\")))
        native = QStringLiteral("\\\\?\\UNC\\") + native.sliced(2);
    else
        native.prepend(QLatin1String("\\\\?\\"));
    return native.toStdWString();
}

QString shortPath(const std::wstring &path)
{
    QString text = QString::fromStdWString(path);
    // Tested first, since the share form begins with the shorter prefix as well.
    if (text.startsWith(QLatin1String("\\\\?\\UNC\\")))
        return QStringLiteral("\\\\") + text.sliced(8);
    if (text.startsWith(QLatin1String("\\\\?\\")))
        return text.sliced(4);
    return text;
}

std::wstring wide(const QByteArray &name)
{
    return QString::fromUtf8(name).toStdWString();
}

bool status(HANDLE handle, FileStatus *into)
{
    BY_HANDLE_FILE_INFORMATION information {};
    if (!GetFileInformationByHandle(handle, &information))
        return false;
    FileStatus status;
    status.st_dev = information.dwVolumeSerialNumber;
    status.st_ino = (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    const DWORD attributes = information.dwFileAttributes;
    // Tested before the folder attribute: a link to a folder carries both, and is to count as a
    // link.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        status.st_mode = S_IFLNK | 0777;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        status.st_mode = S_IFDIR | 0755;
    else
        status.st_mode = S_IFREG | ((attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644);
    status.st_size = qint64((quint64(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
    // 100 ns steps since 1601.
    const quint64 ticks = (quint64(information.ftLastWriteTime.dwHighDateTime) << 32)
                          | information.ftLastWriteTime.dwLowDateTime;
    constexpr quint64 TicksTo1970 = 116444736000000000ULL;
    // A time before 1970 becomes 0, where the unsigned subtraction would wrap round to a huge one.
    const quint64 since1970 = ticks >= TicksTo1970 ? ticks - TicksTo1970 : 0;
    status.st_mtim.tv_sec = time_t(since1970 / 10000000);
    // 15000000 steps past 1970 give 1 second and 5000000 * 100 = 500000000 ns.
    status.st_mtim.tv_nsec = long(since1970 % 10000000) * 100;
    *into = status;
    return true;
}

int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return ENOSYS;
    default:
        return EIO;
    }
}

QString readOnlyText()
{
    return QStringLiteral("the file is marked read-only");
}

} // namespace WindowsFiles
