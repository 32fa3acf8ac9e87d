// Whether these tests are built with AddressSanitizer: MIRETHORN_ASAN is defined then (GCC says
// so with __SANITIZE_ADDRESS__, clang through __has_feature). Heavy tests play fewer frames
// there, and memory is counted through the sanitizer's allocator.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MIRETHORN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRETHORN_ASAN 1
#endif
#endif
