// A key pressed where nothing reads it is dropped as that screen closes: Escape, P or G pressed on
// the quest level's opening notes or on the game-over popup does not pause or win the level that
// goes on (or is retried), and what was typed while the game loads is not taken by the first-run
// name entry that follows. The whole game is played by the screenshot runner from input scripts,
// each run from a fresh home, and the pictures are compared byte for byte with those of the same
// road without the press.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"
#include "support/build_facts.h"
#include "support/file_text.h"
#include "support/fork_ready.h"
#include "support/process_fixtures.h"
#include "support/screenshot_runs.h"
#include "support/test_support.h"

namespace unread_key_presses {
namespace {

// From a fresh home into quest level 1: the first-run name entry, Play Quest, the tutorial left
// by its button. The level's two opening notes show from near frame 1800: "Welcome" closed by OK
// at frame 1952, the note on the hourglass at 2052.
const std::vector<std::string> kIntoLevelOne = {
    "800 type ann", "805 key 13",
    "1000 move 400 288", "1002 click left",  // Play Quest
    "1600 move 400 580", "1602 click left",  // the tutorial's play button
    "1950 move 400 380", "1952 click left",  // OK on "Welcome"
    "2050 move 400 357", "2052 click left"};  // OK on the hourglass's note
constexpr int kOnTheWelcomeNote = 1900;
constexpr int kOnTheSecondNote = 2000;
constexpr int kInTheLevel = 2150;

// Left alone, level 1's time runs out near frame 20050 and the game-over popup zooms in; it has
// settled by frame 20120, and Retry is clicked at 20142.
const std::vector<std::string> kRetried = {"20140 move 400 320", "20142 click left"};
constexpr int kDuringTheZoom = 20090;
constexpr int kOnTheGameOverPopup = 20130;
constexpr int kInTheRetriedLevel = 20250;

// From a fresh home to the title's main menu: the loading screen shows until near frame 380, the
// portal screens until near 500, then the title and its first-run name entry, into which a name
// is typed and entered.
const std::vector<std::string> kFirstRun = {"800 type ann", "805 key 13"};
constexpr int kDuringTheLoading = 200;
constexpr int kOnThePortalScreens = 450;
constexpr int kInTheNameEntry = 700;

// A road: the lines of its script and its pictures, "shot-N" at each of `shots`, the run ending
// after the last.
struct Road {
  std::vector<std::string> lines;
  std::vector<int> shots;
};

enum class RoadName { kLevelOne, kRetriedLevel, kFirstRun };

Road TheRoad(RoadName name) {
  switch (name) {
    case RoadName::kLevelOne:
      // The level just after its notes, and some seconds into its play.
      return {kIntoLevelOne, {2100, 2200, 2400}};
    case RoadName::kRetriedLevel: {
      Road road{kIntoLevelOne, {20200, 20300, 20450}};
      road.lines.insert(road.lines.end(), kRetried.begin(), kRetried.end());
      return road;
    }
    case RoadName::kFirstRun:
      // The entry with the name typed, the main menu greeting its profile, and a second later.
      return {kFirstRun, {801, 900, 1000}};
  }
  return {};
}

// What is pressed on a road, and where: `lines` are script lines without their frame ("key
// 27", "type zed"). A press that `acts` is one where it is read: it must change a picture of
// the road, which shows that the road reached what the other presses would change.
struct Press {
  const char* name;
  RoadName road;
  int frame;
  std::vector<std::string> lines;
  bool acts;
};

std::string Key(int key) { return "key " + std::to_string(key); }

const Press kPresses[] = {
    {"EscapeInTheLevel", RoadName::kLevelOne, kInTheLevel, {Key(KEY_ESCAPE)}, true},
    {"EscapeOnTheWelcomeNote", RoadName::kLevelOne, kOnTheWelcomeNote, {Key(KEY_ESCAPE)}, false},
    {"POnTheWelcomeNote", RoadName::kLevelOne, kOnTheWelcomeNote, {Key(KEY_P)}, false},
    {"GOnTheWelcomeNote", RoadName::kLevelOne, kOnTheWelcomeNote, {Key(KEY_G)}, false},
    {"EscapeOnTheSecondNote", RoadName::kLevelOne, kOnTheSecondNote, {Key(KEY_ESCAPE)}, false},
    {"EscapeInTheRetriedLevel", RoadName::kRetriedLevel, kInTheRetriedLevel, {Key(KEY_ESCAPE)},
     true},
    {"EscapeDuringTheGameOverZoom", RoadName::kRetriedLevel, kDuringTheZoom, {Key(KEY_ESCAPE)},
     false},
    {"EscapeOnTheGameOverPopup", RoadName::kRetriedLevel, kOnTheGameOverPopup, {Key(KEY_ESCAPE)},
     false},
    {"POnTheGameOverPopup", RoadName::kRetriedLevel, kOnTheGameOverPopup, {Key(KEY_P)}, false},
    {"GOnTheGameOverPopup", RoadName::kRetriedLevel, kOnTheGameOverPopup, {Key(KEY_G)}, false},
    {"TypedInTheNameEntry", RoadName::kFirstRun, kInTheNameEntry, {"type zed"}, true},
    {"TypedDuringTheLoading", RoadName::kFirstRun, kDuringTheLoading, {"type zed"}, false},
    // A whole name entered, which would make a profile without the entry ever shown.
    {"EnteredDuringTheLoading", RoadName::kFirstRun, kDuringTheLoading,
     {"type zed", Key(KEY_ENTER)}, false},
    {"TypedOnThePortalScreens", RoadName::kFirstRun, kOnThePortalScreens, {"type zed"}, false},
};

// The script of `road` with `lines` put in at `frame` (after the road's own lines of that frame).
std::string Script(const Road& road, int frame, const std::vector<std::string>& pressed) {
  std::vector<std::pair<int, std::string>> lines;
  for (const std::string& line : road.lines) lines.emplace_back(std::stoi(line), line);
  for (const std::string& what : pressed)
    lines.emplace_back(frame, std::to_string(frame) + " " + what);
  for (int shot : road.shots)
    lines.emplace_back(shot, std::to_string(shot) + " shot shot-" + std::to_string(shot));
  lines.emplace_back(road.shots.back(), std::to_string(road.shots.back()) + " stop");
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string script;
  for (const auto& line : lines) script += line.second + "\n";
  return script;
}

class UnreadKeyPresses : public ::testing::TestWithParam<Press> {
 protected:
  void SetUp() override {
    if (!*build_facts::kScreenshotRunner) GTEST_SKIP() << "built without the screenshot runner";
    game_ = app_test::ScratchGame();
    // G wins a level where the game folder holds this file.
    std::ofstream(game_ + "/cheats.txt") << "";
  }

