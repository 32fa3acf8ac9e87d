// The thread that keeps a message box in sight speaks to the X server over a connection of its
// own. An X server lost while that thread looks for its box ends nothing there: the game's own
// handler of a lost display (which ends the game with its end hooks) is for the game's own
// connection, on the main thread.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// Before Xlib's headers, whose macros (FocusIn, None...) it must not meet.
#include "platform/process/process_internal.h"
#include "support/processor_waits.h"
#include "support/virtual_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool XvfbInstalled() { return system("command -v Xvfb >/dev/null 2>&1") == 0; }

// How the child below ends: the process went on after the server was lost, the game's handler
// ran, or the box was never looked for.
constexpr int kWentOn = 0;
constexpr int kGameHandlerRan = 3;
constexpr int kNotLookedFor = 5;

int GameLostItsDisplay(Display*) { _exit(kGameHandlerRan); }

// Marks the display's root as a window manager's (_NET_SUPPORTING_WM_CHECK), so that the box is
// looked for there.
bool MarkAsManaged(const std::string& name) {
  Display* x = XOpenDisplay(name.c_str());
  if (!x) return false;
  Window root = DefaultRootWindow(x);
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(x, root, check, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&root), 1);
  XSync(x, False);
  XCloseDisplay(x);
  return true;
}

// How long each side waits for the other's byte: 20 s of the own time of the main threads of the
// processes it waits on (see Deadline), or as much processor time; by the clock at most 60 s,
// which the byte, written within milliseconds of work, meets with room beside ten busy loops on
// two processors, well within the test's 300 s.
constexpr double kByteWithinS = 20, kByteWithinByTheClockS = 60;

// True once `fd` has a byte to read before `deadline` is over.
bool ByteWithin(int fd, test_support::Deadline deadline) {
  pollfd p{fd, POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 50) != 1)
    if (deadline.Over()) return false;
  return read(fd, &c, 1) == 1;
}

TEST(BoxInSight, AnXServerLostWhileTheBoxIsLookedForEndsNothing) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  // How busy the machine kept the test's processes, told at the end.
  test_support::ProcessorWaitReport waits;
  test_support::VirtualDisplay display(320, 240);
  ASSERT_TRUE(display.Running()) << display.Error();
  ASSERT_TRUE(MarkAsManaged(display.Name()));
  int looking[2], lost[2];
  ASSERT_EQ(pipe(looking), 0);
  ASSERT_EQ(pipe(lost), 0);
  setenv("DISPLAY", display.Name().c_str(), 1);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The game's handler, as SDL's video leaves it in place.
    XSetIOErrorHandler(GameLostItsDisplay);
    std::atomic<int> looks{0};
    std::thread([&looks, &looking] {
      // A box of a process that shows none: looked for again and again.
      platform_internal::KeepMessageBoxInSight("Mirethorn", 1, [&looks, &looking] {
        if (looks++ == 0) (void)!write(looking[1], "l", 1);
        return false;
      });
      _exit(kNotLookedFor);
    }).detach();
    // The test's own process writes it once it has seen the first look.
    if (!ByteWithin(lost[0], test_support::Deadline({getppid()}, kByteWithinS, kByteWithinS,
                                                    kByteWithinByTheClockS)))
      _exit(kNotLookedFor);
    // The thread meets the loss at its next look: it looks no more, and the process goes on.
    int seen = looks.load();
    for (int still = 0; still < 10;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const int now = looks.load();
      still = now == seen ? still + 1 : 0;
      seen = now;
    }
    _exit(kWentOn);
  }
  ASSERT_GT(child, 0);
  const bool lookedFor =
      ByteWithin(looking[0], test_support::Deadline({child, display.Pid()}, kByteWithinS,
                                                    kByteWithinS, kByteWithinByTheClockS));
  kill(display.Pid(), SIGKILL);
  (void)!write(lost[1], "g", 1);
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  ASSERT_TRUE(lookedFor) << "the box was never looked for";
  ASSERT_TRUE(WIFEXITED(raw)) << "died of signal " << WTERMSIG(raw);
  EXPECT_EQ(WEXITSTATUS(raw), kWentOn)
      << (WEXITSTATUS(raw) == kGameHandlerRan ? "the game's handler of a lost display ran"
                                              : "the box was never looked for");
}

}  // namespace
