// The built game in a window on a desktop, ended in each way a player's desktop ends programs
// while a quest level is played: the window closed, a closed terminal (SIGHUP), a termination
// (SIGTERM), a logout (SIGTERM then SIGHUP), Ctrl+C and Ctrl+\ (SIGINT, SIGQUIT), kill with a
// signal the game has no use for (SIGUSR1), a timer (SIGALRM), and the X server ending. Each
// saves the level in progress in the profile before the game ends; a closed standard output
// never ends it. A desktop smaller than the window gets the window whole on it, made smaller.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_on_desktop.h"
#include "profiles/profile_manager.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// How one ending is brought about.
enum class Way { kSignals, kLostDisplay, kClosedWindow };

struct Ending {
  const char* name;
  Way way;
  std::vector<int> signals;  // sent in turn, at once
  int status;                // the game's exit status
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

// The ending tests' fixture: the desktop game and its ways into a level and out of the program.
using GameEndings = GameOnADesktop;

class GameEndsWhileALevelIsPlayed : public GameEndings,
                                    public ::testing::WithParamInterface<Ending> {};

TEST_P(GameEndsWhileALevelIsPlayed, TheLevelInProgressIsSavedInTheProfile) {
  const Ending& ending = GetParam();
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  PlayIntoTheFirstLevel();
  if (HasFatalFailure()) return;
  // The new profile as the game has written it (on a busy machine that may come late).
  std::string why;
  ProfilePtr atStart;
  const Waiting written(game_, kActsWithinMs);
  while (!(atStart = TProfile::Read(ProfilePath("ann"), why)) && !written.Over()) SDL_Delay(100);
  ASSERT_TRUE(atStart) << why;

  switch (ending.way) {
    case Way::kClosedWindow:
      CloseWindow();
      break;
    case Way::kSignals:
      // At once, as a service manager sends SIGTERM and SIGHUP at a logout.
      for (int sig : ending.signals) kill(game_, sig);
      break;
    case Way::kLostDisplay:
      // The test lets go of the display first: its own connection would end it too.
      x_desktop::Close();
      kill(display_->Pid(), SIGKILL);
      break;
  }
  int signal = 0;
  const int status = EndedWith(20000, signal);
  EXPECT_EQ(status, ending.status) << (signal ? "died of signal " + std::to_string(signal)
                                              : std::string("did not end as it should"));

  const ProfilePtr saved = TProfile::Read(ProfilePath("ann"), why);
  ASSERT_TRUE(saved) << why;
  // The level saved as it was when the game ended: the new quest's first level, its clock run
  // on.
  EXPECT_EQ(saved->GetNumber(u"level"), 1);
  EXPECT_EQ(saved->GetNumber(u"gameState"), -3);
  EXPECT_GE(saved->GetNumber(u"levelTime"), 2000)
      << "the level's time was not saved (at the level's start: "
      << atStart->GetNumber(u"levelTime") << ")";
  // The options were written at the end too: they name the profile.
  const std::string options =
      ReadText(home_ + "/Library/Preferences/.Glyphor/data/options.tsc");
  EXPECT_NE(options.find("lastProfile=\"ann\""), std::string::npos) << options;
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnding, GameEndsWhileALevelIsPlayed,
    ::testing::Values(Ending{"TheWindowClosed", Way::kClosedWindow, {}, 0},
                      Ending{"AClosedTerminal", Way::kSignals, {SIGHUP}, 0},
                      Ending{"ATermination", Way::kSignals, {SIGTERM}, 0},
                      Ending{"ALogout", Way::kSignals, {SIGTERM, SIGHUP}, 0},
                      Ending{"CtrlC", Way::kSignals, {SIGINT}, 0},
                      Ending{"CtrlBackslash", Way::kSignals, {SIGQUIT}, 0},
                      Ending{"AnUnusedSignal", Way::kSignals, {SIGUSR1}, 0},
                      Ending{"ATimer", Way::kSignals, {SIGALRM}, 0},
                      Ending{"TheDisplayLost", Way::kLostDisplay, {}, 255}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// `mirethorn | head -1`: the reader of the game's output goes after the first line. Printing
// on never ends the game: a new profile made after it is named by the options at the end.
TEST_F(GameEndings, AClosedStandardOutputNeverEndsTheGame) {
  EmptyHome();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const bool started = StartGame(fds[1]);
  close(fds[1]);
  // The first line, then the reading end closed.
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, kStartsWithinMs) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
  }
  close(fds[0]);
  ASSERT_TRUE(started) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  Xdotool("type --delay 60 eve");
  Key("Return");
  EXPECT_TRUE(Shows(kTitle, kActsWithinMs)) << "the title's menu did not show";
  CloseWindow();
  int signal = 0;
  EXPECT_EQ(EndedWith(20000, signal), 0)
      << (signal ? "died of signal " + std::to_string(signal) : std::string("did not end"));
  const std::string options =
      ReadText(home_ + "/Library/Preferences/.Glyphor/data/options.tsc");
  EXPECT_NE(options.find("lastProfile=\"eve\""), std::string::npos) << options;
}

// A desktop smaller than the game's 800 x 600, or of its very size, where the window fits but
// its title bar would not.
class SmallDesktop : public GameEndings, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void DesktopSize(int& wide, int& high) override {
    wide = kWide;
    high = kHigh;
  }
  const int kWide = GetParam().first, kHigh = GetParam().second;
};

INSTANTIATE_TEST_SUITE_P(Sizes, SmallDesktop,
                         testing::Values(std::make_pair(640, 480), std::make_pair(800, 600)));

TEST_P(SmallDesktop, TheWindowOpensWholeOnItScaledToFit) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  // The window manager's frame and the window's final place, once they have settled.
  int left = 0, right = 0, top = 0, bottom = 0, x = 0, y = 0, w = 0, h = 0;
  for (int t = 0; t < kActsWithinMs; t += 100) {
    SDL_Delay(100);
    if (x_desktop::FrameExtents(window_, left, right, top, bottom) && t >= 1000) break;
  }
  SDL_Delay(500);
  ASSERT_TRUE(x_desktop::WindowOrigin(window_, x, y));
  ASSERT_TRUE(x_desktop::WindowSize(window_, w, h));
  // Its frame too (the pixels outside the desktop could not be read either).
  ASSERT_TRUE(x - left >= 0 && y - top >= 0 && x + w + right <= kWide && y + h + bottom <= kHigh)
      << "window at " << x << "," << y << ", " << w << " x " << h << ", frame " << left << ","
      << right << "," << top << "," << bottom;
  // Scaled, its shape kept: the picture fills it without bars of more than a pixel.
  EXPECT_LT(w, 800);
  EXPECT_NEAR(w * 3, h * 4, 8) << w << " x " << h;
  // The name entry shows in it, scaled.
  const double scale = w / 800.0;
  bool shows = false;
  for (int t = 0; t < kStartsWithinMs && !shows; t += 200) {
    shows = true;
    for (const Spot& s : kNameEntry.spots) {
      const unsigned long got = x_desktop::Pixel(x + static_cast<int>(s.x * scale),
                                                 y + static_cast<int>(s.y * scale));
      shows = shows && got != 0xFFFFFFFFul &&
              test_support::ChannelDifference(static_cast<uint32_t>(got),
                                              static_cast<uint32_t>(s.colour)) <= 40;
    }
    if (!shows) SDL_Delay(200);
  }
  EXPECT_TRUE(shows) << "the window does not show the name entry scaled";
}

}  // namespace
