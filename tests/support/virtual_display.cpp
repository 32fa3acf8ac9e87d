// The virtual X server: Xvfb started with -displayfd (it writes the display number it took once
// it accepts clients) and -fbdir (its screen lives in an XWD file there).
#include "support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <vector>

#include "support/colours.h"
#include "support/process_time.h"
#include "support/test_cap.h"

namespace test_support {

namespace {

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint32_t BigEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The file that `program` names: itself when it holds a '/', else the first executable of that
// name on the PATH; empty when there is none.
std::string ProgramPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t at = 0; at <= folders.size();) {
    const size_t end = std::min(folders.find(':', at), folders.size());
    const std::string folder = end > at ? folders.substr(at, end - at) : ".";
    const std::string candidate = folder + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

}  // namespace

pid_t StartTiedChild(std::vector<std::string> args, int closeInChild, int stdoutTo, int stderrTo) {
  // Everything the child needs is made before the fork: the child of a process with other
  // threads (a test's watch, SDL's, a game's) only sets its descriptors and runs the program, and
  // allocates nothing (the sanitizers' allocator may be held by another thread at the fork).
  if (args.empty()) return -1;
  const std::string program = ProgramPath(args[0]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child goes when the process that wanted it goes, however that ends (a test killed at
  // its timeout leaves no X server or window manager behind).
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
  if (closeInChild >= 0) close(closeInChild);
  const int devnull = open("/dev/null", O_RDWR);
  if (devnull >= 0) {
    dup2(devnull, STDIN_FILENO);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
  }
  if (stdoutTo >= 0) dup2(stdoutTo, STDOUT_FILENO);
  if (stderrTo >= 0) dup2(stderrTo, STDERR_FILENO);
  if (!program.empty()) execv(program.c_str(), argv.data());
  _exit(127);
}

int RunCapped(std::vector<std::string> args, int capMs, std::string* output, std::string* why) {
  const std::string shown = [&args] {
    std::string all;
    for (const std::string& a : args) all += (all.empty() ? "" : " ") + a;
    return all;
  }();
  const WaitingFor note(shown + " to end (its cap " + std::to_string(capMs / 1000) + " s)");
  int fds[2] = {-1, -1};
  if (output && pipe2(fds, O_CLOEXEC) != 0) {
    if (why) *why = shown + ": no pipe for its output";
    return -1;
  }
  const pid_t pid = StartTiedChild(std::move(args), -1, output ? fds[1] : -1);
  if (output) close(fds[1]);
  if (pid < 0) {
    if (output) close(fds[0]);
    if (why) *why = shown + ": it could not be started (fork failed)";
    return -1;
  }
  // Its output is read as it comes (a full pipe would hold it), until it ends or its cap.
  const int64_t endMs = NowMs() + capMs;
  int status = 0;
  bool ended = false, capped = false, reading = output != nullptr;
  while (!ended) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      ended = true;
    } else if (got < 0 && errno != EINTR) {
      break;
    } else if (NowMs() >= endMs) {
      SignalChildrenOf(pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      capped = true;
      break;
    }
    if (reading) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, ended ? 0 : 20) > 0) {
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) output->append(buffer, static_cast<size_t>(n));
        reading = n > 0 || (n < 0 && errno == EINTR);
      }
    } else if (!ended) {
      usleep(10 * 1000);
    }
  }
  if (output) {
    // What it wrote before it ended (its copies of the pipe are gone with it).
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
      output->append(buffer, static_cast<size_t>(n));
    close(fds[0]);
  }
  if (capped) {
    const std::string words = shown + " did not end within its cap of " +
                              std::to_string(capMs / 1000) + " s by the clock: killed";
    std::printf("%s\n", words.c_str());
    std::fflush(stdout);
    if (why) *why = words;
    return -1;
  }
  if (!ended) {
    if (why) *why = shown + ": it could not be waited for";
    return -1;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    if (why) *why = shown + ": the program could not be run";
    return 127;
  }
  if (why && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    *why = shown + (WIFEXITED(status) ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                      : " died of signal " + std::to_string(WTERMSIG(status)));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void StopChild(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (const int64_t end = NowMs() + 3000; NowMs() < end;) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(50 * 1000);
  }
  // A child stuck where SIGTERM cannot end it (a game before its first frame) does not hold the
  // caller.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

// However busy the machine, a server that has not taken a display by then is not waited for
// longer: the test fails with its words well within its own cap (test_support::TestCapSeconds).
constexpr int kStartCapS = 120;

VirtualDisplay::VirtualDisplay(int width, int height, const std::string& screenFolder,
                               int timeoutS) {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "pipe failed";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(fds[1]);
  // No key repeats: a key whose release comes late on a busy machine (xdotool's, a test's
  // process kept waiting for a processor) types one letter, as a player's key pressed once does
  // ("-r"; the delay before a repeat made the longest XKB takes too, should a server ignore it).
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen,
                                   "-nolisten", "tcp", "-noreset", "-r", "-ardelay", "65535"};
  if (!screenFolder.empty()) args.insert(args.end(), {"-fbdir", screenFolder});
  pid_ = StartTiedChild(args, fds[0]);
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    error_ = "fork failed";
    return;
  }
  // The display number, then a new line, once the server is ready; nothing if it fails. A busy
  // machine slows a server's start without stopping its work: the wait goes on while the server
  // (or a helper of its) works or is ready to, and ends once it has stood still `timeoutS`
  // seconds (a server that waits on nothing) or worked `timeoutS` seconds of processor time (one
  // that spins). Still is less than a thousandth of a processor's time run (a millisecond a
  // second): a server stuck but woken by a timer now and then is not waited for without end.
  std::string number, why;
  const WaitingFor note("Xvfb to take a display (up to " + std::to_string(kStartCapS) +
                        " s by the clock)");
  const int64_t startedAt = NowMs();
  std::vector<pid_t> members;
  const double startCpu = CpuSecondsOfTree(pid_, nullptr, &members);
  ThreadWork work;
  work.GainedNs(members);
  const long long workingNs = static_cast<long long>(timeoutS) * 1000 * 1000;
  long long workedNs = 0;
  double lastCpu = startCpu;
  int64_t stillSince = NowMs();
  while (number.find('\n') == std::string::npos) {
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, 100);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      bool busy = false;
      const double cpu = CpuSecondsOfTree(pid_, &busy, &members);
      workedNs += work.GainedNs(members);
      if (cpu > lastCpu || busy || workedNs >= workingNs) {
        lastCpu = cpu;
        workedNs = 0;
        stillSince = NowMs();
      } else if (NowMs() - stillSince >= static_cast<int64_t>(timeoutS) * 1000) {
        why = "Xvfb did not start: it stood still for " + std::to_string(timeoutS) + " s";
        break;
      }
      if (cpu - startCpu >= timeoutS) {
        why = "Xvfb did not start within " + std::to_string(timeoutS) + " s of processor time";
        break;
      }
      if (NowMs() - startedAt >= kStartCapS * 1000) {
        why = "Xvfb did not take a display within its cap of " + std::to_string(kStartCapS) +
              " s by the clock, working as it was";
        break;
      }
      continue;
    }
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos || number.size() < 2) {
    int status = 0;
    const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
    error_ = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127
                 ? "Xvfb is not installed (the package xvfb)"
             : !why.empty() ? why
                            : "Xvfb ended before it took a display";
    if (!ended) StopChild(pid_);
    pid_ = -1;
    return;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  if (!screenFolder.empty()) screenFile_ = screenFolder + "/Xvfb_screen0";
}

