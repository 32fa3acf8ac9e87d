// Whether this program runs with the sanitizers' runtime: a test asks at run time, by whether
// the runtime's functions are there, which holds whatever options compiled the test's own code.
// Heavy tests play fewer frames under the sanitizers, and memory is counted through their
// allocator.
#pragma once
#include <cstddef>

// The sanitizers' runtime defines these; in a program without it they are null.
extern "C" {
size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
int __lsan_do_recoverable_leak_check() __attribute__((weak));
}

namespace test_support {

inline bool Sanitized() { return &__sanitizer_get_current_allocated_bytes != nullptr; }

// The heap the sanitizers' allocator has handed out and not had back (0 without it).
inline size_t SanitizerHeapBytes() {
  return Sanitized() ? __sanitizer_get_current_allocated_bytes() : 0;
}

}  // namespace test_support
