// The light of the tutorials' comets, judged on every frame: each page played headless in the
// game's own timing (the frame timer at 60 frames per second over the virtual clock's 16, 17,
// 17 ms frames), from the fade-in through several whole cycles of its animation to the fade-out.
// Where the boss page's burst heaps its sparks, the shipped page must let them glow in their
// colour: no frame may burn more than a few pixels to white there. The main page's red, green and
// blue comets all end on one point of the sphere's window, and light of the three colours heaped
// together sums to white over any page, black included: the dark alcove round the sphere keeps
// that to the heap itself, and the page is held to it. Everywhere else on the main page, over the
// whole screen and on every frame, the comets must not burn the page white nor wash out a word of
// its captions, whatever paths their random bends give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/numbers/random_numbers.h"
#include "platform/video/graphics.h"
#include "platform/video/pictures/pixmap.h"
#include "scene_setups.h"
#include "screens/tutorial/tutorial.h"
#include "support/game_fixtures.h"

#include "support/sanitized_build.h"

namespace {

constexpr int kEscKey = 27;
// Whole cycles of the boss page's animation (540 frames each, one burst each): fewer under the
// sanitizers, whose frames are several times slower.
const int kBossCycles = test_support::Sanitized() ? 2 : 4;
// A pixel burns when all three channels reach this.
constexpr int kWhite = 250;
// The most burnt pixels a frame may show in a landing place.
constexpr int kMostWhite = 200;
// The most on the main page, where three colours heap on one point (over a light page, before
// the alcove of night, 3,084 pixels burnt).
constexpr int kMostWhiteWhereColoursMeet = 2200;
// The main page's frames played: several cycles of its row and column demonstrations (the
// first two under the sanitizers).
const int kMainPageFrames = test_support::Sanitized() ? 600 : 1500;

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

// A rectangle of the frame just shown, grabbed into the one picture every frame reuses (a new
// picture a frame would be a screen's worth of fresh memory each time).
const TPixmap& Shown(int x, int y, int width, int height) {
  static TPixmap kept(0, 0);
  GrabPixmap(x, y, width, height, kept);
  return kept;
}

// The burnt pixels of a place in the frame just shown.
int WhitePixels(const Place& p) {
  const TPixmap& shown = Shown(p.left, p.top, p.right - p.left + 1, p.bottom - p.top + 1);
  int count = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const uint32_t c = shown.Get(x, y);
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

// The main page's alcove of night round the sphere and the hourglass, where every comet lands:
// its bronze rim, x 323..471 and y 63..401, with ends rounded by 63 pixels.
bool InSphereAlcove(int x, int y) {
  constexpr int kLeft = 323, kTop = 63, kRight = 471, kBottom = 401, kRadius = 63;
  if (x < kLeft || x > kRight || y < kTop || y > kBottom) return false;
  const int cx = std::clamp(x, kLeft + kRadius, kRight - kRadius);
  const int cy = std::clamp(y, kTop + kRadius, kBottom - kRadius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= kRadius * kRadius;
}

bool IsWhite(uint32_t c) {
  return test_support::Red(c) >= kWhite && test_support::Green(c) >= kWhite && test_support::Blue(c) >= kWhite;
}

int Brightness(uint32_t c) { return test_support::Red(c) + test_support::Green(c) + test_support::Blue(c); }

// The captions of the main page, each the box its letters fill on the page picture.
const Place kCaptions[] = {
    {"Turn the block with the wheel ...", 34, 248, 290, 284},
    {"The window in the sphere shows ...", 488, 60, 602, 128},
    {"Three runes of one colour ...", 566, 178, 754, 214},
    {"Each colour you clear fills a vial ...", 628, 254, 764, 306},
    {"Put the block down with a left click ...", 50, 476, 244, 512},
    {"Keep an eye on the hourglass ...", 308, 488, 492, 524},
    {"One block can finish two rows at once", 540, 488, 780, 506},
};
constexpr size_t kCaptionCount = std::size(kCaptions);

// A caption's letters: the pixels of its box that stand out from its ground on the page picture
// (dark ink on parchment or pale letters on the night), the ground being the box's middle tone.
std::vector<std::pair<int, int>> CaptionLetters(const PixmapPtr& page, const Place& p) {
  std::vector<int> tones;
  for (int y = p.top; y <= p.bottom; ++y)
    for (int x = p.left; x <= p.right; ++x) tones.push_back(Brightness(page->Get(x, y)));
  std::nth_element(tones.begin(), tones.begin() + tones.size() / 2, tones.end());
  const int ground = tones[tones.size() / 2];
  std::vector<std::pair<int, int>> letters;
  for (int y = p.top; y <= p.bottom; ++y)
    for (int x = p.left; x <= p.right; ++x)
      if (std::abs(Brightness(page->Get(x, y)) - ground) > 180) letters.push_back({x, y});
  return letters;
}

// What one frame of the main page shows of its light.
struct PageLight {
  int white = 0;             // over the whole screen
  int whiteOutside = 0;      // outside the sphere's alcove
  std::array<int, kCaptionCount> captionWhite{};    // in each caption's box
  std::array<int, kCaptionCount> lettersBleached{};  // each caption's letters shown near white
};

PageLight LightOfFrame(const std::vector<std::vector<std::pair<int, int>>>& letters) {
  PageLight light;
  const TPixmap& shown = Shown(0, 0, 800, 600);
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x)
      if (IsWhite(shown.Get(x, y))) {
        ++light.white;
        if (!InSphereAlcove(x, y)) ++light.whiteOutside;
        for (size_t i = 0; i < kCaptionCount; ++i) {
          const Place& p = kCaptions[i];
          if (x >= p.left && x <= p.right && y >= p.top && y <= p.bottom) ++light.captionWhite[i];
        }
      }
  // A letter is bleached once the light has lifted every channel past what the parchment shows.
  for (size_t i = 0; i < kCaptionCount; ++i)
    for (const auto& [x, y] : letters[i]) {
      const uint32_t c = shown.Get(x, y);
      if (test_support::Red(c) >= 235 && test_support::Green(c) >= 235 && test_support::Blue(c) >= 235)
        ++light.lettersBleached[i];
    }
  return light;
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

// Seeds of the random numbers, for other bends of the comets' paths (one under the sanitizers).
constexpr int kSeeds[] = {1, 2024};
const size_t kSeedsPlayed = test_support::Sanitized() ? 1 : std::size(kSeeds);
// The frames a player sees of the page in a new quest's first showing of it, fades included.
const int kFramesSeen = test_support::Sanitized() ? 600 : 1480;

TEST_F(TutorialLight, TheHowToPlayPagesCometsBurnNoWhiteAndBleachNoCaptionOutsideTheAlcove) {
  const PixmapPtr page = LoadPixmap(std::string("gfx/gui/tutorial.jpg"));
  ASSERT_TRUE(page);
  std::vector<std::vector<std::pair<int, int>>> letters;
  for (const Place& p : kCaptions) {
    letters.push_back(CaptionLetters(page, p));
    // The box holds its caption's letters: a caption moved away from it is found out here.
    EXPECT_GE(letters.back().size(), 300u) << p.name << " has no letters in its box";
  }
  for (size_t run = 0; run < kSeedsPlayed; ++run) {
    // The page shown again from its start, with other bends for the comets.
    SeedRnd(kSeeds[run]);
    Worst whole, outside;
    int over200 = 0, over1000 = 0;
    std::array<Worst, kCaptionCount> captionWhite{}, bleached{};
    headless::SetFrameCallback([&](int frame) {
      const PageLight light = LightOfFrame(letters);
      if (light.white > whole.white) whole = {light.white, frame};
      if (light.whiteOutside > outside.white) outside = {light.whiteOutside, frame};
      over200 += light.white > kMostWhite;
      over1000 += light.white > 1000;
      for (size_t i = 0; i < kCaptionCount; ++i) {
        if (light.captionWhite[i] > captionWhite[i].white) captionWhite[i] = {light.captionWhite[i], frame};
        if (light.lettersBleached[i] > bleached[i].white) bleached[i] = {light.lettersBleached[i], frame};
      }
    });
    headless::KeyPressAt(headless::FrameNumber() + kFramesSeen, kEscKey);
    tutorial->show(0);
    headless::SetFrameCallback(nullptr);
    std::printf("How to Play, seed %d: whole screen at most %d white pixels (frame %d), %d frames over %d, "
                "%d over 1000; outside the alcove at most %d (frame %d)\n",
                kSeeds[run], whole.white, whole.frame, over200, kMostWhite, over1000, outside.white, outside.frame);
    EXPECT_LE(outside.white, kMostWhite) << "seed " << kSeeds[run] << ": frame " << outside.frame;
    for (size_t i = 0; i < kCaptionCount; ++i) {
      EXPECT_EQ(captionWhite[i].white, 0)
          << "seed " << kSeeds[run] << ", " << kCaptions[i].name << ": white in its box at frame " << captionWhite[i].frame;
      EXPECT_EQ(bleached[i].white, 0)
          << "seed " << kSeeds[run] << ", " << kCaptions[i].name << ": letters bleached at frame " << bleached[i].frame;
    }
  }
}

}  // namespace
