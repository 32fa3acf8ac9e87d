// The exit status of a test program whose chosen tests all passed but some were skipped (a test
// that cannot be judged on this machine: no such program installed, not built in): CTest takes it
// for a test not run (SKIP_RETURN_CODE, tests/CMakeLists.txt), never for one passed.
#pragma once

namespace test_support {

inline constexpr int kSkippedStatus = 77;

}  // namespace test_support
