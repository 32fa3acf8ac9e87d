// Picture and sound files read in place, bounded in size, from plain files only.
#include "platform/media_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/files.h"
#include "platform/internal.h"
#include "platform/system.h"

namespace {
// Counts the in-range ReadAt calls made while a mixing pass is under way; MediaReadsWhileMixing
// reports the total.
std::atomic<int64_t> readsWhileMixing{0};
// When above zero, each in-range ReadAt sleeps this many milliseconds before reading.
std::atomic<int32_t> readDelayMs{0};
}  // namespace

int64_t platform_internal::MediaReadsWhileMixing() { return readsWhileMixing.load(); }
void platform_internal::SetMediaReadDelay(int32_t ms) { readDelayMs.store(ms); }

// Open constructs a MediaFile only with a descriptor it opened, so closing here ends its one
// owner.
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
  // Each refusal closes the descriptor before failing, so no failed open keeps one.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !OnADisk(fd)) {
    close(fd);
    return fail("it is not a plain file");
  }
  // The bound is inclusive: with most at 1000, a 1000-byte file opens and a 1001-byte one does
  // not.
  if (st.st_size > most) {
    close(fd);
    return fail("it is larger than " + SizeText(most));
  }
  return std::shared_ptr<MediaFile>(new MediaFile(fd, static_cast<int64_t>(st.st_size)));
}

size_t MediaFile::ReadAt(int64_t pos, void* buffer, size_t n) const {
  // size_ is fixed at Open, so bytes the file gains later are never read.
  if (pos < 0 || pos >= size_) return 0;
  if (platform_internal::InMixingPass()) ++readsWhileMixing;
  if (const int32_t delay = readDelayMs.load(); delay > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  // The count is cut to what lies before the end: size_ 100, pos 90, n 50 reads at most 10.
  n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - pos));
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd_, static_cast<char*>(buffer) + done, n - done,
                              static_cast<off_t>(pos + static_cast<int64_t>(done)));
    // An interrupted read is retried; an error or end of file stops with the bytes read so far, so
    // callers may get fewer than asked.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}
