// A message box's words are on standard error as the box shows, whenever it shows and whoever
// closes it, and once: a box shown during play may still show when the game is told to end, and
// the program may end before the box gives the main thread back, so that words said only once it
// is closed may never be said, or come long after the box was seen.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/text.h"
#include "platform/process/process_internal.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "support/process_time.h"
#include "support/virtual_display.h"

namespace {

// Standard error taken into a pipe for the object's life.
class StandardErrorTaken {
 public:
  StandardErrorTaken() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    saved_ = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    read_ = ends[0];
  }
  ~StandardErrorTaken() {
    if (saved_ >= 0) dup2(saved_, STDERR_FILENO);
    if (saved_ >= 0) close(saved_);
    if (read_ >= 0) close(read_);
  }
  StandardErrorTaken(const StandardErrorTaken&) = delete;
  StandardErrorTaken& operator=(const StandardErrorTaken&) = delete;
  bool Taken() const { return read_ >= 0; }
  // Everything said so far.
  const std::string& Said() {
    char bytes[4096];
    ssize_t n = 0;
    while (read_ >= 0 && (n = read(read_, bytes, sizeof bytes)) > 0)
      said_.append(bytes, static_cast<size_t>(n));
    return said_;
  }

 private:
  int saved_ = -1, read_ = -1;
  std::string said_;
};

// The processes this one has started.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    ProcessStat stat;
    if (pid > 0 && *end == '\0' && ReadProcessStat(static_cast<pid_t>(pid), &stat) &&
        stat.parent == getpid())
      children.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return children;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// SDL shows the box from a process of its own, made once the words are said: once that process
// is there, they are on standard error. The box is then closed as the end closes one.
TEST(MessageBoxWords, AreOnStandardErrorOnceAsTheBoxShows) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs Xvfb";
  test_support::VirtualDisplay display(1024, 768);
  ASSERT_TRUE(display.Running()) << display.Error();
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(Graphics(800, 600, 0, 60, 0)) << SDL_GetError();
  Flip(0);
  const struct {
    const char* when;
    void (*show)(const std::string& words);
  } cases[] = {
      {"during play", [](const std::string& words) { Notify(FromPath(words)); }},
      {"at the end", [](const std::string& words) { NotifyAtEnd(FromPath(words)); }},
      // Says its words itself, then shows them.
      {"as a start is refused", [](const std::string& words) { RefuseToStart(words); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    const std::string words = std::string("The words of a box shown ") + c.when + ".";
    StandardErrorTaken err;
    ASSERT_TRUE(err.Taken());
    const std::vector<pid_t> before = Children();
    bool showed = false;
    std::string whileShowing;
    // Closes the box once its process is there (or after a minute without one).
    std::thread closer([&] {
      for (int i = 0; i < 6000 && !showed; ++i) {
        for (pid_t child : Children())
          showed = showed || std::find(before.begin(), before.end(), child) == before.end();
        if (!showed) SDL_Delay(10);
      }
      whileShowing = err.Said();
      platform_internal::CloseMessageBoxes();
    });
    c.show(words);
    closer.join();
    const std::string said = err.Said();
    EXPECT_TRUE(showed) << "no box showed";
    EXPECT_NE(whileShowing.find(words), std::string::npos)
        << "not said while the box showed: " << whileShowing;
    EXPECT_EQ(Count(said, words), 1u) << said;
  }
  EndGraphics();
}

}  // namespace
