// A folder of /tmp that the bench makes for one run (a home folder, a build folder, callgrind's
// dumps) and removes with everything in it however the run ends: made by the bench's own process
// before it starts a child, so that a child that crashes or is killed leaves nothing behind.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

class ScratchFolder {
 public:
  // "/tmp/" + `prefix` + six characters; Made() is false when no folder could be made.
  explicit ScratchFolder(const std::string& prefix) : owner_(getpid()) {
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) path_ = name.data();
  }
  // Removed only by the process that made it: a child forked meanwhile that unwinds its stack
  // leaves the folder to its parent.
  ~ScratchFolder() {
    if (path_.empty() || getpid() != owner_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  pid_t owner_;
};

}  // namespace bench
