// The renderer question's helper started, waited for and read; the machine's graphics devices.
#include "platform/video/window/renderer_question.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/common/process_state.h"
#include "platform/common/program_ending.h"
#include "platform/common/steady_time.h"

extern char** environ;

namespace platform_internal {

namespace {

// Nodes of /dev, by the start of their names, through which a graphics device draws.
constexpr const char* kDeviceNodes[] = {"nvidia", "dxg", "mali", "kgsl", "galcore", "pvr"};
// DRM's nodes in /dev/dri: a card, or only its renderer.
constexpr const char* kDriNodes[] = {"card", "renderD"};

bool AnyEntryStartingWith(const std::string& folder, const char* const* starts, size_t count) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (size_t i = 0; i < count; ++i)
      if (name.rfind(starts[i], 0) == 0) return true;
  }
  return false;
}

// How long the game waits for the helper's answer: time of the helper's own, not the time it
// waited for a processor (a machine busy far past its processors keeps it waiting its turn). The
// question takes some 60 ms of processor time; one that has had a second of its own without
// answering (a libGL that hangs or spins, a display that does not answer) will not answer in
// time to matter. However busy the machine, the start is not held longer than kAskMostMs.
constexpr int kAskMs = 1000;
constexpr int kAskMostMs = 6000;
// How often the wait looks at the helper's time and at a signal that ends the program.
constexpr int kAskLookMs = 50;

// How long the process `pid`'s main thread has run, and waited for a processor, in all, in ms
// (both 0: not told, a kernel without scheduler statistics).
void RanAndQueuedMs(pid_t pid, int64_t& ranMs, int64_t& queuedMs) {
  int64_t ranNs = 0, queuedNs = 0;
  task_state::TaskRanAndQueuedNs("/proc/" + std::to_string(pid), ranNs, queuedNs);
  ranMs = ranNs / 1000000;
  queuedMs = queuedNs / 1000000;
}

// Starts `helper` for the display `display`, its standard output the pipe's end `out`, in a
// process group of its own; it holds no other descriptor of the game's than 0, 1 and 2, and takes
// signals as any program does. The process's id, or -1.
pid_t StartHelper(const std::string& helper, const std::string& display, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // The signals the game ignores (a closed pipe) or catches are given back their defaults.
  const bool ready =
      posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO) == 0 &&
      posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                POSIX_SPAWN_SETSIGDEF) == 0 &&
      posix_spawnattr_setpgroup(&attributes, 0) == 0 &&
      posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
      posix_spawnattr_setsigdefault(&attributes, &all) == 0;
  pid_t pid = -1;
  std::string path = helper, name = display;
  char* argv[] = {path.data(), name.data(), nullptr};
  if (ready && posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ) != 0)
    pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the helper `pid` to tell its answer through `in` (into `told`) and end. False when
// it was ended first: it had its time, or a signal asked the program to end (`ending`).
bool WaitForTheAnswer(pid_t pid, int in, std::string& told, bool& ending) {
  pollfd wait{in, POLLIN, 0};
  char buffer[256];
  const int64_t asked = SteadyMs();
  const std::string folder = "/proc/" + std::to_string(pid);
  int64_t ranBefore = 0, queuedBefore = 0;
  RanAndQueuedMs(pid, ranBefore, queuedBefore);
  for (;;) {
    if (EndingBySignal()) {
      ending = true;
      return false;
    }
    const int ready = poll(&wait, 1, kAskLookMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) {
      // Given up once it has had kAskMs of its own time and waits for something else than a
      // processor, or has worked that long.
      const int64_t waited = SteadyMs() - asked;
      int64_t ran = 0, queued = 0;
      RanAndQueuedMs(pid, ran, queued);
      const bool ownTimeLeft =
          waited - (queued - queuedBefore) < kAskMs || task_state::TaskRunnable(folder);
      if (ownTimeLeft && ran - ranBefore < kAskMs && waited < kAskMostMs) continue;
      return false;
    }
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    told.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

bool GraphicsDeviceHere(const std::string& devices) {
  return AnyEntryStartingWith(devices + "/dri", kDriNodes, std::size(kDriNodes)) ||
         AnyEntryStartingWith(devices, kDeviceNodes, std::size(kDeviceNodes));
}

RendererAnswer AskRenderer(const std::string& display, const std::string& helper,
                           const std::string& devices, std::string& renderer) {
  renderer.clear();
  if (!GraphicsDeviceHere(devices)) return RendererAnswer::kNoDevice;
  // Not on an X display (Wayland): no GLX to ask, and SDL's own choice stands.
  if (display.empty()) return RendererAnswer::kOnADevice;
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return RendererAnswer::kNoAnswer;
  const pid_t pid = StartHelper(helper, display, answer[1]);
  ::close(answer[1]);
  if (pid < 0) {
    ::close(answer[0]);
    return RendererAnswer::kNoAnswer;
  }
  std::string told;
  bool ending = false;
  const bool answered = WaitForTheAnswer(pid, answer[0], told, ending);
  ::close(answer[0]);
  // The helper's group: whatever its libraries started goes with it.
  if (!answered) kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (ending) return RendererAnswer::kEnding;
  if (!answered || told.empty() || (told[0] != '0' && told[0] != '1') || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return RendererAnswer::kNoAnswer;
  renderer = told.substr(1);
  return told[0] == '1' ? RendererAnswer::kOnTheProcessor : RendererAnswer::kOnADevice;
}

}  // namespace platform_internal
