/*
 * Defines fsync in the program itself, ahead of the system's; with no error set, the call goes on
 * to the next definition, which dlsym finds.
 */
#include "support/fsyncfailure.h"

#include <cerrno>
#include <dlfcn.h>

namespace {

int failWith = 0; // 0: the system's fsync runs

} // namespace

FsyncFailure::FsyncFailure(int error)
{
    failWith = error;
}

FsyncFailure::~FsyncFailure()
{
    failWith = 0;
}

extern "C" int fsync(int handle)
{
    if (failWith != 0) {
        errno = failWith;
        return -1;
    }
    using Fsync = int (*)(int);
    static const auto systemFsync = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    return systemFsync(handle);
}
