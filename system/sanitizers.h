#pragma once

// Whether the program is built with AddressSanitizer, which reserves
// terabytes of address space for its shadow memory and traces the process
// to report leaks: no bound on the address space, and no filter of system
// calls, can hold under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif
