#pragma once

#include <functional>
#include <memory>

// The test program's own openat, fstat, fstatat, posix_fallocate, pread,
// pwrite, fsync, fchown, fchmod, flock, close, renameat, renameat2, linkat
// and unlinkat stand in front of the system's, so that a test can make one fail, end the
// program at one, or hold the program at one while it acts as another
// program would: no real disk fails a flush on demand, and no kill or
// change from outside lands on a chosen step.
namespace SystemCalls {

enum class Call {
    CreateFile, // an openat that may create a file
    Reserve,    // posix_fallocate
    Read,       // pread
    Write,      // pwrite
    Flush,      // fsync
    SetOwner,   // fchown
    SetMode,    // fchmod
    Close,
    Rename,       // renameat, and renameat2 whatever its flags
    Exchange,     // renameat2 with RENAME_EXCHANGE
    RenameIfFree, // renameat2 with RENAME_NOREPLACE
    Status,       // fstat, and fstatat (on any)
    Lock,         // flock
    Link,         // linkat
    Remove,       // unlinkat
};

struct Armed;

// What a failure or a kill applies to: calls on regular files, on folders,
// or (for the calls that take names) any.
enum class On { Files, Folders, Any };

// While one of these lives, the next times calls of that kind on what on
// names fail with the errno value error, doing nothing (a close still
// closes: the descriptor is gone even when close fails). times -1: all.
// The first passing such calls go through before that. Several may live at
// once, for calls of several kinds; for one kind, the newest applies.
class Failure
{
public:
    Failure(Call call, int error, On on = On::Files, int times = -1, int passing = 0);
    ~Failure();
    Failure(const Failure &) = delete;
    Failure &operator=(const Failure &) = delete;

private:
    std::unique_ptr<Armed> m_armed;
};

// While one of these lives, step runs just before the count-th call of that
// kind on what on names, once: the call waits for it, as for another program
// that acts at that very moment. The step's own calls neither run it again
// nor count. Failures and kills apply to the call after the step.
class Hold
{
public:
    Hold(Call call, std::function<void()> step, int count = 1, On on = On::Any);
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
    // Whether the step has run.
    bool held() const { return m_held; }
    // The interposer's: counts the call, and runs the step if it is the one.
    void reach(Call call, int handle);

private:
    Call m_call;
    std::function<void()> m_step;
    int m_count;
    On m_on;
    bool m_held = false;
};

// From now on the program kills itself with SIGKILL at the count-th call of
// that kind on what on names: before the call, or just after it returns.
void KillAt(Call call, int count, bool after, On on = On::Any);

} // namespace SystemCalls
