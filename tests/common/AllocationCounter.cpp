/*
 * Replaces the malloc family with versions that count before passing the request on to glibc. The
 * total and the watch depth are thread-local, so a counter sees only its own thread and needs no
 * lock. A counter must therefore be created, read and destroyed on the same thread.
 */
#include "common/AllocationCounter.h"

#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define VARN_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define VARN_COUNT_ALLOCATIONS 0
    #endif
#endif

#ifndef VARN_COUNT_ALLOCATIONS
    #define VARN_COUNT_ALLOCATIONS 1
#endif

namespace
{
thread_local int64_t allocations = 0;
// A depth, not a flag, so counters can nest: ending an inner one leaves the outer one counting.
thread_local int watching = 0;

inline void noteAllocation()
{
    if (watching > 0)
        ++allocations;
}
} // namespace

// The total is never reset; a counter started at 3 reports 2 once the total reaches 5.
AllocationCounter::AllocationCounter()
    : start (allocations)
{
    ++watching;
}
AllocationCounter::~AllocationCounter()
{
    --watching;
}
int64_t AllocationCounter::count() const
{
    return allocations - start;
}
bool AllocationCounter::available()
{
    return VARN_COUNT_ALLOCATIONS != 0;
}

#if VARN_COUNT_ALLOCATIONS
// glibc's own entry points; replacing the public names catches operator new, std::vector and
// JUCE's HeapBlock alike.
extern "C"
{
    // Forwarding to malloc itself would recurse into the replacements below.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        auto* p = __libc_memalign (alignment, size);
        // posix_memalign reports failure through its return value and leaves *result untouched.
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
}
#endif
