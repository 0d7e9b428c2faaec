/*
 * Turns a file status already fetched into a stamp, without touching the file.
 */
#include "savestate/filestamp.h"

FileStamp FileStamp::fromStatus(const FileStatus &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), qint64(status.st_mtim.tv_sec),
            qint64(status.st_mtim.tv_nsec)};
}
