#pragma once

#include <sys/stat.h>

// What the file layer tells of a file or folder: which one it is (st_dev,
// st_ino), its type and mode, size, owner and modification time.
#ifdef _WIN32
#include <QtGlobal>

#include <cerrno>
#include <ctime>

// Windows names owners by security identifiers, not numbers; the numbers
// here are always 0.
using uid_t = unsigned int;
using gid_t = unsigned int;

// The fields of the POSIX status, filled from the file's information by
// handle: the volume's serial number and the file index tell which file it
// is, a reparse point shows as a link.
struct FileStatus
{
    quint64 st_dev = 0;
    quint64 st_ino = 0;
    mode_t st_mode = 0;
    qint64 st_size = 0;
    uid_t st_uid = 0;
    gid_t st_gid = 0;
    struct timespec st_mtim {};
};

#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#ifndef S_ISLNK
#define S_ISLNK(mode) (((mode) & S_IFMT) == S_IFLNK)
#endif
// Windows reports a full quota as a full disk.
#ifndef EDQUOT
#define EDQUOT ENOSPC
#endif
#else
using FileStatus = struct stat;
#endif
