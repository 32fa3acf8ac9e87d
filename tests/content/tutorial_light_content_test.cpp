// The light of the tutorials' comets where they land, judged on every frame: each page played
// headless in the game's own timing (the frame timer at 60 frames per second over the virtual
// clock's 16, 17, 17 ms frames), from the fade-in through several whole cycles of its animation
// to the fade-out. Where the boss page's burst heaps its sparks, the shipped page must let them
// glow in their colour: no frame may burn more than a few pixels to white there. The main page's
// red, green and blue comets all end on one point of the sphere's window, and light of the three
// colours heaped together sums to white over any page, black included: the dark alcove round the
// sphere keeps that to the heap itself, and the page is held to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/pixmap.h"
#include "scene_setups.h"
#include "screens/tutorial/tutorial.h"
#include "support/game_fixtures.h"

#include "support/sanitized_build.h"

namespace {

constexpr int kEscKey = 27;
// Whole cycles of the boss page's animation (540 frames each, one burst each): fewer under the
// sanitizers, whose frames are several times slower.
#ifdef MIRETHORN_ASAN
constexpr int kBossCycles = 2;
#else
constexpr int kBossCycles = 4;
#endif
// A pixel burns when all three channels reach this.
constexpr int kWhite = 250;
// The most burnt pixels a frame may show in a landing place.
constexpr int kMostWhite = 200;
// The most on the main page, where three colours heap on one point (over a light page, before
// the alcove of night, 3,084 pixels burnt).
constexpr int kMostWhiteWhereColoursMeet = 2200;
// The main page's frames played: several cycles of its row and column demonstrations (the
// first two under the sanitizers).
#ifdef MIRETHORN_ASAN
constexpr int kMainPageFrames = 600;
#else
constexpr int kMainPageFrames = 1500;
#endif

// A screen rectangle, both ends included.
struct Place {
  const char* name;
  int left, top, right, bottom;
};

// The worst frame of a page in one place.
struct Worst {
  int white = 0;
  int frame = -1;
};

// The burnt pixels of a place in the frame just shown.
int WhitePixels(const Place& p) {
  const PixmapPtr shown = GrabPixmap(p.left, p.top, p.right - p.left + 1, p.bottom - p.top + 1);
  if (!shown) return 0;
  int count = 0;
  for (int y = 0; y < shown->height; ++y)
    for (int x = 0; x < shown->width; ++x) {
      const uint32_t c = shown->Get(x, y);
      if (test_support::Red(c) >= kWhite && test_support::Green(c) >= kWhite &&
          test_support::Blue(c) >= kWhite)
        ++count;
    }
  return count;
}

// Plays one page for `frames` frames after its fade-in (Esc then leaves it) and gives the worst
// frame of each place, fades included.
template <size_t N, typename Show>
std::array<Worst, N> PlayPage(const Place (&places)[N], int frames, Show show) {
  std::array<Worst, N> worst{};
  headless::SetFrameCallback([&](int frame) {
    for (size_t i = 0; i < N; ++i) {
      const int white = WhitePixels(places[i]);
      if (white > worst[i].white) worst[i] = {white, frame};
    }
  });
  // The fade-in takes 15 frames of the virtual clock.
  headless::KeyPressAt(headless::FrameNumber() + 15 + frames, kEscKey);
  show();
  headless::SetFrameCallback(nullptr);
  return worst;
}

template <size_t N>
void ExpectGlowOnly(const char* page, const Place (&places)[N], const std::array<Worst, N>& worst,
                    int most = kMostWhite) {
  for (size_t i = 0; i < N; ++i) {
    std::printf("%s, %s: at most %d white pixels (frame %d)\n", page, places[i].name, worst[i].white,
                worst[i].frame);
    EXPECT_LE(worst[i].white, most) << page << ", " << places[i].name << ": frame " << worst[i].frame;
  }
}

class TutorialLight : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Graphics(800, 600, 0, 60, 0));
    screenshot::LoadTutorialScene();
  }
};

TEST_F(TutorialLight, TheBossPagesBurstGlowsWhereItsCometsLandOnEveryFrame) {
  // Every comet of the burst ends at (390, 495), below the guardian's cross; their trails sweep
  // the page around it.
  static const Place kLanding[] = {{"where the burst lands", 300, 370, 480, 560},
                                   {"the guardian's window and the page around it", 240, 100, 560, 570}};
  const auto worst = PlayPage(kLanding, kBossCycles * 540, [] { tutorial->show2(0); });
  ExpectGlowOnly("The Rune Guardian", kLanding, worst);
}

TEST_F(TutorialLight, TheHowToPlayPagesCometsBurnOnlyWhereTheirThreeColoursMeet) {
  // The comets of the cleared rows and columns end at (387, 154), in the sphere's window.
  static const Place kSphere[] = {{"the sphere and its vials", 300, 60, 500, 300}};
  const auto worst = PlayPage(kSphere, kMainPageFrames, [] { tutorial->show(0); });
  ExpectGlowOnly("How to Play", kSphere, worst, kMostWhiteWhereColoursMeet);
}

}  // namespace
