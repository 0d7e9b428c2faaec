#pragma once

// Where a redraw, or the overview's loading, hands data to a decoding thread
// and takes the result back.
// Both go through Qt's thread pool and futures, whose locks live inside a Qt
// that is not built for ThreadSanitizer, which therefore cannot see them;
// under it, these tell it of the order those locks give. Otherwise they are
// nothing.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
inline void HandOver(void *token)
{
    __tsan_release(token);
}
inline void TakeOver(void *token)
{
    __tsan_acquire(token);
}
#else
inline void HandOver(void *) {}
inline void TakeOver(void *) {}
#endif
