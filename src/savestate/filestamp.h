#pragma once

#include <QtGlobal>

#include "files/filestatus.h"

// What tells one state of a file from another without reading it: which
// file it is (device and inode), its size and its modification time to the
// nanosecond. A file rewritten or replaced since the stamp was taken almost
// always shows a different stamp.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    static FileStamp fromStatus(const FileStatus &status);

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};
