// This test program run again as a child, for the tests of how a program of tests ends.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace test_support {

// Runs this program with `args` (after `environment`: NAME=value ...), its output and errors read
// into `out`; its exit status (-1 when it could not be run or did not exit).
inline int RunSelf(const std::string& args, std::string& out, const std::string& environment = "") {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  std::fflush(nullptr);
  FILE* run =
      popen((environment + " '" + std::string(self) + "' " + args + " 2>&1").c_str(), "r");
  if (!run) return -1;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, run)) > 0) out.append(buffer, n);
  const int status = pclose(run);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test_support
