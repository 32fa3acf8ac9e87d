#include "fuzz_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz_folder {
namespace {

// Removes the folder when static objects are destroyed, that is in exit() and never in _Exit,
// which libFuzzer's crash handlers and the sanitizers' reports end with.
struct Removed {
  std::string path;
  ~Removed() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& Folder(const char* prefix) {
  static const Removed folder = [prefix] {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/" + prefix + "XXXXXX";
    if (!mkdtemp(name.data())) {
      std::fprintf(stderr, "no temporary folder at %s\n", name.c_str());
      std::abort();
    }
    std::fprintf(stderr, "temporary folder %s (removed at the end, kept after a crash)\n", name.c_str());
    return Removed{name};
  }();
  return folder.path;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

}  // namespace fuzz_folder
