#include "support/file_text.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace test_support {

namespace {

// Room for what a pipe gives or a file grew by, beyond the size a plain file had.
constexpr size_t kPiece = 64 * 1024;

// Reads from `fd` to its end into `text`, which starts with `room` bytes; false on a read error.
bool ReadToTheEnd(int fd, size_t room, std::string& text) {
  text.resize(room);
  size_t filled = 0;
  for (;;) {
    if (filled == text.size()) text.resize(text.size() + std::max(kPiece, text.size() / 2));
    const ssize_t got = read(fd, text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  text.resize(filled);
  return true;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::string text;
  bool whole = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  if (whole) {
    const size_t size = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    whole = ReadToTheEnd(fd, size + kPiece, text);
  }
  close(fd);
  if (!whole) return std::nullopt;
  return text;
}

std::string FileText(const std::string& path, Unreadable unreadable) {
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text && unreadable == Unreadable::kFails) ADD_FAILURE() << "cannot read " << path;
  return text ? std::move(*text) : std::string();
}

std::vector<uint8_t> FileBytes(const std::string& path, Unreadable unreadable) {
  const std::string text = FileText(path, unreadable);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace test_support
