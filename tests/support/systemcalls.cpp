/*
 * Puts functions with the names of system calls in front of the system's, and lets a test
 * interfere with them through Failure, Hold and KillAt. Most wrappers take the same path:
 * reachHolds() runs the steps that are due, fails() may end the call with an error, killsAt()
 * counts towards a kill, and systemCall() then does the real work. A call made to fail returns
 * before the kill count, except in close(). What is armed lives in thread-local variables, so
 * arming, the calls concerned and disarming must all happen on one thread.
 */
#include "support/systemcalls.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

using namespace SystemCalls;

// One armed failure or kill; the two read count differently, and passing and error matter to
// failures alone.
struct SystemCalls::Armed
{
    bool set = false;
    Call call = Call::Close;
    On on = On::Any;
    int count = 0; // failure: times left, -1 for all; kill: calls left to the one
    int error = 0;
    bool after = false;
    int passing = 0; // failure: calls left to let through first
};

namespace {

// Armed for the thread that armed them alone: Qt's own threads close and
// flush files of their own meanwhile, and must neither use up a failure nor
// race with the test that sets it.
thread_local std::vector<Armed *> failures;
// A single slot, inert while set is false, so a later KillAt() on the thread replaces an earlier
// one.
thread_local Armed killing;
thread_local std::vector<Hold *> holds;
thread_local bool holding = false; // a step runs: its own calls reach no hold

// The system's own function of that name.
template<typename Function>
Function systemFunction(const char *name)
{
    // dlsym gives a plain pointer, which must be as large as the function pointer it is cast to.
    // RTLD_NEXT looks past this program's own definition; without it a wrapper would find itself
    // and recurse.
    static_assert(sizeof(Function) == sizeof(void *));
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether what handle names is what on names.
bool isOn(On on, int handle)
{
    // Calls that work on names pass -1 as the handle and so match whatever on says.
    if (on == On::Any || handle < 0)
        return true;
    struct stat status {};
    // The system's fstat is called directly: the one defined below would count as a Status call
    // and come back here through applies().
    if (systemFunction<int (*)(int, struct stat *)>("fstat")(handle, &status) != 0)
        return false;
    return on == On::Files ? S_ISREG(status.st_mode) : S_ISDIR(status.st_mode);
}

bool applies(const Armed &armed, Call call, int handle)
{
    return armed.set && armed.call == call && isOn(armed.on, handle);
}

// Runs the step of each hold this call reaches.
void reachHolds(Call call, int handle = -1)
{
    if (holding)
        return;
    // A step may end a hold, or start one.
    const std::vector<Hold *> reached = holds;
    // An earlier step may have destroyed a hold that is still in the copy, so each pointer is
    // looked up in holds before it is used.
    for (Hold *hold : reached)
        if (std::find(holds.begin(), holds.end(), hold) != holds.end())
            hold->reach(call, handle);
}

// Whether this call fails; errno is then set.
bool fails(Call call, int handle = -1)
{
    // The search runs from the newest failure back. One whose count has reached 0 is passed over,
    // so an older one of the same kind takes effect again.
    const auto armed = std::find_if(failures.rbegin(), failures.rend(), [&](const Armed *failure) {
        return applies(*failure, call, handle) && failure->count != 0;
    });
    if (armed == failures.rend())
        return false;
    Armed &failure = **armed;
    // With passing 1 and times 2, the first matching call goes through, the second and third fail,
    // and the fourth finds this failure spent. A call let through here is not offered to an older
    // failure.
    if (failure.passing > 0) {
        --failure.passing;
        return false;
    }
    // A count of -1 is left alone and so does not run out.
    if (failure.count > 0)
        --failure.count;
    errno = failure.error;
    return true;
}

// Whether this is the call to be killed at; before it, the kill comes now.
bool killsAt(Call call, int handle = -1)
{
    // The count drops on matching calls alone, because applies() is tested first. With count 3 it
    // goes to 2, then 1, and the third match brings it to 0.
    if (!applies(killing, call, handle) || --killing.count != 0)
        return false;
    // SIGKILL cannot be caught, so true reaches the caller just for a kill that is to come after
    // the call.
    if (!killing.after)
        raise(SIGKILL);
    return true;
}

// Runs the system's own call, then the kill that waits for it.
template<typename Function, typename... Arguments>
auto systemCall(const char *name, bool killAfter, Arguments... arguments)
{
    // Function must be the exact pointer type of the named function, since the cast from dlsym
    // checks nothing.
    const auto result = systemFunction<Function>(name)(arguments...);
    if (killAfter)
        raise(SIGKILL);
    return result;
}

} // namespace

namespace SystemCalls {

Failure::Failure(Call call, int error, On on, int times, int passing)
    : m_armed(std::make_unique<Armed>(Armed{true, call, on, times, error, false, passing}))
{
    // The list holds a plain pointer; the Armed is on the heap, so its address stays good until
    // the destructor takes it out.
    failures.push_back(m_armed.get());
}

Failure::~Failure()
{
    // The pointer must be found here, so a Failure has to end on the thread that made it.
    failures.erase(std::find(failures.begin(), failures.end(), m_armed.get()));
}

Hold::Hold(Call call, std::function<void()> step, int count, On on)
    : m_call(call)
    , m_step(std::move(step))
    , m_count(count)
    , m_on(on)
{
    // The hold registers its own address, which is why it can be neither copied nor, like a
    // Failure, ended on another thread.
    holds.push_back(this);
}

Hold::~Hold()
{
    holds.erase(std::find(holds.begin(), holds.end(), this));
}

void Hold::reach(Call call, int handle)
{
    // The order matters: the count drops just for calls of the right kind on the right target, and
    // no more once the step has run.
    if (m_held || call != m_call || !isOn(m_on, handle) || --m_count != 0)
        return;
    m_held = true;
    // The step may change errno, and the call it interrupts should find it as it was.
    const int error = errno;
    // Set around the step so that its own calls return early from reachHolds() and count for no
    // hold. They are still open to failures and kills.
    holding = true;
    m_step();
    holding = false;
    errno = error;
}

void KillAt(Call call, int count, bool after, On on)
{
    killing = {true, call, on, count, 0, after};
}

} // namespace SystemCalls

extern "C" {

int openat(int folder, const char *name, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    // Opens without O_CREAT skip the holds, failures and kills and go on to the system.
    const bool creates = flags & O_CREAT;
    if (creates)
        reachHolds(Call::CreateFile);
    if (creates && fails(Call::CreateFile))
        return -1;
    const bool after = creates && killsAt(Call::CreateFile);
    return systemCall<int (*)(int, const char *, int, mode_t)>("openat", after, folder, name, flags, mode);
}

int posix_fallocate(int handle, off_t offset, off_t length)
{
    reachHolds(Call::Reserve, handle);
    // posix_fallocate returns its error number instead of -1, so the errno that fails() has set is
    // the result.
    if (fails(Call::Reserve, handle))
        return errno;
    const bool after = killsAt(Call::Reserve, handle);
    return systemCall<int (*)(int, off_t, off_t)>("posix_fallocate", after, handle, offset, length);
}

ssize_t pread(int handle, void *into, size_t length, off_t offset)
{
    reachHolds(Call::Read, handle);
    if (fails(Call::Read, handle))
        return -1;
    const bool after = killsAt(Call::Read, handle);
    return systemCall<ssize_t (*)(int, void *, size_t, off_t)>("pread", after, handle, into, length, offset);
}

ssize_t pwrite(int handle, const void *from, size_t length, off_t offset)
{
    reachHolds(Call::Write, handle);
    if (fails(Call::Write, handle))
        return -1;
    const bool after = killsAt(Call::Write, handle);
    return systemCall<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite", after, handle, from, length, offset);
}

int fsync(int handle)
{
    reachHolds(Call::Flush, handle);
    if (fails(Call::Flush, handle))
        return -1;
    const bool after = killsAt(Call::Flush, handle);
    return systemCall<int (*)(int)>("fsync", after, handle);
}

int fchown(int handle, uid_t owner, gid_t group)
{
    reachHolds(Call::SetOwner, handle);
    if (fails(Call::SetOwner, handle))
        return -1;
    const bool after = killsAt(Call::SetOwner, handle);
    return systemCall<int (*)(int, uid_t, gid_t)>("fchown", after, handle, owner, group);
}

int fchmod(int handle, mode_t mode)
{
    reachHolds(Call::SetMode, handle);
    if (fails(Call::SetMode, handle))
        return -1;
    const bool after = killsAt(Call::SetMode, handle);
    return systemCall<int (*)(int, mode_t)>("fchmod", after, handle, mode);
}

int flock(int handle, int operation)
{
    reachHolds(Call::Lock, handle);
    if (fails(Call::Lock, handle))
        return -1;
    const bool after = killsAt(Call::Lock, handle);
    return systemCall<int (*)(int, int)>("flock", after, handle, operation);
}

int close(int handle)
{
    reachHolds(Call::Close, handle);
    // Asked before the descriptor is closed, since telling files from folders needs it open.
    const bool failing = fails(Call::Close, handle);
    // Kept because the real close that follows may set errno itself.
    const int error = errno;
    const bool after = killsAt(Call::Close, handle);
    const int result = systemCall<int (*)(int)>("close", after, handle);
    // The descriptor is gone by now either way; a failing close just hides the real result behind
    // -1 and the armed error.
    if (!failing)
        return result;
    errno = error;
    return -1;
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    reachHolds(Call::Rename);
    if (fails(Call::Rename))
        return -1;
    const bool after = killsAt(Call::Rename);
    return systemCall<int (*)(int, const char *, int, const char *)>("renameat", after, fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags)
{
    // Exchange is tested first, then no-replace; flags with neither bit make it a plain Rename.
    const Call kind = flags & RENAME_EXCHANGE ? Call::Exchange : flags & RENAME_NOREPLACE ? Call::RenameIfFree
                                                                                          : Call::Rename;
    // A flagged rename reaches holds of its own kind and then those of Rename. A plain one skips
    // this, or it would count twice.
    if (kind != Call::Rename)
        reachHolds(kind);
    reachHolds(Call::Rename);
    // If the flagged kind fails, the Rename failure is not asked and keeps its count.
    if ((kind != Call::Rename && fails(kind)) || fails(Call::Rename))
        return -1;
    // A kill is armed for one kind at a time, so at most one of the two tests can count this call.
    const bool after = (kind != Call::Rename && killsAt(kind)) || killsAt(Call::Rename);
    return systemCall<int (*)(int, const char *, int, const char *, unsigned)>("renameat2", after, fromFolder, from,
                                                                               toFolder, to, flags);
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    reachHolds(Call::Link);
    if (fails(Call::Link))
        return -1;
    const bool after = killsAt(Call::Link);
    return systemCall<int (*)(int, const char *, int, const char *, int)>("linkat", after, fromFolder, from, toFolder,
                                                                          to, flags);
}

int unlinkat(int folder, const char *name, int flags)
{
    reachHolds(Call::Remove);
    if (fails(Call::Remove))
        return -1;
    const bool after = killsAt(Call::Remove);
    return systemCall<int (*)(int, const char *, int)>("unlinkat", after, folder, name, flags);
}

int fstat(int handle, struct stat *status)
{
    reachHolds(Call::Status, handle);
    if (fails(Call::Status, handle))
        return -1;
    const bool after = killsAt(Call::Status, handle);
    return systemCall<int (*)(int, struct stat *)>("fstat", after, handle, status);
}

int fstatat(int folder, const char *name, struct stat *status, int flags)
{
    // There is no handle to look at, so this counts for a hold, failure or kill on files and on
    // folders alike.
    reachHolds(Call::Status);
    if (fails(Call::Status))
        return -1;
    const bool after = killsAt(Call::Status);
    return systemCall<int (*)(int, const char *, struct stat *, int)>("fstatat", after, folder, name, status, flags);
}

} // extern "C"
