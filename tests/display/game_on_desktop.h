// The built game in a window on a desktop with a window manager (an Xvfb of the test's own with
// openbox), started from its game folder with a fresh home folder, and played as a player plays
// it: the pointer, buttons and keys sent through X as a desktop sends them (xdotool). The
// screens on the road are told by the colours of a few pixels.
#pragma once
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/build_facts.h"
#include "support/colours.h"
#include "support/file_text.h"
#include "support/left_behind.h"
#include "support/process_time.h"
#include "support/processor_waits.h"
#include "support/test_cap.h"
#include "support/virtual_display.h"
#include "x_desktop.h"

namespace desktop_game {

namespace fs = std::filesystem;

using x_desktop::Installed;
using x_desktop::Xdotool;

// The game folder played: the built one, or MIRETHORN_CLICKS_GAME_DIR (another build's folder,
// to compare two builds of the game under the same road).
inline std::string GameDir() {
  const char* other = getenv("MIRETHORN_CLICKS_GAME_DIR");
  return other && *other ? other : build_facts::kWindowGameDir;
}

// A point of the window and the colour it shows on a screen (0xRRGGBB).
struct Spot {
  int x, y;
  unsigned long colour;
};

// A screen of the game, told by spots that together match no other screen on the road. They
// were read with the pointer out of the way, in the top right corner; the title's spots also
// stay clear of the pointer and of the glow of a menu row wherever the road's clicks leave it.
struct GameScreen {
  const char* name;
  std::vector<Spot> spots;
};

inline const GameScreen kNameEntry{"the name entry", {{420, 194, 0x39215Fu}, {400, 202, 0x432764u},
                                           {470, 522, 0x160C2Fu}, {400, 504, 0x140B2Bu}}};
// The title's picture, at a spot that its menu leaves bare.
inline constexpr Spot kTitlePicture{572, 338, 0x9A5B76u};
inline const GameScreen kTitle{"the title's main menu",
                    {{158, 540, 0x543D74u}, kTitlePicture, {130, 540, 0x543D74u}}};
inline const GameScreen kHowToPlay{"How to Play", {{402, 306, 0xCAA96Fu}, {438, 306, 0xAA7028u}}};
inline const GameScreen kFirstHint{"the first hint", {{402, 282, 0xD6BD8Bu}, {420, 300, 0xDCC392u}}};
inline const GameScreen kSecondHint{"the second hint", {{402, 294, 0xE1C894u}, {412, 310, 0xDCC391u}}};
inline const GameScreen kQuestLevel{"the quest level",
                         {{282, 300, 0xA5646Cu}, {282, 280, 0x90566Cu}, {400, 300, 0x55311Bu}}};
inline const GameScreen kPauseMenu{"the pause menu", {{450, 128, 0xEEC46Bu}, {492, 130, 0xEABA59u}}};
inline const GameScreen kGallery{"the gallery", {{400, 290, 0xA8666Au}, {394, 276, 0x94596Cu}}};
inline const GameScreen kProfileList{"the profile list", {{422, 518, 0x533C74u}, {324, 518, 0x533C74u}}};
inline const GameScreen kModes{"the game modes", {{380, 292, 0x3B2454u}, {418, 292, 0x38224Du},
                                       {450, 220, 0xEEC46Bu}, {394, 482, 0x170D31u}}};
inline const GameScreen kSelector{"the level selector", {{238, 294, 0x362155u}, {572, 300, 0x090616u}}};
inline const GameScreen kEndless{"the endless game", {{396, 440, 0x585B52u}, {244, 308, 0xB96E5Bu}}};
inline const GameScreen kOptions{"the options", {{418, 292, 0x38224Du}, {444, 292, 0x37224Fu},
                                      {390, 466, 0x1B0F36u}, {430, 466, 0x190F33u}}};
inline const GameScreen kContinueOrNew{"continue or new game",
                            {{394, 482, 0x170D31u}, {572, 338, 0x9A5B76u},
                             {422, 266, 0x402855u}, {400, 380, 0x26163Fu}}};
inline const GameScreen kGameOver{"the game-over popup", {{376, 210, 0xDF4949u}, {418, 200, 0xE97070u}}};

// Where the pointer waits while a screen is looked at (a spot of no screen's).
inline constexpr int kAsideX = 780, kAsideY = 20;
// How long a click may take to show its screen: a level or the whole game may load meanwhile,
// on a machine busy with other tests.
inline constexpr int kActsWithinMs = 20000;
inline constexpr int kStartsWithinMs = 60000;
// A machine so busy that the game gets little of a core stretches those waits: a wait ends
// unanswered only once the game has also worked this long since it began, or has had three times
// the wait of its own time (see OwnTime: a game that has stopped working), so that it judges what
// the game did, not only what the clock did.
inline constexpr double kWorkSeconds = 8.0;
// The processor time of a few of the game's frames at full rate (one costs it some 10 ms), in
// seconds: a click is taken once the game has drawn them.
inline constexpr double kClickWorkSeconds = 0.04;
// The processor time of some twenty frames: a screen seen is judged again once the game has
// drawn them, so that the last frames of a fade, whose colours already come close to the
// screen's, have passed before the screen counts as shown (on a busy machine those few frames
// take longer than the wait's wall time, and a click sent within them is not yet the screen's).
inline constexpr double kSettleWorkSeconds = 0.2;

// The title's menu brings on its credits once the pointer has stood still on it for 5.5 s by the
// clock, nothing chosen. That count begins when the menu's frames begin, after the title's
// picture has faded in, and before the menu itself has faded in over it; every move of the
// pointer begins it again, in the frame that sees the move, but only while the menu shows: one
// that the game takes on its credits begins nothing. A test whose machine is so busy that the
// game draws a few frames a second may see the menu settled only seconds after the count began,
// and a game kept waiting for a processor may take a move or a click seconds after it was sent.
// So a click on the menu is judged by the earliest moment the count may have begun by what the
// test saw and did (see idleFrom_): the later of the last look that found the window not yet
// showing the menu (another screen, or the title's picture still fading in) and the last move of
// the pointer that the game had taken before a count begun earlier could have run out (see
// TakeMoves). A look that finds the picture whole with its menu not yet drawn is no such look:
// the menu's first frame, drawn once the count has begun, shows it so too, and on a busy machine
// it may show for seconds before the second. A click that the game may have taken this long or
// longer after that moment may have met the credits instead, unless the menu was seen settled in
// its place once the game had taken it (see ClickLeadsTo): it came late, and is sent again once
// the menu is back (up to kMostLateClicks times); one taken sooner, or after which the menu
// stayed, that does not act was lost. When the game has taken a move or a click is told by its
// work: by the time it has drawn a few frames since (see WorkedOn), it has.
inline constexpr double kTitleStillnessSeconds = 5.5;
inline constexpr int kMostLateClicks = 3;
// The title's idle screens run by the clock: the credits' sixteen pages take 80 s and the
// hiscores' three tables some 19 s, each with a fade of 51 frames either way, and a click the
// game takes within a fade is read by no one. While a late click waited on its screen, the
// pointer still, the credits may have come on again: the menu comes back from them within this,
// their fades drawn a few frames a second (see Waiting: a busy machine stretches it further).
inline constexpr int kBackFromIdleWithinMs = 180000;

// The steady clock in seconds.
inline double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The processes whose parent is `pid` (a message box is one: SDL shows it from a child).
inline std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t child = static_cast<pid_t>(std::stol(name));
    ProcessStat stat;
    if (ReadProcessStat(child, &stat) && stat.parent == pid) children.push_back(child);
  }
  return children;
}

class GameOnADesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
      GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
    if (!fs::exists(fs::path(GameDir()) / "mirethorn"))
      GTEST_SKIP() << "the game is not built";
    int wide = 1024, high = 768;
    DesktopSize(wide, high);
    display_ = std::make_unique<test_support::VirtualDisplay>(wide, high);
    ASSERT_TRUE(display_->Running()) << display_->Error();
    server_ = display_->Pid();
    setenv("DISPLAY", display_->Name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");
    // The game draws through Mesa's OpenGL on the processor here, whose rasterizer starts a
    // thread for each processor of the machine: with several of these games side by side beside
    // other tests, that is many times more threads than processors, each game starved in turn.
    // Two each keep the drawing threaded, as a player's driver is, for a fifth less work.
    setenv("LP_NUM_THREADS", "2", 1);
    wm_ = std::make_unique<x_desktop::WindowManager>(display_->Name());
    ASSERT_TRUE(wm_->Running()) << "openbox did not take the display";
    ASSERT_TRUE(x_desktop::Open(display_->Name()));
    ASSERT_EQ(chdir(GameDir().c_str()), 0);
    char home[] = "/tmp/mirethorn-clicks-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    home_ = home;
    // The game's report of its screens and its standard error (StartGame).
    BesideHome("-screens");
    BesideHome("-stderr");
    setenv("HOME", home, 1);
    // How busy the machine kept the game, its X server and the test, told once the game has
    // stopped.
    waits_ = std::make_unique<test_support::ProcessorWaitReport>();
  }
  void TearDown() override {
    StopGame();
    if (waits_) waits_->End();
    x_desktop::Close();
    wm_.reset();
    if (!home_.empty()) {
      if (HasFailure()) {
        std::error_code error;
        if (fs::file_size(home_ + "-stderr", error) > 0 && !error) {
          std::cout << "the game's standard error:\n"
                    << test_support::FileText(home_ + "-stderr") << std::flush;
        }
      }
      fs::remove_all(home_);
      std::error_code error;
      for (const std::string& file : besideHome_) fs::remove(file, error);
    }
  }

  // A file beside the home (the game's reports, what sets off a stall, a mark the game leaves),
  // removed with the home when the test ends.
  std::string BesideHome(const std::string& suffix) {
    besideHome_.push_back(home_ + suffix);
    return besideHome_.back();
  }

  // The size of the test's desktop.
  virtual void DesktopSize(int& /*wide*/, int& /*high*/) {}

  // Starts the game over the home folder as it is, its standard output into `stdoutTo` and its
  // standard error into `stderrTo` when they are given; false when its window does not show. The window is looked for once the game
  // has reported its screen made: the first window it opens is replaced by one made for its
  // renderer (SDL makes a new one for OpenGL), and a test that took the first would point, look
  // and click at a window that is gone.
  bool StartGame(int stdoutTo = -1, int stderrTo = -1) {
    const std::string report = home_ + "-screens";
    fs::remove(report);
    // A game not yet started shows no menu, and its window is new to the pointer.
    notMenuSeenAt_ = NowSeconds();
    moveSentAt_ = 0;
    pointedX_ = pointedY_ = -1;
    setenv("MIRETHORN_SCREEN_FILE", report.c_str(), 1);
    // The game's standard error, shown when the test fails: what the game said of its ending.
    const int errors = stderrTo >= 0 ? stderrTo
                                      : open((home_ + "-stderr").c_str(),
                                             O_WRONLY | O_CREAT | O_APPEND, 0644);
    game_ = test_support::StartTiedChild({GameDir() + "/mirethorn"}, -1, stdoutTo, errors);
    if (errors >= 0 && errors != stderrTo) close(errors);
    const Waiting waiting(game_, kStartsWithinMs, "the game's window");
    do {
      std::error_code error;
      if (fs::file_size(report, error) > 0 && !error) {
        window_ = FindWindow();
        if (window_ != 0 && x_desktop::WindowOrigin(window_, left_, top_)) return true;
      }
      SDL_Delay(100);
    } while (!waiting.Over());
    window_ = 0;
    return false;
  }
  static unsigned long FindWindow() {
    std::string found;
    x_desktop::XdotoolOutput("search --onlyvisible --name ^Mirethorn$", found);
    return std::strtoul(found.c_str(), nullptr, 10);
  }
  // Asks the game to end, then ends it: a game stuck before its first frame does not hold the
  // test.
  void StopGame() {
    if (game_ > 0) kill(game_, SIGCONT);  // held still within a long frame
    test_support::StopChild(game_);
    game_ = -1;
    window_ = 0;
  }
  // A new home folder, for a first start.
  void EmptyHome() {
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  std::string ProfilePath(const std::string& name) const {
    return home_ + "/Library/Preferences/.Glyphor/profiles-levelpack/" + name + ".dat";
  }

  // How far the window's colour at the spot is from the spot's, in the channel farthest from it;
  // -1 when the pixel cannot be read.
  int Difference(const Spot& s) const {
    const unsigned long got = x_desktop::Pixel(left_ + s.x, top_ + s.y);
    if (got == 0xFFFFFFFFul) return -1;
    return test_support::ChannelDifference(static_cast<uint32_t>(got),
                                           static_cast<uint32_t>(s.colour));
  }
  static constexpr int kChannelTolerance = 24;
  bool Matches(const Spot& s) const {
    const int difference = Difference(s);
    return difference >= 0 && difference <= kChannelTolerance;
  }
  // Whether the window shows `screen`. Each look that finds the window not yet showing the
  // title's menu (see kTitleStillnessSeconds) is noted (notMenuSeenAt_), at the moment the look
  // began: the window showed it then or later.
  bool ShowsNow(const GameScreen& screen) const {
    const double lookedAt = NowSeconds();
    bool shows = true;
    for (const Spot& s : screen.spots)
      if (!Matches(s)) {
        shows = false;
        break;
      }
    if (&screen == &kTitle ? !shows && MenuNotYetDrawn() : shows) notMenuSeenAt_ = lookedAt;
    return shows;
  }
  // The window shows no title: its picture is missing or still fading in, so that the menu's
  // frames, and its count of stillness, have not begun. The picture's spot is then darker in some
  // channel than the picture (the screens before it are); the title's sparks, which drift over
  // it while the menu shows, only brighten it, and such a look tells nothing. Nor does a pixel
  // that cannot be read.
  bool MenuNotYetDrawn() const {
    const unsigned long got = x_desktop::Pixel(left_ + kTitlePicture.x, top_ + kTitlePicture.y);
    if (got == 0xFFFFFFFFul) return false;
    for (int shift : {0, 8, 16}) {
      const int shown = static_cast<int>((got >> shift) & 0xFF);
      const int picture = static_cast<int>((kTitlePicture.colour >> shift) & 0xFF);
      if (picture - shown > kChannelTolerance) return true;
    }
    return false;
  }
  // The title's menu in its place: its spots but the picture's, and no screen over the picture
  // (see MenuNotYetDrawn: the sparks that may cover the picture's spot do not count).
  bool MenuInPlace() const {
    for (const Spot& s : kTitle.spots)
      if ((s.x != kTitlePicture.x || s.y != kTitlePicture.y) && !Matches(s)) return false;
    return !MenuNotYetDrawn();
  }
  // The screens of the road that the window shows now, for a failure's message.
  std::string ScreensNow() const {
    std::string names;
    for (const GameScreen* screen : {&kNameEntry, &kTitle, &kHowToPlay, &kFirstHint, &kSecondHint,
                                     &kQuestLevel, &kPauseMenu, &kGallery, &kProfileList, &kModes,
                                     &kSelector, &kEndless, &kOptions, &kContinueOrNew, &kGameOver})
      if (ShowsNow(*screen)) names += std::string(names.empty() ? "" : ", ") + screen->name;
    return names.empty() ? "none of the road's screens" : names;
  }
  // A wait on the game of at least `ms`: over once that has passed and the game has worked
  // kWorkSeconds since, or has had three times `ms` of its own time beside the test's X server
  // (a game that has stopped working; a machine that keeps it waiting its turn does not count);
  // and in any case once the test's own bound by the clock is reached (test_support::
  // TestWaitsEndAt: its cap, below CTest's timeout, less the room its end needs), which it then
  // says, naming what it waited for (`what`: the test's words after it name it too).
  class Waiting {
   public:
    Waiting(pid_t game, int ms, const std::string& what = "the game")
        : pid_(game), start_(NowSeconds()), cpu_(CpuSeconds(game)), seconds_(ms / 1000.0),
          own_({game, server_}), what_(what),
          note_(what + " (a wait of " + std::to_string(ms / 1000) + " s on the game)") {}
    bool Over() const {
      if (test_support::TestWaitsOver()) {
        if (!told_) {
          std::printf("the wait for %s ended at the test's own bound by the clock, after %.1f s "
                      "of it (%.1f s of the game's own time): the test's cap is %d s\n",
                      what_.c_str(), NowSeconds() - start_, own_.Seconds(),
                      test_support::TestCapSeconds());
          std::fflush(stdout);
          told_ = true;
        }
        return true;
      }
      const double waited = NowSeconds() - start_;
      const double own = own_.Seconds();
      if (waited < seconds_) return false;
      const double cpu = CpuSeconds(pid_);
      return own >= 3 * seconds_ || cpu < 0 || cpu_ < 0 || cpu - cpu_ >= kWorkSeconds;
    }

   private:
    pid_t pid_;
    double start_, cpu_, seconds_;
    mutable OwnTime own_;
    std::string what_;
    test_support::WaitingFor note_;
    mutable bool told_ = false;
  };
  // The X server of the test that runs (one at a time).
  inline static pid_t server_ = -1;

  // Waits for `screen` (see Waiting), seen twice at least 100 ms and some twenty of the game's
  // frames apart (WorkedOn): a fade passing through its colours does not count.
  // The screen shown is noted, and when it was first seen (at a glimpse that held), and when it
  // was first glimpsed at all (and the last look before that glimpse that found the title's menu
  // not yet shown, see notMenuSeenAt_). With `stir`, the pointer moves between two spots aside
  // while it waits: the title's stillness then never brings on its credits, for a test that comes
  // to the menu only to go on (its resting pointer is the clicks' test's). With `keepStirring`
  // too, it moves on while the screen settles: on a machine so busy that the game draws a frame
  // or two a second, the settling alone outlasts the title's stillness, and a click sent once
  // the menu is seen settled would meet its credits.
  bool Shows(const GameScreen& screen, int ms, bool stir = false, bool keepStirring = false) {
    const Waiting waiting(game_, ms, std::string("the game to show ") + screen.name);
    glimpsedAt_ = 0;
    bool aside = false;
    const auto stirOnce = [&] {
      PointAt(kAsideX - (aside ? 4 : 0), kAsideY);
      aside = !aside;
    };
    do {
      if (stir) stirOnce();
      if (ShowsNow(screen)) {
        const double seen = NowSeconds();
        if (glimpsedAt_ == 0) {
          glimpsedAt_ = seen;
          notMenuBeforeGlimpse_ = notMenuSeenAt_;
        }
        if (stir && keepStirring) {
          WorkedOn(100, kSettleWorkSeconds, false, stirOnce);
        } else {
          WorkedOn(100, kSettleWorkSeconds);
        }
        if (ShowsNow(screen)) {
          shownAt_ = NowSeconds();
          screen_ = &screen;
          seenAt_ = seen;
          return true;
        }
      }
      SDL_Delay(50);
    } while (!waiting.Over());
    return false;
  }
  // Waits `ms`, then on until the game has worked `work` seconds since the call (a few frames at
  // full rate by default; at most 5 s more of its own time, see OwnTime): a game slowed by a
  // busy machine has drawn its frames by then. With `polled`, also until its main thread, which
  // polls the events and draws, has worked kClickWorkSeconds: a game held still meanwhile has
  // its sound's threads catch up first, and their work is no frame. Once the main thread has
  // worked so, the game has taken the moves of the pointer sent before the call. `meanwhile`, when
  // given, is done at each look while it waits.
  void WorkedOn(int ms, double work = kClickWorkSeconds, bool polled = false,
                const std::function<void()>& meanwhile = {}) const {
    const double cpu = CpuSeconds(game_), main = CpuSeconds(game_, true);
    OwnTime own({game_, server_});
    SDL_Delay(static_cast<Uint32>(ms));
    const double limit = own.Seconds() + 5.0;
    const auto mainWorked = [&] {
      return main >= 0 && CpuSeconds(game_, true) - main >= kClickWorkSeconds;
    };
    const auto worked = [&] {
      return CpuSeconds(game_) - cpu >= work && (!polled || main < 0 || mainWorked());
    };
    while (cpu >= 0 && !worked() && own.Seconds() < limit && !test_support::TestWaitsOver()) {
      if (meanwhile) meanwhile();
      SDL_Delay(20);
    }
    if (mainWorked()) TakeMoves();
  }
  // The game has taken the moves of the pointer sent so far. The last begins the title's count
  // of stillness anew (see kTitleStillnessSeconds) when the game took it before a count begun
  // at the earliest moment known so far could have run out: it then took the move on the menu,
  // or on another screen, before the menu's frames began.
  void TakeMoves() const {
    if (moveSentAt_ == 0) return;
    if (NowSeconds() - std::max(notMenuSeenAt_, pointerMovedAt_) < kTitleStillnessSeconds)
      pointerMovedAt_ = moveSentAt_;
    moveSentAt_ = 0;
  }

  // Moves the pointer; a move to another spot is noted (moveSentAt_), at the moment before it
  // was sent, until the game has taken it.
  void PointAt(int x, int y) {
    if (x != pointedX_ || y != pointedY_) moveSentAt_ = NowSeconds();
    pointedX_ = x;
    pointedY_ = y;
    Xdotool("mousemove --window " + std::to_string(window_) + " " + std::to_string(x) + " " +
            std::to_string(y));
  }
  void Key(const char* name) { Xdotool(std::string("key ") + name); }
  // Types `name` into the name entry a letter at a time, each taken before the next comes: the
  // entry takes one typed letter a frame, and an Enter that came in the same slow frame as the
  // letters would make the profile of the first of them alone.
  void TypeName(const std::string& name) {
    for (char letter : name) {
      Xdotool(std::string("type ") + letter);
      WorkedOn(60);
    }
  }

  // Sends one click and waits for the screen it leads to; the pointer steps aside afterwards
  // unless `rest`.
  bool ClickLeadsTo(int x, int y, int hold, bool longFrame, bool rest, const GameScreen& leadsTo) {
    SendClick(x, y, hold, longFrame);
    // The game takes the click, pointer and all, in the frames after it: only then does the
    // pointer move on (a game slowed by a busy machine would otherwise meet the click with
    // the pointer already aside).
    WorkedOn(250, kClickWorkSeconds, true);
    takenBy_ = NowSeconds();
    // A click on the title's menu: the menu still in place once the game has taken it, seen
    // again some twenty frames on, tells that no credits came before the click (their fade
    // from the title takes 51 frames, and begins within two frames of the poll that took it).
    menuStayed_ = false;
    if (screen_ == &kTitle && MenuInPlace()) {
      WorkedOn(100, kSettleWorkSeconds);
      menuStayed_ = MenuInPlace();
    }
    if (!rest) PointAt(kAsideX, kAsideY);
    return Shows(leadsTo, kActsWithinMs);
  }

  // Sends one click: held `hold` ms, over frames or within one long frame. The game takes a
  // move of the pointer before the click.
  void SendClick(int x, int y, int hold, bool longFrame) {
    if (x >= 0) {
      PointAt(x, y);
      WorkedOn(80, kClickWorkSeconds, true);
    }
    idleFrom_ = std::max(notMenuSeenAt_, pointerMovedAt_);
    if (longFrame) kill(game_, SIGSTOP);
    Xdotool("mousedown 1");
    SDL_Delay(static_cast<Uint32>(hold));
    Xdotool("mouseup 1");
    if (longFrame) {
      SDL_Delay(50);
      kill(game_, SIGCONT);
    }
  }

  // One click that must act. With `x` below 0 the pointer stays where it rests. The pointer
  // steps aside afterwards unless `rest`, so that it hides no spot; the title's spots are clear
  // of where it rests. In every other round the clicks come while the game is busy with one
  // long frame (a load, a save, a machine slower than the click): held still meanwhile, the
  // game meets the press and the release in one poll, as such a frame does. A click that did
  // not act is sent once more; should that fail too, one click over frames, not counted, takes
  // the road on to the next screen, so that one loss does not hide the others. A click on the
  // title's menu that came late (see kTitleStillnessSeconds) is not counted either way. Every
  // click after the first goes to where the first went: one that the pointer rested for finds
  // the pointer aside since, and is sent with the pointer moved back to that spot.
  bool Click(const char* what, int x, int y, const GameScreen& leadsTo, bool rest = false) {
    static const int kHolds[] = {20, 80, 150, 300};
    const bool longFrame = round_ % 2 == 1;
    clickedAt_ = NowSeconds();
    int late = 0;
    const int atX = x >= 0 ? x : pointedX_, atY = x >= 0 ? y : pointedY_;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const GameScreen* from = screen_;
      const double sentAt = NowSeconds();
      const int hold = kHolds[sent_ % 4];
      const bool first = attempt == 0 && late == 0;
      ++sent_;
      if (ClickLeadsTo(first ? x : atX, first ? y : atY, hold, longFrame, rest, leadsTo)) {
        ++acted_;
        return true;
      }
      if (from == &kTitle && !menuStayed_ && takenBy_ - idleFrom_ >= kTitleStillnessSeconds &&
          late < kMostLateClicks) {
        std::printf("a click on %s, sent %.1f s after the title's menu was seen settled, was "
                    "taken by the game up to %.1f s after the menu's stillness may have begun, "
                    "late for it (the window shows %s): sent again once the menu is back\n",
                    what, sentAt - seenAt_, takenBy_ - idleFrom_, ScreensNow().c_str());
        ++late;
        --sent_;
        --attempt;
        if (Shows(kTitle, kBackFromIdleWithinMs, true, true)) continue;
      }
      // The title came, glimpsed, but its stillness brought on the credits before it was seen
      // settled: the click acted.
      if (&leadsTo == &kTitle && TitleGlimpsed(("a click on " + std::string(what)).c_str())) {
        ++acted_;
        return true;
      }
      ADD_FAILURE() << "a click on " << what << " held " << hold << " ms"
                    << (longFrame ? " within one long frame" : "") << " did not lead to "
                    << leadsTo.name << "; the window shows " << ScreensNow() << " (sent "
                    << sentAt - shownAt_ << " s after the screen before was seen settled, "
                    << NowSeconds() - sentAt << " s ago)";
    }
    return ClickLeadsTo(atX, atY, kHolds[2], false, rest, leadsTo);
  }

  // After a wait for the title's menu that did not see it settled (Shows): whether the menu came,
  // glimpsed, before its stillness brought on the credits. It is then taken as the screen shown,
  // seen at the glimpse; what the window showed since, its idle screens, came after the menu's
  // stillness had begun: the looks before the glimpse tell when it may have.
  bool TitleGlimpsed(const char* ledBy) {
    if (glimpsedAt_ == 0) return false;
    std::printf("the title's menu, led to by %s, was glimpsed but not seen settled (the window "
                "shows %s)\n",
                ledBy, ScreensNow().c_str());
    screen_ = &kTitle;
    seenAt_ = shownAt_ = glimpsedAt_;
    notMenuSeenAt_ = notMenuBeforeGlimpse_;
    return true;
  }

  // A first start: the profile "ann" made, then the first quest level through How to Play and
  // its two hints, played a while.
  void PlayIntoTheFirstLevel() {
    ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
    TypeName("ann");
    Key("Return");
    ASSERT_TRUE(Shows(kTitle, kActsWithinMs, true))
        << "the title's menu did not show; the window shows " << ScreensNow();
    ASSERT_TRUE(Click("Play Quest", 400, 288, kHowToPlay));
    ASSERT_TRUE(Click("Play on How to Play", 400, 580, kFirstHint));
    WorkedOn(300, kSettleWorkSeconds);  // the popup's fade-in
    ASSERT_TRUE(Click("OK of the first level's hint", 400, 380, kSecondHint));
    WorkedOn(300, kSettleWorkSeconds);
    ASSERT_TRUE(Click("OK of the second hint", 400, 357, kQuestLevel));
    // The level's clock runs by the clock: 2.5 s of it, then frames drawn since, which count it.
    SDL_Delay(2500);
    WorkedOn(0);
  }

  // The close a desktop sends when its window's close button or Alt+F4 is used.
  void CloseWindow() { Xdotool("key --clearmodifiers alt+F4"); }

  // The game's exit status once it has ended within `ms` (see Waiting); -1 when it did not, or
  // died of a signal (its number in `signal`).
  int EndedWith(int ms, int& signal) {
    signal = 0;
    const Waiting waiting(game_, ms, "the game to end");
    do {
      int raw = 0;
      if (waitpid(game_, &raw, WNOHANG) == game_) {
        game_ = -1;
        if (WIFSIGNALED(raw)) signal = WTERMSIG(raw);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      }
      SDL_Delay(50);
    } while (!waiting.Over());
    return -1;
  }

  // Made first and checked last, once the game, the window manager and the X server are gone:
  // whatever else is left under the test's process was left by a game (see LeftBehind).
  test_support::LeftBehind leftBehind_;
  std::unique_ptr<test_support::ProcessorWaitReport> waits_;
  std::unique_ptr<test_support::VirtualDisplay> display_;
  std::unique_ptr<x_desktop::WindowManager> wm_;
  pid_t game_ = -1;
  std::string home_;
  std::vector<std::string> besideHome_;
  unsigned long window_ = 0;
  int left_ = 0, top_ = 0;
  int sent_ = 0, acted_ = 0;
  // The last screen Shows saw: which, when it was seen settled, when first seen at a glimpse
  // that held, and when the last call first glimpsed its screen (0: not at all); and when the
  // last Click began (NowSeconds).
  const GameScreen* screen_ = nullptr;
  double shownAt_ = 0, seenAt_ = 0, glimpsedAt_ = 0, clickedAt_ = 0;
  // When the game had taken the last click sent (NowSeconds; see ClickLeadsTo), and whether the
  // title's menu it was sent to was still in place after it, settled.
  double takenBy_ = 0;
  bool menuStayed_ = false;
  // What tells when the title's stillness may have begun (see kTitleStillnessSeconds): the last
  // look that found the window not yet showing the title's menu (and the last before the menu
  // was first glimpsed by the last Shows), the last move of the pointer that began it anew (see
  // TakeMoves), the last move sent that the game is not yet known to have taken (0: none), the
  // spot the pointer went to (none yet for a game started), and the latest of those moments as
  // the last click was sent.
  mutable double notMenuSeenAt_ = 0;
  double notMenuBeforeGlimpse_ = 0;
  mutable double pointerMovedAt_ = 0, moveSentAt_ = 0;
  double idleFrom_ = 0;
  int pointedX_ = -1, pointedY_ = -1;
  int round_ = 0;
};

}  // namespace desktop_game
