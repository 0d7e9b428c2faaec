#pragma once

// The test program's own openat, posix_fallocate, pread, pwrite, fsync,
// fchown, fchmod, close and renameat stand in front of the system's, so that a test
// can make one fail, or end the program at one: no real disk fails a flush
// on demand, and no kill from outside lands on a chosen step.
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
    Rename,     // renameat
};

// What a failure or a kill applies to: calls on regular files, on folders,
// or (for the calls that take names) any.
enum class On { Files, Folders, Any };

// While one of these lives, the next times calls of that kind on what on
// names fail with the errno value error, doing nothing (a close still
// closes: the descriptor is gone even when close fails). times -1: all.
// The first passing such calls go through before that.
class Failure
{
public:
    Failure(Call call, int error, On on = On::Files, int times = -1, int passing = 0);
    ~Failure();
    Failure(const Failure &) = delete;
    Failure &operator=(const Failure &) = delete;
};

// From now on the program kills itself with SIGKILL at the count-th call of
// that kind on what on names: before the call, or just after it returns.
void KillAt(Call call, int count, bool after, On on = On::Any);

} // namespace SystemCalls
