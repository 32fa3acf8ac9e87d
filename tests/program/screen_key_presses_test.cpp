// A key press belongs to the screen it was made on: Escape or P pressed where it does nothing (the
// title's main menu, the gallery, the world map) does not pause the level the quest opens next.
// The whole game is played by the screenshot runner from input scripts, each a run of its own
// over a copy of one home folder, and the level's pictures are compared byte for byte with those
// of the same road without the press.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "support/build_facts.h"
#include "support/file_text.h"
#include "support/fork_ready.h"
#include "support/process_fixtures.h"
#include "support/screenshot_runs.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The road to a home whose quest waits on the map after level 1: a new profile "ann", a new
// quest, the tutorial left by its button, the level's two opening notes closed, then G (the game
// folder holds "cheats.txt") wins it and the window is closed during its summary, which banks it.
constexpr const char* kIntoTheMap =
    "800 type ann\n805 key 13\n"
    "1000 move 400 288\n1002 click left\n"
    "1600 move 400 580\n1602 click left\n"
    "1950 move 400 380\n1952 click left\n"
    "2050 move 400 357\n2052 click left\n"
    "2200 key 71\n"
    "2600 close\n";

// From that home: the gallery opened and left, Play Quest and Continue on the title's menus, the
// map, and a click on it that opens level 2. Each line is a frame's event; the level opens near
// frame 1000 and its pictures are taken as its board fades in, under its first note and later.
const std::vector<std::string> kRoadToLevelTwo = {
    "600 move 400 372", "602 click left",   // the gallery
    "720 move 400 584", "722 click left",   // its back button
    "800 move 400 288", "802 click left",   // Play Quest
    "860 click left",                       // Continue: the map
    "980 click left",                       // play on: level 2
    "1020 shot fading-in", "1060 shot first-note", "1120 shot later", "1200 shot much-later",
    "1201 stop"};
const char* const kShots[] = {"fading-in", "first-note", "later", "much-later"};

// Frames at which each screen of the road is shown, settled, before the player goes on.
constexpr int kInTheGallery = 680;
constexpr int kOnTheTitlesMainMenu = 790;
constexpr int kOnTheMap = 955;
constexpr int kInTheLevel = 1010;

// The road's script with a key pressed at `frame` (none when `frame` is 0).
std::string RoadWith(int frame, int key) {
  std::string script;
  bool pressed = frame == 0;
  for (const std::string& line : kRoadToLevelTwo) {
    if (!pressed && std::stoi(line) > frame) {
      script += std::to_string(frame) + " key " + std::to_string(key) + "\n";
      pressed = true;
    }
    script += line + "\n";
  }
  return script;
}

// The pictures a run took, by name; a missing one fails the test.
std::map<std::string, std::string> Pictures(const std::string& shots) {
  std::map<std::string, std::string> pictures;
  for (const char* shot : kShots)
    pictures[shot] = test_support::FileText(shots + "/" + shot + ".png",
                                            test_support::Unreadable::kFails);
  return pictures;
}

class ScreenKeyPresses : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!*build_facts::kScreenshotRunner) GTEST_SKIP() << "built without the screenshot runner";
    game_ = app_test::ScratchGame();
    std::ofstream(game_ + "/cheats.txt") << "";
    const std::string home = Path("home");
    fs::create_directories(home);
    const app_test::ChildResult into =
        app_test::PlayScript(game_, home, kIntoTheMap, Path("into-the-map"));
    ASSERT_EQ(into.status, 0) << into.err;
    home_ = home;
  }

  std::string Path(const std::string& name) const { return test_support::TempHome() + "/" + name; }

  // The road from a copy of the home that waits on the map, with `key` pressed at `frame`.
  std::map<std::string, std::string> Road(const std::string& name, int frame, int key) {
    const std::string home = Path(name + "-home");
    fs::copy(home_, home, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string shots = Path(name);
    const app_test::ChildResult run =
        app_test::PlayScript(game_, home, RoadWith(frame, key), shots);
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    return Pictures(shots);
  }

  std::string game_, home_;
};

TEST_F(ScreenKeyPresses, EscapeOrPPressedWhereItDoesNothingLeavesTheNextLevelAsWithoutIt) {
  const std::map<std::string, std::string> without = Road("without", 0, 0);
  // The pictures see a pause: Escape pressed in the level itself opens its menu over them.
  const std::map<std::string, std::string> paused = Road("paused", kInTheLevel, KEY_ESCAPE);
  for (const char* shot : kShots)
    ASSERT_NE(paused.at(shot), without.at(shot)) << shot << ": the road did not reach the level";

  struct Case {
    const char* where;
    int frame;
  };
  const Case places[] = {{"the-title", kOnTheTitlesMainMenu},
                         {"the-gallery", kInTheGallery},
                         {"the-map", kOnTheMap}};
  for (const Case& place : places) {
    for (int key : {KEY_ESCAPE, KEY_P}) {
      const std::string name = std::string(place.where) + (key == KEY_P ? "-p" : "-escape");
      SCOPED_TRACE(name);
      const std::map<std::string, std::string> with = Road(name, place.frame, key);
      std::string differ;
      for (const char* shot : kShots)
        if (with.at(shot) != without.at(shot)) differ += std::string(" ") + shot;
      EXPECT_EQ(differ, "") << "the level's pictures that differ from the road without the press";
    }
  }
}

}  // namespace
