#pragma once

#include <sys/resource.h>

#include <QtGlobal>

#include <vector>

// While one of these lives, memory runs out: the program may map no more
// than it has mapped now, and the room its heap still had free is taken
// too, in small blocks, but for one free block of room bytes (glibc's heap;
// run with its tunable glibc.malloc.arena_max=1, so that no thread has a
// heap of its own to grow). An allocation larger than that fails, as where memory runs out. Only the soft limit is lowered, so that
// it can be put back.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 room);
    ~AddressSpaceLimit();
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
    std::vector<void *> m_taken;
};
