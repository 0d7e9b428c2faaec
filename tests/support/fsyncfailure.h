#pragma once

// While one of these lives, every fsync of the test program fails with the
// given errno value, after doing nothing. No real disk can be made to fail a
// flush on demand; this program's own fsync stands in front of the system's.
class FsyncFailure
{
public:
    explicit FsyncFailure(int error);
    ~FsyncFailure();
    FsyncFailure(const FsyncFailure &) = delete;
    FsyncFailure &operator=(const FsyncFailure &) = delete;
};
