/*
 * Records the largest single size passed to malloc, calloc or realloc, which forward to glibc's
 * own entry points after noting it. One file-wide value holds the result until it is reset.
 */
#include "support/allocationwatch.h"

#if defined(__SANITIZE_ADDRESS__)
#define BW_ALLOCATOR_OWNED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BW_ALLOCATOR_OWNED 1
#endif
#endif

namespace {
std::size_t largest = 0;
} // namespace

#ifndef BW_ALLOCATOR_OWNED
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);

namespace {
void noteRequest(std::size_t size)
{
    if (size > largest)
        largest = size;
}
} // namespace

void *malloc(std::size_t size)
{
    // Noted before forwarding, so a request the allocator then refuses still counts.
    noteRequest(size);
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    noteRequest(count * size);
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, std::size_t size)
{
    // The whole new size counts, not the growth.
    noteRequest(size);
    return __libc_realloc(pointer, size);
}
}
#endif

bool allocationsWatched()
{
#ifdef BW_ALLOCATOR_OWNED
    return false;
#else
    return true;
#endif
}

void resetLargestAllocation()
{
    largest = 0;
}

std::size_t largestAllocation()
{
    return largest;
}
