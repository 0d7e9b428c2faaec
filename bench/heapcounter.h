#pragma once

#include <cstdint>

// The number of heap allocations the process has made so far: every call of
// malloc, calloc, realloc and the aligned forms, whoever makes it (Qt, giflib,
// operator new). The benchmarks take differences of it.
std::uint64_t HeapAllocations();

// The kernel's peak resident size of this process (VmHWM), in bytes; 0 when
// unknown.
double PeakResident();
