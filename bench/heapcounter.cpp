/*
 * Defines the C allocation functions in the program itself, so that calls from libraries land here
 * too, add one to a shared counter and go on to glibc. Since the memory is glibc's own, free needs
 * no replacement. The peak memory figure is separate and comes from the kernel.
 */
#include "heapcounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

// The process's allocation functions are these, counting and handing on to
// glibc's own. Nothing else in the benchmark program replaces them.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {
// Initialised at compile time, so allocations made before main are counted as well.
std::atomic<std::uint64_t> allocations{0};

void count()
{
    // Must not allocate, or malloc would call itself. Relaxed order is enough for a bare total.
    allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" {

void *malloc(std::size_t size) noexcept
{
    count();
    return __libc_malloc(size);
}

void *calloc(std::size_t number, std::size_t size) noexcept
{
    count();
    return __libc_calloc(number, size);
}

void *realloc(void *pointer, std::size_t size) noexcept
{
    count();
    return __libc_realloc(pointer, size);
}

void *memalign(std::size_t alignment, std::size_t size) noexcept
{
    count();
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **pointer, std::size_t alignment, std::size_t size) noexcept
{
    // With 8-byte pointers, 24 passes the first test but fails the second, as 24 & 23 is 16.
    // Refused calls are not counted.
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    count();
    void *memory = __libc_memalign(alignment, size);
    if (!memory)
        return ENOMEM;
    *pointer = memory;
    return 0;
}

} // extern "C"

std::uint64_t HeapAllocations()
{
    return allocations.load(std::memory_order_relaxed);
}

double PeakResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line gives kilobytes: "VmHWM: 2048 kB" yields 2097152, as stod skips the blanks and
    // stops at the unit.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024;
    return 0;
}
