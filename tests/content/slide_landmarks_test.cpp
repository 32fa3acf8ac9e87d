// Every board level the game can start (the quest's, among them its boss levels, and those of
// the time-attack and endless selectors) is played over a painted slide, with the magic sphere
// and its vials, the hourglass, the score panel and the framed board drawn over it. Each slide's
// landmarks (its moons, its planet, its mill, its lighthouse) must stand wholly in what stays of
// the slide round them, on every level that slide is shown behind.
//
// What covers the slide is found as the game draws it: the level is set up by the game's own
// set-up, and its panels and board are drawn once over a black and once over a white
// background. Where the two frames differ by less than the whole step from black to white,
// something of the level stands over the background. The landmarks' places are the painter's own
// table, and each moon and planet is checked to be painted there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../../tools/artgen/slide_landmarks.h"
#include "datafiles/bca_archive.h"
#include "datafiles/tsc_file.h"
#include "game/levels/level_manager.h"
#include "game/levels/level_sequencer.h"
#include "platform/common/text.h"
#include "platform/video/graphics.h"
#include "platform/video/pictures/pixmap.h"
#include "scene_setups.h"
#include "support/board_game.h"
#include "support/game_fixtures.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
// A pixel of the background shows when at least this much of it comes through what is drawn over
// it: a panel's faint shadow may lie over a landmark's edge, a rail or a rope may not.
constexpr double kShowsThrough = 0.9;

// How much brighter a moon is than the sky round it, in the sum of its red, green and blue.
constexpr double kBrighterThanTheSky = 90;

enum class Mode { kQuest, kTimeAttack, kEndless };

struct ShownLevel {
  std::string file;
  Mode mode;
};

TSCFilePtr SettingsEntry(const std::string& entry) {
  TSCFilePtr tsc = CreateTSCFile();
  EXPECT_EQ(LoadTSCFileBB(tsc, "data/settings_lp.bca", FromUtf8(entry)), 1) << entry;
  return tsc;
}

// The quest's board levels in their order, then the time-attack and the endless selectors' ones.
std::vector<ShownLevel> LevelsOverSlides() {
  std::vector<ShownLevel> levels;
  const TSCFilePtr sequence = SettingsEntry("sequencer.tsc");
  const int last = GetTSCWholeNumberKey(sequence, S("Sequence"), S("LastLevel"), 0);
  for (int index = 1; index <= last; ++index) {
    const String group = S("Sequence::Level") + FromInt(index);
    if (GetTSCWholeNumberKey(sequence, group, S("Type"), 0) == TLevelSequencer::kBoardLevel)
      levels.push_back({ToUtf8(GetTSCStringKey(sequence, group, S("FileName"), 0)), Mode::kQuest});
  }
  for (const auto& [list, mode] : {std::pair{"timedLevels.tsc", Mode::kTimeAttack},
                                   std::pair{"endlessLevels.tsc", Mode::kEndless}}) {
    const TSCFilePtr tsc = SettingsEntry(list);
    const TListPtr<TSCGroupPtr> groups = GetTSCGroupList(tsc, String());
    for (const TSCGroupPtr& group : *groups)
      levels.push_back({ToUtf8(GetTSCStringKey(tsc, GroupFullPath(*group), S("FileName"), 0)), mode});
  }
  return levels;
}

// The slide's number in its file name (gfx/slides/18a.jpg: 18), 0 for another picture.
int SlideNumber(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  int number = 0;
  char tail[8] = {};
  return std::sscanf(name.c_str(), "%d%7s", &number, tail) == 2 && std::string(tail) == "a.jpg" ? number : 0;
}

// The level's panels and board as its loop draws them in a frame, over `background`.
PixmapPtr LevelOver(const ImagePtr& background) {
  level->background = background;
  screenshot::DrawBoardLevel();
  return GrabPixmap(0, 0, kWidth, kHeight);
}

// For every pixel of the screen, how much of the background comes through the level drawn over
// it (0 nothing, 1 all of it), row by row.
std::vector<double> ShowThrough() {
  const PixmapPtr overBlack = LevelOver(test_support::SolidImage(kWidth, kHeight, 0xFF000000u));
  const PixmapPtr overWhite = LevelOver(test_support::SolidImage(kWidth, kHeight, 0xFFFFFFFFu));
  std::vector<double> shows(static_cast<size_t>(kWidth * kHeight), 0.0);
  if (!overBlack || !overWhite) {
    ADD_FAILURE() << "the screen could not be read";
    return shows;
  }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t b = overBlack->Get(x, y), w = overWhite->Get(x, y);
      const int least = std::min({test_support::Red(w) - test_support::Red(b),
                                  test_support::Green(w) - test_support::Green(b),
                                  test_support::Blue(w) - test_support::Blue(b)});
      shows[static_cast<size_t>(y * kWidth + x)] = least / 255.0;
    }
  return shows;
}

