// The built game on a desktop of its own size, where a window manager that comes back must find
// the framed window wholly on the desktop.
#include <string>

#include "game_on_desktop.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// A desktop of the game's own size, 800 x 600, where the window fits only without a frame.
class ADesktopOfTheGamesSize : public GameOnADesktop {
 protected:
  void DesktopSize(int& wide, int& high) override {
    wide = 800;
    high = 600;
  }
};

// A window manager that comes back frames the window, which filled the whole desktop while none
// ran: the frame (title bar and borders) must then fit on the desktop too, and the window be made
// smaller for it. Kept at its size, the framed window would run off the desktop's bottom by the
// title bar, with the buttons near the window's bottom edge out of reach.
TEST_F(ADesktopOfTheGamesSize, AWindowManagerThatComesBackFindsTheFramedWindowWhollyOnIt) {
  EmptyHome();
  wm_.reset();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  int wide = 0, high = 0, w = 0, h = 0;
  ASSERT_TRUE(x_desktop::ScreenSize(wide, high));
  ASSERT_TRUE(x_desktop::WindowSize(window_, w, h));
  ASSERT_TRUE(w == wide && h == high) << "the window is " << w << " x " << h;
  wm_ = std::make_unique<x_desktop::WindowManager>(display_->Name());
  ASSERT_TRUE(wm_->Running()) << "openbox did not take the display";
  // The game looks for a window manager a few times a second, and fits the frame once known.
  int left = 0, right = 0, top = 0, bottom = 0, x = 0, y = 0;
  bool framed = false, onDesktop = false;
  const Waiting waiting(game_, 5000);
  do {
    WorkedOn(100, 0.05);
    framed = x_desktop::FrameExtents(window_, left, right, top, bottom) && top > 0;
    onDesktop = framed && x_desktop::WindowOrigin(window_, x, y) &&
                x_desktop::WindowSize(window_, w, h) && x - left >= 0 && y - top >= 0 &&
                x + w + right <= wide && y + h + bottom <= high;
  } while (!onDesktop && !waiting.Over());
  ASSERT_TRUE(framed) << "openbox put no frame round the window";
  EXPECT_TRUE(onDesktop) << "the window lies at " << x << ", " << y << ", " << w << " x " << h
                         << " in a frame of " << left << ", " << right << ", " << top << ", "
                         << bottom << " on a desktop of " << wide << " x " << high;
}

}  // namespace
