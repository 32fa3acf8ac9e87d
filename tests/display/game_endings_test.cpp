// The built game in a window on a desktop, ended in the ways its program's other files leave
// out: a box at the end waits on the player, not on a signal; a closed standard output never
// ends the game; a termination closes a second copy's
// "already running" box at once, and that box stays above the first copy's window while it
// shows; the refusal of a user folder behind a link to nowhere fits the desktop; a signal while
// the game loads ends it promptly, and a close then is told as a close; a standard error that
// nobody reads neither keeps the window from opening nor the game from ending; a game killed
// while its box shows takes the box with it. The program, tests_game_endings, holds every way the
// game ends: each file of display/ that includes game_endings_fixtures.h.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/game_endings_fixtures.h"
#include "platform/files/files.h"
#include "services/data_folders.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// The window closed with a notice still waiting (a damaged profile kept aside): the end shows it
// in a box, and its words are on standard error as it shows. The player gets the box's own minute
// to read it, longer than the bound of an ending that waits on nobody; a signal then closes it at
// once, and the game ends within ten seconds of the signal, the words said once.
TEST_F(GameEndings, ABoxAtTheEndWaitsOnThePlayerNotOnASignal) {
  ASSERT_TRUE(ClosedWithTheDamagedProfilesNoticeWaiting());
  // The box's process is made once its words are said; a busy machine may take seconds to it.
  const Waiting shows(game_, kStartsWithinMs);
  while (ChildrenOf(game_).empty() && !shows.Over()) SDL_Delay(100);
  ASSERT_FALSE(ChildrenOf(game_).empty()) << "no box showed at the end\n" << TakeErr();
  const char* const kWords = "The profile \"zed\" could not be read";
  EXPECT_NE(TakeErr().find(kWords), std::string::npos) << TakeErr();
  // Longer than the bound of an ending without a box (6.5 s), well within the box's minute.
  SDL_Delay(9000);
  ASSERT_EQ(waitpid(game_, nullptr, WNOHANG), 0)
      << "the game ended while its box waited on the player\n" << TakeErr();
  EXPECT_EQ(EndedOnSignal(SIGTERM), 0);
  const std::string told = TakeErr();
  const size_t first = told.find(kWords);
  ASSERT_NE(first, std::string::npos) << told;
  EXPECT_EQ(told.find(kWords, first + 1), std::string::npos) << "said twice:\n" << told;
}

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
  TypeName("eve");
  Key("Return");
  EXPECT_TRUE(Shows(kTitle, kActsWithinMs, true)) << "the title's menu did not show";
  CloseWindow();
  int signal = 0;
  EXPECT_EQ(EndedWith(20000, signal), 0)
      << (signal ? "died of signal " + std::to_string(signal) : std::string("did not end"));
  const std::string options =
      test_support::FileText(home_ + "/Library/Preferences/.Glyphor/data/options.tsc");
  EXPECT_NE(options.find("lastProfile=\"eve\""), std::string::npos) << options;
}

// A second copy on the same home shows that the game is already running; a termination closes
// its message box at once, and the copy ends as that start ends (status 255: it never played),
// leaving no box behind. The first copy plays on.
TEST_F(GameEndings, ATerminationClosesTheAlreadyRunningBoxOfASecondCopy) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  const pid_t second = StartGameWith({}, true, -1, false);
  std::vector<pid_t> box;
  const Waiting boxShows(second, kStartsWithinMs);
  do {
    SDL_Delay(100);
    box = ChildrenOf(second);
  } while (box.empty() && !boxShows.Over());
  ASSERT_FALSE(box.empty()) << "the second copy shows no message box\n" << TakeErr();
  SDL_Delay(500);
  kill(second, SIGTERM);
  int64_t took = 0;
  EXPECT_EQ(SecondCopyEnded(second, box, took), 255);
  EXPECT_LE(took, kEndsWithinMs);
  std::printf("the second copy ended %lld ms after SIGTERM\n", static_cast<long long>(took));
  // The X server takes the box's window away once it has seen its process go, which on a busy
  // machine can be after this look: the first copy is given the time a screen takes to show.
  EXPECT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "the first copy does not play on";
}

// The message box of a copy of the game that has no window of its own: a dialog titled as the
// game (0: none shows).
unsigned long GamesMessageBox() {
  for (unsigned long id : x_desktop::StackedWindows())
    if (x_desktop::IsDialog(id) && x_desktop::WindowTitle(id) == "Mirethorn") return id;
  return 0;
}

