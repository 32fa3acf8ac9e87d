// The built game on an X display that changes under it, as a laptop's or a desktop's does: every
// screen switched off before it starts (a shut lid, an unplugged monitor). Its window made huge
// by other programs while it plays, and a window manager that comes back to a desktop of the
// game's size, are tested beside it (a_window_made_huge_test.cpp,
// a_desktop_of_the_games_size_test.cpp), in the same program.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game_on_desktop.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// Whether the process `pid` is a message box of the game's: a fork of the game's own executable
// (SDL shows its box from a child that runs no other program) that waits on something, here a
// person (state S in its /proc stat). SDL's start also makes a child, D-Bus's autolaunch, but
// that one runs another program at once, and is running until it has.
bool AMessageBoxOf(pid_t pid, const std::string& executable) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  if (!fs::equivalent(proc + "/exe", executable, error) || error) return false;
  ProcessStat stat;
  return ReadProcessStat(pid, &stat) && stat.state == 'S';
}

using DisplayChanges = GameOnADesktop;

// The X server opens, but none of its screens is on: the start says so and why (SDL's reason),
// writes nothing into the home, and ends at once with its failure status. It shows no message
// box: on a screen that is off nobody would see it, and it would wait there for its minute.
TEST_F(DisplayChanges, NoScreenSwitchedOnEndsTheStartAtOnceWithoutAMessageBox) {
  EmptyHome();
  ASSERT_TRUE(x_desktop::SwitchScreensOff());
  const std::string errors = home_ + "-stderr";
  const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  game_ = test_support::StartTiedChild({GameDir() + "/mirethorn"}, -1, -1, err);
  if (err >= 0) close(err);
  ASSERT_GT(game_, 0);
  // The start ends within the time a start takes to show its window, and makes no message box
  // on its way, however slowly a busy machine lets it go.
  bool box = false;
  int raw = 0;
  pid_t ended = 0;
  const Waiting waiting(game_, kActsWithinMs);
  while ((ended = waitpid(game_, &raw, WNOHANG)) == 0 && !box && !waiting.Over()) {
    for (pid_t child : ChildrenOf(game_)) box = box || AMessageBoxOf(child, GameDir() + "/mirethorn");
    SDL_Delay(20);
  }
  EXPECT_FALSE(box) << "a message box waits on a display with no screen on";
  ASSERT_EQ(ended, game_) << "the game did not end";
  game_ = -1;
  ASSERT_TRUE(WIFEXITED(raw)) << "died of signal " << WTERMSIG(raw);
  EXPECT_EQ(WEXITSTATUS(raw), 255);
  const std::string told = test_support::FileText(errors);
  EXPECT_NE(told.find("Mirethorn cannot open its window.\nThe display to show the game on "
                      "(DISPLAY=" + display_->Name() +
                      ") opens, but has no screen switched on: No available displays."),
            std::string::npos)
      << told;
  EXPECT_TRUE(fs::is_empty(home_)) << "the start wrote into the home";
}

}  // namespace
