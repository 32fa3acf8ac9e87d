#include "platform/common/process_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The most of a file under /proc that is read: a stat line, a schedstat line.
constexpr size_t kProcTextBytes = 512;

// Reads the file `path` into `text` (at most `room` - 1 bytes, ended by a 0); its length, 0 when
// it cannot be read.
size_t ReadInto(const char* path, char* text, size_t room) {
  text[0] = '\0';
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = read(fd, text, room - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  return static_cast<size_t>(n);
}

// Where the fields after the name begin in a stat line (null: no name's end).
const char* FieldsAfterName(const char* stat, size_t length) {
  const void* close = memrchr(stat, ')', length);
  return close ? static_cast<const char*>(close) + 1 : nullptr;
}

}  // namespace

namespace task_state {

std::string StatFieldsAfterName(const std::string& stat) {
  const char* fields = FieldsAfterName(stat.data(), stat.size());
  return fields ? std::string(fields, stat.data() + stat.size()) : std::string();
}

bool ParentOfProcess(long pid, long& parent) {
  char path[32], text[kProcTextBytes];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  const size_t n = ReadInto(path, text, sizeof text);
  const char* fields = FieldsAfterName(text, n);
  char state = 0;
  return fields && std::sscanf(fields, " %c %ld", &state, &parent) == 2;
}

TaskFiles::TaskFiles(const std::string& folder)
    : stat_(folder + "/stat"), schedstat_(folder + "/schedstat") {}

bool TaskFiles::Runnable() const {
  char text[kProcTextBytes];
  const size_t n = ReadInto(stat_.c_str(), text, sizeof text);
  const char* fields = FieldsAfterName(text, n);
  return fields && fields[0] != '\0' && fields[1] == 'R';
}

bool TaskFiles::RanAndQueuedNs(int64_t& ranNs, int64_t& queuedNs) const {
  char text[kProcTextBytes];
  ReadInto(schedstat_.c_str(), text, sizeof text);
  long long ran = 0, queued = 0;
  if (std::sscanf(text, "%lld %lld", &ran, &queued) != 2) return false;
  ranNs = ran;
  queuedNs = queued;
  return true;
}

bool TaskRunnable(const std::string& folder) { return TaskFiles(folder).Runnable(); }

bool TaskRanAndQueuedNs(const std::string& folder, int64_t& ranNs, int64_t& queuedNs) {
  return TaskFiles(folder).RanAndQueuedNs(ranNs, queuedNs);
}

}  // namespace task_state
