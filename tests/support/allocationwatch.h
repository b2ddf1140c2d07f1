#pragma once

#include <cstddef>

// The largest single request for memory since the last reset, counted by
// standing in for the C library's allocator: a bomb must be refused before
// its pixels are asked for. Under AddressSanitizer, which brings its own
// allocator, nothing is counted.
bool allocationsWatched();
void resetLargestAllocation();
std::size_t largestAllocation();