// The box at the end closed by the player: its words said as it showed, each path on one line,
// and after them how the files stand, so that the last word on standard error is true of the disk
// (the saver went on while the box waited, and a failure the box told may have been made good
// meanwhile).
TEST_F(GameEndings, ABoxClosedAtTheEndIsFollowedByHowTheFilesStand) {
  ASSERT_TRUE(ClosedWithTheDamagedProfilesNoticeWaiting());
  unsigned long box = 0;
  const Waiting shows(game_, kStartsWithinMs);
  while ((box = GamesMessageBox()) == 0 && !shows.Over()) SDL_Delay(100);
  ASSERT_NE(box, 0ul) << "no box showed at the end\n" << TakeErr();
  x_desktop::AskToClose(box);
  int signal = 0;
  EXPECT_EQ(EndedWith(20000, signal), 0)
      << (signal ? "died of signal " + std::to_string(signal) : std::string("did not end"));
  const std::string told = TakeErr();
  const size_t boxWords = told.find("The profile \"zed\" could not be read");
  const size_t after =
      told.find("Mirethorn ended once its message was closed, with every file on disk.");
  ASSERT_NE(boxWords, std::string::npos) << told;
  ASSERT_NE(after, std::string::npos) << told;
  EXPECT_LT(boxWords, after) << told;
  EXPECT_NE(told.find("options.tsc", after), std::string::npos) << told;
  // The box breaks the folder's long path into lines; its words on standard error keep it whole.
  EXPECT_NE(told.find(UserFolder() + "/profiles-levelpack\n", boxWords), std::string::npos)
      << told;
}

// Whether the process `pid` is gone, or as good as gone: dead, or with a kill on its way that
// nothing can stop.
bool ProcessGone(pid_t pid) {
  const std::string status = test_support::FileText("/proc/" + std::to_string(pid) + "/status");
  const size_t state = status.find("\nState:");
  if (state == std::string::npos) return true;
  const size_t letter = status.find_first_not_of(" \t", state + 7);
  if (letter == std::string::npos || status[letter] == 'Z' || status[letter] == 'X') return true;
  for (const char* pending : {"\nSigPnd:", "\nShdPnd:"}) {
    const size_t at = status.find(pending);
    if (at != std::string::npos &&
        ((std::strtoull(status.c_str() + at + 8, nullptr, 16) >> (SIGKILL - 1)) & 1) != 0)
      return true;
  }
  return false;
}

// The game killed (SIGKILL: the system out of memory, a session's last step, `kill -9`) while
// its box at the end shows: the box goes with it, and a next start gets the user folder's lock,
// which the box's process never held.
TEST_F(GameEndings, AGameKilledWhileItsBoxShowsTakesTheBoxAndLeavesTheFolderFree) {
  ASSERT_TRUE(ClosedWithTheDamagedProfilesNoticeWaiting());
  unsigned long box = 0;
  const Waiting shows(game_, kStartsWithinMs);
  while ((box = GamesMessageBox()) == 0 && !shows.Over()) SDL_Delay(100);
  ASSERT_NE(box, 0ul) << "no box showed at the end\n" << TakeErr();
  const std::vector<pid_t> boxProcesses = ChildrenOf(game_);
  ASSERT_FALSE(boxProcesses.empty());
  kill(game_, SIGKILL);
  waitpid(game_, nullptr, 0);
  game_ = -1;
  // The kernel sends the box its end as the game's exit, before the game can be waited for:
  // a few looks are to spare.
  for (pid_t p : boxProcesses) {
    bool gone = ProcessGone(p);
    for (int look = 0; look < 50 && !gone; ++look) {
      SDL_Delay(20);
      gone = ProcessGone(p);
    }
    EXPECT_TRUE(gone) << "the message box's process " << p << " outlives the game";
    if (!gone) kill(p, SIGKILL);
  }
  EXPECT_EQ(HoldFolderLock(UserFolder(), UserFolder() + "/" + kUserFolderLock), LOCK_HELD);
  file_locks::LetGoOfEveryLock();
}

// Where the window `id` stands in the window manager's stacking, from the bottom (-1: not
// there).
int StackedAt(unsigned long id) {
  const std::vector<unsigned long> stack = x_desktop::StackedWindows();
  const auto at = std::find(stack.begin(), stack.end(), id);
  return at == stack.end() ? -1 : static_cast<int>(at - stack.begin());
}

