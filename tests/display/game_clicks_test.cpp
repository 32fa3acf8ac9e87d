// The built game in a window on a desktop with a window manager (an Xvfb of the test's own with
// openbox), a fresh home folder for each start, and the pointer and buttons sent through X as a
// desktop sends them (xdotool, clicks held 20 to 300 ms). Each click goes at a transition where
// clicks were seen lost, and must act: the screen it leads to shows, probed by the colour of a
// few of the window's pixels. The title's menu fades in ignoring clicks, and the idle credits
// take the title after 5.5 s; the clicks here come after the one and well before the other.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "support/virtual_display.h"
#include "x_desktop.h"

namespace {

namespace fs = std::filesystem;

bool Installed(const char* program) {
  return system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool Xdotool(const std::string& args) { return system(("xdotool " + args).c_str()) == 0; }

// A colour and how far each channel may stray from it.
struct Probe {
  int x, y;  // a point of the window
  unsigned long colour;
  int tolerance;
};

// Points that tell the screens apart (the pointer rests on "Play Quest", away from all of them).
const Probe kNameEntry{401, 390, 0x95703Dul, 24};    // the OK button under "enter your name"
const Probe kTitleMenu{95, 548, 0xC29A57ul, 24};     // "Change profile", the menu fully shown
const Probe kHowToPlay{100, 100, 0xD7BD89ul, 40};    // the parchment of How to Play
const int kPlayQuest[2] = {400, 288};

class GameOnADesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
      GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
    if (!fs::exists(fs::path(MIRETHORN_GAME_DIR) / "mirethorn"))
      GTEST_SKIP() << "the game is not built";
    display_ = std::make_unique<test_support::VirtualDisplay>(1024, 768);
    ASSERT_TRUE(display_->Running()) << display_->Error();
    setenv("DISPLAY", display_->Name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");
    wm_ = test_support::StartTiedChild({"openbox"});
    ASSERT_TRUE(x_desktop::Open(display_->Name()));
    ASSERT_EQ(chdir(MIRETHORN_GAME_DIR), 0);
  }
  void TearDown() override {
    StopGame();
    x_desktop::Close();
    test_support::StopChild(wm_);
  }

  // Starts the game with a home folder of its own; false when its window does not show.
  bool StartGame() {
    char home[] = "/tmp/mirethorn-clicks-XXXXXX";
    if (!mkdtemp(home)) return false;
    home_ = home;
    setenv("HOME", home, 1);
    game_ = test_support::StartTiedChild({std::string(MIRETHORN_GAME_DIR) + "/mirethorn"});
    FILE* search = popen("xdotool search --sync --onlyvisible --name '^Mirethorn$' | head -1", "r");
    unsigned long id = 0;
    if (!search) return false;
    if (fscanf(search, "%lu", &id) != 1) id = 0;
    pclose(search);
    window_ = id;
    return id != 0 && x_desktop::WindowOrigin(id, left_, top_);
  }
  void StopGame() {
    test_support::StopChild(game_);
    game_ = -1;
    if (!home_.empty()) fs::remove_all(home_);
    home_.clear();
  }

  bool Shows(const Probe& p) const {
    const unsigned long got = x_desktop::Pixel(left_ + p.x, top_ + p.y);
    if (got == 0xFFFFFFFFul) return false;
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((got >> shift) & 0xFF) -
                   static_cast<int>((p.colour >> shift) & 0xFF)) > p.tolerance)
        return false;
    return true;
  }
  // Waits up to `ms` for the screen `p` tells.
  bool WaitFor(const Probe& p, int ms) const {
    for (int t = 0; t < ms; t += 20) {
      if (Shows(p)) return true;
      SDL_Delay(20);
    }
    return false;
  }

  void PointAt(int x, int y) {
    Xdotool("mousemove --window " + std::to_string(window_) + " " + std::to_string(x) + " " +
            std::to_string(y));
  }
  void Click(int holdMs) {
    Xdotool("mousedown 1");
    SDL_Delay(static_cast<Uint32>(holdMs));
    Xdotool("mouseup 1");
  }

  std::unique_ptr<test_support::VirtualDisplay> display_;
  pid_t wm_ = -1, game_ = -1;
  std::string home_;
  unsigned long window_ = 0;
  int left_ = 0, top_ = 0;
};

// A first start: the name typed, Enter, the pointer resting on "Play Quest"; the first click once
// the menu shows must open How to Play, however long it is held.
TEST_F(GameOnADesktop, PlayQuestRightAfterTheFirstProfileActsAtTheFirstClick) {
  const int holds[] = {20, 80, 150, 300};
  int sent = 0, acted = 0;
  for (int hold : holds) {
    SCOPED_TRACE("held " + std::to_string(hold) + " ms");
    ASSERT_TRUE(StartGame()) << "the game's window did not show";
    ASSERT_TRUE(WaitFor(kNameEntry, 20000)) << "no name to enter";
    Xdotool("type --delay 40 ann");
    PointAt(kPlayQuest[0], kPlayQuest[1]);
    Xdotool("key Return");
    ASSERT_TRUE(WaitFor(kTitleMenu, 5000)) << "the title's menu did not show";
    Click(hold);
    ++sent;
    const bool opened = WaitFor(kHowToPlay, 3000);
    if (opened) ++acted;
    EXPECT_TRUE(opened) << "the click on Play Quest did nothing";
    StopGame();
  }
  std::printf("clicks sent %d, clicks that acted %d\n", sent, acted);
}

}  // namespace