bool OnLandmark(const slide_landmarks::Landmark& l, int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  if (l.disc) return std::hypot(px - l.x, py - l.y) <= l.r;
  return px >= l.x && px < l.x + l.w && py >= l.y && py < l.y + l.h;
}

// The landmark's pixels on the screen that something of the level covers, and the box round them.
struct Hidden {
  int count = 0, left = kWidth, top = kHeight, right = -1, bottom = -1;
};

Hidden HiddenPixels(const slide_landmarks::Landmark& l, const std::vector<double>& shows) {
  Hidden hidden;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (OnLandmark(l, x, y) && shows[static_cast<size_t>(y * kWidth + x)] < kShowsThrough) {
        ++hidden.count;
        hidden.left = std::min(hidden.left, x);
        hidden.right = std::max(hidden.right, x);
        hidden.top = std::min(hidden.top, y);
        hidden.bottom = std::max(hidden.bottom, y);
      }
  return hidden;
}

TEST(SlideLandmarks, EveryLandmarkStandsClearOfThePanelsAndTheBoardOnEveryLevelShownOverItsSlide) {
  ASSERT_TRUE(Graphics(kWidth, kHeight, 0, 60, 0));
  test_support::MakeBoardGame();
  const std::vector<ShownLevel> levels = LevelsOverSlides();
  EXPECT_EQ(levels.size(), 40u) << "twenty quest levels, ten time-attack and ten endless ones";
  std::vector<bool> slideShown(32, false);
  for (const ShownLevel& shown : levels) {
    SCOPED_TRACE(shown.file);
    screenshot::SetUpBoardLevel(shown.file, shown.mode == Mode::kQuest);
    const int slide = SlideNumber(level->loadedBackground);
    ASSERT_GT(slide, 0) << "not played over a slide: " << level->loadedBackground;
    ASSERT_LT(slide, static_cast<int>(slideShown.size()));
    slideShown[static_cast<size_t>(slide)] = true;
    const std::vector<double> shows = ShowThrough();
    for (const slide_landmarks::Landmark& landmark : slide_landmarks::kAll) {
      if (landmark.slide != slide) continue;
      const Hidden hidden = HiddenPixels(landmark, shows);
      EXPECT_EQ(hidden.count, 0) << landmark.what << " of slide " << slide << "a: " << hidden.count
                                 << " of its pixels covered, x " << hidden.left << ".." << hidden.right
                                 << ", y " << hidden.top << ".." << hidden.bottom;
    }
  }
  // Every landmark is judged on some level.
  for (const slide_landmarks::Landmark& landmark : slide_landmarks::kAll)
    EXPECT_TRUE(slideShown[static_cast<size_t>(landmark.slide)]) << landmark.what << ": slide " << landmark.slide
                                                                 << "a is shown behind no level";
}

// The table above is where the painter draws: every moon and planet of a slide is lit brighter
// than the sky round it (the ring from a third to two thirds of its radius out), where the slide
// shows them.
TEST(SlideLandmarks, EveryMoonAndPlanetIsPaintedWhereItsLandmarkStands) {
  for (const slide_landmarks::Landmark& landmark : slide_landmarks::kAll) {
    if (!landmark.disc) continue;
    SCOPED_TRACE(landmark.what);
    const PixmapPtr slide = LoadPixmap("gfx/slides/" + std::to_string(landmark.slide) + "a.jpg");
    ASSERT_TRUE(slide);
    double inside = 0, around = 0;
    int insideCount = 0, aroundCount = 0;
    for (int y = 0; y < slide->height; ++y)
      for (int x = 0; x < slide->width; ++x) {
        const double d = std::hypot(x + 0.5 - landmark.x, y + 0.5 - landmark.y) / landmark.r;
        const uint32_t c = slide->Get(x, y);
        const double light = test_support::Red(c) + test_support::Green(c) + test_support::Blue(c);
        if (d <= 1.0) {
          inside += light;
          ++insideCount;
        } else if (d >= 4.0 / 3 && d <= 5.0 / 3) {
          around += light;
          ++aroundCount;
        }
      }
    ASSERT_GT(insideCount, 0) << "off the picture";
    ASSERT_GT(aroundCount, 0);
    EXPECT_GT(inside / insideCount, around / aroundCount + kBrighterThanTheSky) << "not painted there";
  }
}

}  // namespace