  // The pictures of `road` played from a fresh home with `pressed` at `frame`, by their frame;
  // a missing one fails the test.
  std::map<int, std::string> Pictures(const std::string& name, const Road& road, int frame,
                                      const std::vector<std::string>& pressed) {
    const std::string root = test_support::TempHome() + "/" + name;
    const std::string home = root + "-home";
    std::filesystem::create_directories(home);
    const app_test::ChildResult run =
        app_test::PlayScript(game_, home, Script(road, frame, pressed), root);
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    std::map<int, std::string> pictures;
    for (int shot : road.shots)
      pictures[shot] = test_support::FileText(root + "/shot-" + std::to_string(shot) + ".png",
                                              test_support::Unreadable::kFails);
    return pictures;
  }

  std::string game_;
};

void PrintTo(const Press& press, std::ostream* out) { *out << press.name; }

std::string PressName(const testing::TestParamInfo<Press>& info) { return info.param.name; }

TEST_P(UnreadKeyPresses, APressChangesTheRoadsPicturesOnlyWhereItIsRead) {
  const Press& press = GetParam();
  const Road road = TheRoad(press.road);
  const std::map<int, std::string> without = Pictures("without", road, 0, {});
  const std::map<int, std::string> with = Pictures("with", road, press.frame, press.lines);
  std::string differ;
  for (const auto& [frame, picture] : with)
    if (picture != without.at(frame)) differ += " " + std::to_string(frame);
  if (press.acts) {
    EXPECT_NE(differ, "") << "the press where it is read changed no picture: the road did not "
                             "reach what it changes";
  } else {
    EXPECT_EQ(differ, "") << "the frames whose pictures differ from the road without the press";
  }
}

INSTANTIATE_TEST_SUITE_P(EachPress, UnreadKeyPresses, ::testing::ValuesIn(kPresses), PressName);

}  // namespace
}  // namespace unread_key_presses
