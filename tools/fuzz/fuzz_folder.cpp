#include "fuzz_folder.h"

#include <stdlib.h>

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

}  // namespace fuzz_folder