VirtualDisplay::~VirtualDisplay() { StopChild(pid_); }

bool VirtualDisplay::ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) const {
  if (screenFile_.empty()) return false;
  std::ifstream in(screenFile_, std::ios::binary);
  std::vector<unsigned char> head(100);
  if (!in.read(reinterpret_cast<char*>(head.data()), 100)) return false;
  // XWD: a header of big-endian words, a colour map of 12-byte entries, then the pixels.
  const uint32_t headerSize = BigEndian32(&head[0]);
  const uint32_t depth = BigEndian32(&head[12]);
  const uint32_t w = BigEndian32(&head[16]), h = BigEndian32(&head[20]);
  const uint32_t byteOrder = BigEndian32(&head[28]);
  const uint32_t bitsPerPixel = BigEndian32(&head[44]);
  const uint32_t bytesPerLine = BigEndian32(&head[48]);
  const uint32_t colours = BigEndian32(&head[76]);
  if (depth != 24 || bitsPerPixel != 32 || w == 0 || h == 0 || w > 8192 || h > 8192 ||
      bytesPerLine < w * 4 || colours > 65536)
    return false;
  in.seekg(static_cast<std::streamoff>(headerSize) + static_cast<std::streamoff>(colours) * 12);
  std::vector<unsigned char> row(bytesPerLine);
  pixels.assign(static_cast<size_t>(w) * h, 0);
  for (uint32_t y = 0; y < h; ++y) {
    if (!in.read(reinterpret_cast<char*>(row.data()), bytesPerLine)) return false;
    for (uint32_t x = 0; x < w; ++x) {
      const unsigned char* p = &row[x * 4];
      const uint32_t v =
          byteOrder == 0 ? p[0] | p[1] << 8 | p[2] << 16 : p[3] | p[2] << 8 | p[1] << 16;
      pixels[static_cast<size_t>(y) * w + x] = v & 0xFFFFFFu;
    }
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

double VirtualDisplay::ShowsPicture(const TPixmap& picture) const {
  std::vector<uint32_t> screen;
  int width = 0, height = 0;
  if (!ReadScreen(screen, width, height) || width != picture.width || height != picture.height)
    return 0;
  int matched = 0, sampled = 0;
  for (int y = 2; y < height; y += 8)
    for (int x = 2; x < width; x += 8) {
      const uint32_t want = picture.Get(x, y);
      const uint32_t got = screen[static_cast<size_t>(y) * width + x];
      ++sampled;
      if (ChannelDifference(want, got) <= 12) ++matched;
    }
  return sampled ? static_cast<double>(matched) / sampled : 0;
}

}  // namespace test_support
