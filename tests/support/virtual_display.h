// A virtual X server (Xvfb) of a run's own, for what needs a real window without a desktop: the
// bench's timing on the accelerated renderer and the test of the game in a window. Xvfb picks a
// free display number; its screen is kept in a file that can be read back as the X server
// shows it. The server ends with the object (or with the process that started it).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/pictures/pixmap.h"

namespace test_support {

// Starts `args` (the program looked up in PATH, then its arguments) as a child that ends with
// this process, its standard streams on /dev/null (its output into `stdoutTo` and its errors
// into `stderrTo` when they are given), `closeInChild` closed in it (-1: none); the child's id, or -1. A program that cannot
// be started ends its child with status 127.
pid_t StartTiedChild(std::vector<std::string> args, int closeInChild = -1, int stdoutTo = -1,
                     int stderrTo = -1);
// Runs `args` as StartTiedChild does and waits for it, up to `capMs` by the clock: its exit
// status (128 and the signal for one that died of a signal, 127 for a program that could not be
// run), its standard output into `output` when given. One still running at its cap is killed:
// -1, and the words that say so are printed and put into `why` (as is any other failure's
// reason). While it runs, it is what the test waits for (test_support::WaitingFor).
int RunCapped(std::vector<std::string> args, int capMs, std::string* output = nullptr,
              std::string* why = nullptr);
// Ends a child started so and waits for it: SIGTERM, then SIGKILL after 3 s (nothing for an id
// of 0 or less).
void StopChild(pid_t pid);

class VirtualDisplay {
 public:
  // Starts Xvfb with one screen of `width` x `height` at 24 bits; the screen's file goes into
  // `screenFolder` when one is given. Waits for the server while it makes progress: up to
  // `timeoutS` seconds in which it stands still, or `timeoutS` seconds of its processor time,
  // and in any case 120 s by the clock. Its keys never repeat (a key held types once).
  VirtualDisplay(int width, int height, const std::string& screenFolder = "", int timeoutS = 30);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Running() const { return !name_.empty(); }
  const std::string& Error() const { return error_; }
  // What DISPLAY names it by (":99"), empty when it did not start.
  const std::string& Name() const { return name_; }
  pid_t Pid() const { return pid_; }

  // The screen as the X server holds it, each pixel 0xRRGGBB, row by row; false when there is
  // no screen file or it cannot be read.
  bool ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) const;
  // The share (0 to 1) of a picture of the screen's size that the screen shows now, judged on a
  // grid of its pixels, each within a small difference: enough to tell a screen the game fills
  // with that picture (under its menu and sparks, rounded by either renderer) from any other.
  double ShowsPicture(const TPixmap& picture) const;

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string screenFile_;
  std::string error_;
};

}  // namespace test_support
