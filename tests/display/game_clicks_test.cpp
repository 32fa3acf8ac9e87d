// The built game in a window on a desktop with a window manager (an Xvfb of the test's own with
// openbox), started from its game folder with a fresh home folder, and played as a player plays
// it: the pointer and buttons sent through X as a desktop sends them (xdotool), each click held
// 20 to 300 ms. The road goes through every screen change after which players lost clicks: the
// first profile made, the first level's hint, a quest level left through its menu, the profile
// list, an endless game left, a fresh start with a profile, and a game over left for the menu.
// Every click must act: the screen it leads to shows, told by the colours of a few pixels.
//
// What the game itself ignores is waited out, not clicked into: a screen is clicked only once it
// shows whole (the title's fade-in reads no input), and the title is clicked well before its
// 5.5 s of stillness bring on the credits. Rounds: MIRETHORN_CLICK_ROUNDS (2 when unset); the
// second of each pair sends its clicks within long frames.
#include <gtest/gtest.h>
#include <stdio.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "profiles/profile_manager.h"
#include "support/colours.h"
#include "support/virtual_display.h"
#include "x_desktop.h"

namespace {

namespace fs = std::filesystem;

using x_desktop::Installed;
using x_desktop::Xdotool;

// The game folder played: the built one, or MIRETHORN_CLICKS_GAME_DIR (another build's folder,
// to compare two builds of the game under the same road).
std::string GameDir() {
  const char* other = getenv("MIRETHORN_CLICKS_GAME_DIR");
  return other && *other ? other : MIRETHORN_GAME_DIR;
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

const GameScreen kNameEntry{"the name entry", {{420, 194, 0x39215Fu}, {400, 202, 0x432764u},
                                           {470, 522, 0x160C2Fu}, {400, 504, 0x140B2Bu}}};
const GameScreen kTitle{"the title's main menu",
                    {{158, 540, 0x543D74u}, {572, 338, 0x9A5B76u}, {130, 540, 0x543D74u}}};
const GameScreen kHowToPlay{"How to Play", {{402, 306, 0xCAA96Fu}, {438, 306, 0xAA7028u}}};
const GameScreen kFirstHint{"the first hint", {{402, 282, 0xD6BD8Bu}, {420, 300, 0xDCC392u}}};
const GameScreen kSecondHint{"the second hint", {{402, 294, 0xE1C894u}, {412, 310, 0xDCC391u}}};
const GameScreen kQuestLevel{"the quest level",
                         {{282, 300, 0xA5646Cu}, {282, 280, 0x90566Cu}, {400, 300, 0x55311Bu}}};
const GameScreen kPauseMenu{"the pause menu", {{450, 128, 0xEEC46Bu}, {492, 130, 0xEABA59u}}};
const GameScreen kGallery{"the gallery", {{400, 290, 0xA8666Au}, {394, 276, 0x94596Cu}}};
const GameScreen kProfileList{"the profile list", {{422, 518, 0x533C74u}, {324, 518, 0x533C74u}}};
const GameScreen kModes{"the game modes", {{380, 292, 0x3B2454u}, {418, 292, 0x38224Du},
                                       {450, 220, 0xEEC46Bu}, {394, 482, 0x170D31u}}};
const GameScreen kSelector{"the level selector", {{238, 294, 0x362155u}, {572, 300, 0x090616u}}};
const GameScreen kEndless{"the endless game", {{396, 440, 0x585B52u}, {244, 308, 0xB96E5Bu}}};
const GameScreen kOptions{"the options", {{418, 292, 0x38224Du}, {444, 292, 0x37224Fu},
                                      {390, 466, 0x1B0F36u}, {430, 466, 0x190F33u}}};
const GameScreen kContinueOrNew{"continue or new game",
                            {{394, 482, 0x170D31u}, {572, 338, 0x9A5B76u},
                             {422, 266, 0x402855u}, {400, 380, 0x26163Fu}}};
const GameScreen kGameOver{"the game-over popup", {{376, 210, 0xDF4949u}, {418, 200, 0xE97070u}}};

// Where the pointer waits while a screen is looked at (a spot of no screen's).
constexpr int kAsideX = 780, kAsideY = 20;
// How long a click may take to show its screen: a level or the whole game may load meanwhile,
// on a machine busy with other tests.
constexpr int kActsWithinMs = 20000;
constexpr int kStartsWithinMs = 60000;

class GameOnADesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
      GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
    if (!fs::exists(fs::path(GameDir()) / "mirethorn"))
      GTEST_SKIP() << "the game is not built";
    display_ = std::make_unique<test_support::VirtualDisplay>(1024, 768);
    ASSERT_TRUE(display_->Running()) << display_->Error();
    setenv("DISPLAY", display_->Name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");
    wm_ = std::make_unique<x_desktop::WindowManager>(display_->Name());
    ASSERT_TRUE(wm_->Running()) << "openbox did not take the display";
    ASSERT_TRUE(x_desktop::Open(display_->Name()));
    ASSERT_EQ(chdir(GameDir().c_str()), 0);
    char home[] = "/tmp/mirethorn-clicks-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    home_ = home;
    setenv("HOME", home, 1);
  }
  void TearDown() override {
    StopGame();
    x_desktop::Close();
    wm_.reset();
    if (!home_.empty()) fs::remove_all(home_);
  }

  // Starts the game over the home folder as it is; false when its window does not show.
  bool StartGame() {
    game_ = test_support::StartTiedChild({GameDir() + "/mirethorn"});
    for (int t = 0; t < kStartsWithinMs; t += 100) {
      window_ = FindWindow();
      if (window_ != 0 && x_desktop::WindowOrigin(window_, left_, top_)) return true;
      SDL_Delay(100);
    }
    return false;
  }
  static unsigned long FindWindow() {
    FILE* search = popen("xdotool search --onlyvisible --name '^Mirethorn$' 2>/dev/null", "r");
    if (!search) return 0;
    unsigned long id = 0;
    if (fscanf(search, "%lu", &id) != 1) id = 0;
    pclose(search);
    return id;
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

  bool Matches(const Spot& s) const {
    const unsigned long got = x_desktop::Pixel(left_ + s.x, top_ + s.y);
    if (got == 0xFFFFFFFFul) return false;
    constexpr int kTolerance = 24;
    return test_support::ChannelDifference(static_cast<uint32_t>(got),
                                           static_cast<uint32_t>(s.colour)) <= kTolerance;
  }
  bool ShowsNow(const GameScreen& screen) const {
    for (const Spot& s : screen.spots)
      if (!Matches(s)) return false;
    return true;
  }
  // Waits up to `ms` for `screen`, seen twice 100 ms apart: a fade passing through its colours
  // does not count.
  bool Shows(const GameScreen& screen, int ms) const {
    for (int t = 0; t < ms; t += 50) {
      if (ShowsNow(screen)) {
        SDL_Delay(100);
        if (ShowsNow(screen)) return true;
      }
      SDL_Delay(50);
    }
    return false;
  }

  void PointAt(int x, int y) {
    Xdotool("mousemove --window " + std::to_string(window_) + " " + std::to_string(x) + " " +
            std::to_string(y));
  }
  void Key(const char* name) { Xdotool(std::string("key ") + name); }

  // Sends one click and waits for the screen it leads to; the pointer steps aside afterwards
  // unless `rest`.
  bool ClickLeadsTo(int x, int y, int hold, bool longFrame, bool rest, const GameScreen& leadsTo) {
    SendClick(x, y, hold, longFrame);
    SDL_Delay(250);
    if (!rest) PointAt(kAsideX, kAsideY);
    return Shows(leadsTo, kActsWithinMs);
  }

  // Sends one click: held `hold` ms, over frames or within one long frame.
  void SendClick(int x, int y, int hold, bool longFrame) {
    if (x >= 0) {
      PointAt(x, y);
      SDL_Delay(80);
    }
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
  // the road on to the next screen, so that one loss does not hide the others.
  bool Click(const char* what, int x, int y, const GameScreen& leadsTo, bool rest = false) {
    static const int kHolds[] = {20, 80, 150, 300};
    const bool longFrame = round_ % 2 == 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int hold = kHolds[sent_ % 4];
      ++sent_;
      if (ClickLeadsTo(x, y, hold, longFrame, rest, leadsTo)) {
        ++acted_;
        return true;
      }
      ADD_FAILURE() << "a click on " << what << " held " << hold << " ms"
                    << (longFrame ? " within one long frame" : "") << " did not lead to "
                    << leadsTo.name;
    }
    return ClickLeadsTo(x, y, kHolds[2], false, rest, leadsTo);
  }

  std::unique_ptr<test_support::VirtualDisplay> display_;
  std::unique_ptr<x_desktop::WindowManager> wm_;
  pid_t game_ = -1;
  std::string home_;
  unsigned long window_ = 0;
  int left_ = 0, top_ = 0;
  int sent_ = 0, acted_ = 0;
  int round_ = 0;
};

int Rounds() {
  const char* text = getenv("MIRETHORN_CLICK_ROUNDS");
  const int rounds = text ? atoi(text) : 2;
  return rounds > 0 ? rounds : 2;
}

TEST_F(GameOnADesktop, EveryClickAfterTheScreenChangesWherePlayersLostClicksActs) {
  for (round_ = 0; round_ < Rounds(); ++round_) {
    SCOPED_TRACE("round " + std::to_string(round_ + 1));
    // A first start: the name typed, Enter with the pointer resting on Play Quest.
    EmptyHome();
    ASSERT_TRUE(StartGame()) << "the game's window did not show";
    ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
    Xdotool("type --delay 60 ann");
    PointAt(400, 288);
    Key("Return");
    ASSERT_TRUE(Shows(kTitle, kActsWithinMs)) << "the title's menu did not show";
    ASSERT_TRUE(Click("Play Quest after the first profile", -1, -1, kHowToPlay));
    ASSERT_TRUE(Click("Play on How to Play", 400, 580, kFirstHint));
    SDL_Delay(300);  // the popup's fade-in
    ASSERT_TRUE(Click("OK of the first level's hint", 400, 380, kSecondHint));
    SDL_Delay(300);
    ASSERT_TRUE(Click("OK of the second hint", 400, 357, kQuestLevel));
    ASSERT_TRUE(Click("the level's Menu", 102, 555, kPauseMenu));
    // Main Menu leaves the pointer resting on the title's Gallery.
    ASSERT_TRUE(Click("Main Menu of the pause menu", 400, 358, kTitle, true));
    ASSERT_TRUE(Click("Gallery after leaving a quest level", -1, -1, kGallery));
    ASSERT_TRUE(Click("Back of the gallery", 400, 584, kTitle));
    ASSERT_TRUE(Click("Change profile", 95, 548, kProfileList));
    ASSERT_TRUE(Click("New on the profile list", 319, 523, kNameEntry));
    Key("Escape");
    ASSERT_TRUE(Shows(kProfileList, kActsWithinMs)) << "Escape did not close the name entry";
    ASSERT_TRUE(Click("Cancel of the profile list", 420, 495, kTitle));
    ASSERT_TRUE(Click("Game Modes", 400, 332, kModes));
    ASSERT_TRUE(Click("Endless", 400, 376, kSelector));
    ASSERT_TRUE(Click("Play on the level selector", 280, 308, kEndless));
    Key("Escape");
    ASSERT_TRUE(Shows(kPauseMenu, kActsWithinMs)) << "Escape did not pause the endless game";
    ASSERT_TRUE(Click("Main Menu of the endless game's pause menu", 400, 358, kTitle, true));
    ASSERT_TRUE(Click("Options after leaving an endless game", 400, 412, kOptions));
    StopGame();

    // The quest level left above is resumed with its time used up: it ends in a game over.
    std::string why;
    ProfilePtr saved = TProfile::Read(ProfilePath("ann"), why);
    ASSERT_TRUE(saved) << why;
    saved->SetNumber(u"levelTime", 3600000);
    ASSERT_TRUE(saved->Save());

    // A start with a profile: the first click once the menu shows.
    ASSERT_TRUE(StartGame()) << "the game's window did not show again";
    ASSERT_TRUE(Shows(kTitle, kStartsWithinMs)) << "the title's menu did not show";
    ASSERT_TRUE(Click("Game Modes, the first click after a start", 400, 332, kModes));
    ASSERT_TRUE(Click("Main Menu of the game modes", 400, 468, kTitle));
    ASSERT_TRUE(Click("Play Quest with a quest saved", 400, 288, kContinueOrNew));
    ASSERT_TRUE(Click("Continue", 400, 288, kGameOver));
    SDL_Delay(300);  // the popup's zoom
    ASSERT_TRUE(Click("Back to menu of the game over", 400, 366, kTitle));
    ASSERT_TRUE(Click("Options after a game over", 400, 412, kOptions));
    StopGame();
  }
  std::printf("clicks sent %d, clicks that acted %d\n", sent_, acted_);
  EXPECT_EQ(acted_, sent_);
}

}  // namespace
