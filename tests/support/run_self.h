// This test program run again as a child, for the tests of how a program of tests ends.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/virtual_display.h"

namespace test_support {

// How long a run may take by the clock: the runs are of a few short tests each.
inline constexpr int kRunSelfCapMs = 120000;

// Runs this program with `args` (after `environment`: NAME=value ...), its output and errors read
// into `out`; its exit status (-1 when it could not be run, did not exit, or was still running at
// kRunSelfCapMs, killed then with the processes it started, and `out` then ends with the words
// that say so).
inline int RunSelf(const std::string& args, std::string& out, const std::string& environment = "") {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  std::string why;
  const int status = RunCapped(
      {"/bin/sh", "-c", environment + " exec '" + std::string(self) + "' " + args + " 2>&1"},
      kRunSelfCapMs, &out, &why);
  if (status < 0) out += "\n" + why;
  return status >= 0 && status < 128 ? status : -1;
}

}  // namespace test_support
