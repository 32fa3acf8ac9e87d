// Whether these tests are built with AddressSanitizer: MIRETHORN_ASAN is defined then. The build
// says so with MIRETHORN_SANITIZED_BUILD (the tests' own code is not instrumented there); of
// instrumented code GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature. Heavy
// tests play fewer frames there, and memory is counted through the sanitizer's allocator.
#pragma once

#if defined(MIRETHORN_SANITIZED_BUILD) || defined(__SANITIZE_ADDRESS__)
#define MIRETHORN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRETHORN_ASAN 1
#endif
#endif
