// Picture and sound files read in place, bounded in size, from plain files only.
#include "platform/files/media_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/common/program_ending.h"
#include "platform/files/files.h"
#include "platform/files/mixing_pass.h"

namespace {
std::atomic<int64_t> readsWhileMixing{0};
std::atomic<int32_t> readDelayMs{0};

// A disk that stops answering at a place in a file, for the tests of the mixer.
struct Stall {
  std::mutex mutex;
  std::condition_variable ended;
  std::atomic<bool> used{false};  // a stall was asked for
  bool on = false;
  int64_t from = 0;
  int waiting = 0;
  int64_t lowestAfter = std::numeric_limits<int64_t>::max();
};
Stall& TheStall() {
  static Stall* stall = new Stall;
  return *stall;
}

// Under a stall, the bytes of a read that lie before its place come at once and a read from
// the place on waits for its end; what was read after it is noted. The bytes that may be read.
int64_t PassStall(int64_t pos, int64_t n) {
  Stall& stall = TheStall();
  std::unique_lock<std::mutex> lock(stall.mutex);
  if (!stall.on) {
    stall.lowestAfter = std::min(stall.lowestAfter, pos);
    return n;
  }
  if (pos < stall.from) return std::min(n, stall.from - pos);
  ++stall.waiting;
  stall.ended.wait(lock, [&stall] { return !stall.on; });
  --stall.waiting;
  stall.lowestAfter = std::min(stall.lowestAfter, pos);
  return n;
}

// The sound room's answer to InMixingPass.
bool (*g_inMixingPass)() = nullptr;

}  // namespace

bool mixing_pass::InMixingPass() { return g_inMixingPass && g_inMixingPass(); }
void mixing_pass::AnswerInMixingPass(bool (*answer)()) { g_inMixingPass = answer; }

int64_t media_reads::MediaReadsWhileMixing() { return readsWhileMixing.load(); }
void media_reads::SetMediaReadDelay(int32_t ms) { readDelayMs.store(ms); }

void media_reads::StallMediaReads(int64_t from) {
  Stall& stall = TheStall();
  std::lock_guard<std::mutex> lock(stall.mutex);
  stall.used = true;
  stall.on = from >= 0;
  stall.from = from;
  stall.lowestAfter = std::numeric_limits<int64_t>::max();
  stall.ended.notify_all();
}

int media_reads::MediaReadsStalled() {
  Stall& stall = TheStall();
  std::lock_guard<std::mutex> lock(stall.mutex);
  return stall.waiting;
}

int64_t media_reads::LowestMediaReadAfterStall() {
  Stall& stall = TheStall();
  std::lock_guard<std::mutex> lock(stall.mutex);
  return stall.lowestAfter;
}

MediaFile::~MediaFile() { close(fd_); }

std::shared_ptr<MediaFile> MediaFile::Open(const std::string& path, std::string* problem,
                                           int64_t most) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<MediaFile> {
    if (problem) *problem = why;
    return nullptr;
  };
  EndIfAskedWhileLoading();
  const std::string p = ResolvePath(path);
  // Non-blocking, so that a FIFO standing there does not wait for a writer.
  const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int cause = errno;
    // Every reader's failed opens are on record (headless runs list them).
    ReadFile(path);
    if (cause == ENOENT) return fail("it is not there");
    if (cause == ELOOP) return fail("it is not a plain file");
    return fail(std::strerror(cause));
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !OnADisk(fd)) {
    close(fd);
    return fail("it is not a plain file");
  }
  if (st.st_size > most) {
    close(fd);
    return fail("it is larger than " + SizeText(most));
  }
  return std::shared_ptr<MediaFile>(new MediaFile(fd, static_cast<int64_t>(st.st_size)));
}

size_t MediaFile::ReadAt(int64_t pos, void* buffer, size_t n) const {
  if (pos < 0 || pos >= size_) return 0;
  if (mixing_pass::InMixingPass()) ++readsWhileMixing;
  if (const int32_t delay = readDelayMs.load(); delay > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - pos));
  if (TheStall().used.load()) n = static_cast<size_t>(PassStall(pos, static_cast<int64_t>(n)));
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd_, static_cast<char*>(buffer) + done, n - done,
                              static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}
