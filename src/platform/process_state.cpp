/*
 * Reads a task's folder under /proc: whether its stat says it is running, and the run and wait
 * times its schedstat gives.
 */
#include "platform/process_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform_internal {

std::string ReadProcFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  char text[512];
  // At most 511 bytes are read in one call, so a longer file comes back cut short.
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

std::string StatFieldsAfterName(const std::string& stat) {
  // The last ')' is used because the name inside the parentheses may itself hold one.
  const size_t close = stat.rfind(')');
  return close == std::string::npos ? std::string() : stat.substr(close + 1);
}

bool TaskRunnable(const std::string& folder) {
  const std::string fields = StatFieldsAfterName(ReadProcFile(folder + "/stat"));
  // The fields begin with a space, so in " R 1 ..." the state letter sits at index 1.
  return fields.size() > 1 && fields[1] == 'R';
}

bool TaskRanAndQueuedNs(const std::string& folder, int64_t& ranNs, int64_t& queuedNs) {
  long long ran = 0, queued = 0;
  // Both numbers must parse, or neither output is touched.
  if (std::sscanf(ReadProcFile(folder + "/schedstat").c_str(), "%lld %lld", &ran, &queued) != 2)
    return false;
  ranNs = ran;
  queuedNs = queued;
  return true;
}

}  // namespace platform_internal