// A second copy started while the player clicks on in the first copy's window: its "already
// running" box came up, and the next click brought that window back over it, where the box
// waited unseen. The box stays above the window, and closing it (at its frame's close button)
// ends the copy as that start ends (status 255), leaving no box behind; the first copy plays on.
TEST_F(GameEndings, ASecondCopysBoxShowsAboveTheFirstCopysWindow) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  const pid_t second = StartGameWith({}, true, -1, false);
  // Clicks on a bare corner of the name entry, a few a second, until the box shows and for a
  // second after.
  const auto click = [this] {
    Xdotool("mousemove --window " + std::to_string(window_) + " 30 30 click 1");
    SDL_Delay(100);
  };
  unsigned long box = 0;
  const Waiting shows(second, kStartsWithinMs);
  do {
    click();
    box = GamesMessageBox();
  } while (box == 0 && !shows.Over());
  for (int n = 0; n < 10 && box != 0; ++n) click();
  const std::vector<pid_t> boxProcesses = ChildrenOf(second);
  if (box == 0) {
    kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
  }
  ASSERT_NE(box, 0ul) << "the second copy shows no message box\n" << TakeErr();
  // The window manager and the copy have a few of the copy's frames of time to put it there.
  const Waiting raised(second, 5000);
  while (!(StackedAt(box) > StackedAt(window_)) && !raised.Over()) SDL_Delay(50);
  EXPECT_GT(StackedAt(box), StackedAt(window_))
      << "the box " << box << " is stacked under the first copy's window " << window_;
  x_desktop::AskToClose(box);
  int64_t took = 0;
  EXPECT_EQ(SecondCopyEnded(second, boxProcesses, took), 255) << "once its box was closed";
  EXPECT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "the first copy does not play on";
}

// A user folder behind a link to a disk not mounted: the game refuses to start, in a box that
// names both paths. The box is as wide as its longest line; every line stays within the desktop,
// and the box is closed as any other. The game ends as a refused start does (status 255).
TEST_F(GameEndings, TheRefusalOfAUserFolderBehindALinkToNowhereFitsTheDesktop) {
  EmptyHome();
  fs::create_directories(home_ + "/Library");
  fs::create_directory_symlink(
      "/media/player/the-usb-stick-that-holds-the-saved-games-and-is-not-plugged-in/Preferences",
      home_ + "/Library/Preferences");
  const pid_t refused = StartGameWith({}, true, -1, false);
  unsigned long box = 0;
  const Waiting shows(refused, kStartsWithinMs);
  while ((box = GamesMessageBox()) == 0 && !shows.Over()) SDL_Delay(100);
  const std::vector<pid_t> boxProcesses = ChildrenOf(refused);
  int wide = 0, high = 0;
  const bool measured = box != 0 && x_desktop::WindowSize(box, wide, high);
  if (box != 0) x_desktop::AskToClose(box);
  int signal = 0;
  int64_t took = 0, queued = 0, gone = 0;
  const int status = ChildEndedWith(refused, 20000, signal, took, queued, gone);
  if (status == -1 && signal == 0) kill(refused, SIGKILL), waitpid(refused, nullptr, 0);
  for (pid_t p : boxProcesses)
    if (kill(p, 0) == 0) kill(p, SIGKILL);
  ASSERT_TRUE(measured) << "no refusal box showed\n" << TakeErr();
  std::printf("the refusal's box is %d x %d pixels\n", wide, high);
  EXPECT_LE(wide, 1024) << "the box is " << wide << " pixels wide on a desktop of 1024";
  EXPECT_EQ(status, 255);
  EXPECT_NE(TakeErr().find("which leads nowhere"), std::string::npos) << TakeErr();
}

// The loading screen, its caption shown and its last ball still dark: the game is loading.
const GameScreen kLoading{"the loading screen", {{330, 398, 0xE5B667u}, {300, 395, 0x614322u},
                                                 {490, 455, 0x524A76u}, {580, 455, 0x524A76u}}};

// SIGHUP while the game loads (a terminal closed right after the start) ends it as promptly as on
// any other screen, with the options saved. The game is held still once its loading screen
// shows, and seen still loading before the signal comes.
TEST_F(GameEndings, ASignalWhileTheGameLoadsEndsItPromptly) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  bool loading = false;
  const Waiting waiting(game_, kStartsWithinMs);
  do {
    if (ShowsNow(kLoading)) {
      kill(game_, SIGSTOP);
      // What the game drew before it was held reaches the screen meanwhile.
      SDL_Delay(200);
      loading = ShowsNow(kLoading);
      if (loading) break;
      kill(game_, SIGCONT);
    }
    SDL_Delay(10);
  } while (!waiting.Over());
  ASSERT_TRUE(loading) << "the loading screen did not show";
  // As the rusage of its end below: with the helpers it has started and waited for.
  const double loaded = CpuSeconds(game_, false, true);
  kill(game_, SIGHUP);
  kill(game_, SIGCONT);
  // Its exit, and the processor time it used in all.
  int signal = 0;
  int64_t took = 0, queued = 0, gone = 0;
  rusage used{};
  const int status = ChildEndedWith(game_, 20000, signal, took, queued, gone, &used);
  ASSERT_TRUE(status != -1 || signal != 0) << "the game did not end";
  game_ = -1;
  ASSERT_EQ(signal, 0) << "died of signal " << signal;
  EXPECT_EQ(status, 0);
  const int64_t tookMs = took - queued;
  const double total = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                       static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
  std::printf("called its exit %lld ms after the signal (%lld ms of it waiting for a processor, "
              "its threads gone %lld ms later), having worked %.2f s of processor time before it "
              "and %.2f s after\n",
              static_cast<long long>(took), static_cast<long long>(queued),
              static_cast<long long>(gone), loaded, total - loaded);
  // Promptly: the game does not load on (from here to the name entry it works over 5 s, its
  // ending a few hundredths), and within the time any ending by signal is given. Under the
  // sanitizers the ending works some ten times longer, its leak check included, and a busy
  // machine's page faults stretch that again; the load is slower still.
  EXPECT_LT(total - loaded, kEndsAfterLoadingSeconds);
  EXPECT_LE(tookMs, kEndsWithinMs);
  EXPECT_NE(Options().find("Settings{"), std::string::npos) << Options();
}

// The window closed while the start-up's loading screens play, the main thread then held in the
// display past the ending's bound (as on a machine too busy to finish loading in time): the
// bound ends the game, whose words tell the player's close as what it was, not as a failure.
TEST_F(GameEndings, ACloseWhileTheGameLoadsIsToldAsAClose) {
  EmptyHome();
  setenv("LD_PRELOAD", build_facts::kHeldMainThreadLibrary, 1);
  const bool started = StartGame();
  unsetenv("LD_PRELOAD");
  ASSERT_TRUE(started) << "the game's window did not show";
  const Waiting waiting(game_, kStartsWithinMs);
  while (!ShowsNow(kLoading) && !waiting.Over()) SDL_Delay(10);
  ASSERT_TRUE(ShowsNow(kLoading)) << "the loading screen did not show";
  ASSERT_TRUE(x_desktop::AskToClose(window_));
  // The close is taken in the loading screen's next frames; then the main thread is held.
  WorkedOn(300);
  kill(game_, SIGWINCH);
  int signal = 0;
  const int status = EndedWith(20000, signal);
  const std::string told = test_support::FileText(home_ + "-stderr");
  std::printf("ended %lld ms after the close, status %d\n%s", static_cast<long long>(tookMs_),
              status, told.c_str());
  EXPECT_EQ(signal, 0);
  EXPECT_EQ(status, 0) << told;
  EXPECT_NE(told.find("Mirethorn was closed while it loaded, and did not wait for the loading "
                      "to finish; it ended with the game as it last showed it."),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("busy when its time ran out"), std::string::npos) << told;
}

// A start beside a damaged profile, with standard output and error one pipe that nobody reads:
// the window opens all the same, and a window another program destroys ends the game within ten
// seconds, its files saved.
TEST_F(GameEndings, AStartWithAnUnreadStandardErrorOpensItsWindowAndEndsWhenItIsDestroyed) {
  EmptyHome();
  DamagedProfile();
  const test_support::FullPipe unread;
  ASSERT_TRUE(StartGame(unread.write, unread.write)) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  // XDestroyWindow, as some window managers and session tools close a window.
  ASSERT_TRUE(Xdotool("windowclose " + std::to_string(window_)));
  int signal = 0;
  const int status = EndedWith(40000, signal);
  std::printf("ended %lld ms after its window was destroyed\n", static_cast<long long>(tookMs_));
  EXPECT_EQ(signal, 0);
  EXPECT_EQ(status, 0);
  EXPECT_LE(tookMs_, kEndsWithinMs);
  EXPECT_NE(Options().find("Settings{"), std::string::npos) << Options();
}

}  // namespace
