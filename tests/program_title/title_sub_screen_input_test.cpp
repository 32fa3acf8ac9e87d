// The title's hiscores and credits screens: how input ends their display, and the close requests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/mouse.h"
#include "platform/common/errors.h"
#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "profiles/hiscores.h"
#include "profiles/profile_manager.h"
#include "screens/menu/options_window.h"
#include "program/title_screen.h"
#include "program_title/title_fixtures.h"
#include "program_title/title_sub_screens_fixtures.h"
#include "support/game_fixtures.h"
#include "toolkit/container.h"
#include "toolkit/spark.h"

namespace {

using title_test::kFade;
using title_test::kScreens;
using title_test::SubScreen;
using title_test::TitleSubScreens;

// Each screen runs the cases of the two tables below. They count frames and read the answers,
// never a pixel: nine frames in ten are left undrawn, which was most of their time.
class TitleSubScreenInput : public TitleSubScreens, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    TitleSubScreens::SetUp();
    headless::SetSparseDrawing(10);
  }
};

TEST_P(TitleSubScreenInput, ALeftClickEnterOrSpaceEndTheDisplayAndNothingElseDoes) {
  // Frames are those of the display (1 is the first after the fade-in); a click is seen in the
  // frame after it is polled, a key in the frame it is polled.
  struct Case {
    const char* name;
    std::function<void(int display)> input;
    int displayFrames;
  };
  const Case cases[] = {
      {"left click", [](int d) { headless::MouseClickAt(d + 10, 1); }, 11},
      {"enter", [](int d) { headless::KeyPressAt(d + 10, KEY_ENTER); }, 10},
      {"space", [](int d) { headless::KeyPressAt(d + 10, KEY_SPACE); }, 10},
      {"right click, then a left click",
       [](int d) {
         headless::MouseClickAt(d + 10, 2);
         headless::MouseClickAt(d + 40, 1);
       },
       41},
      {"ctrl-click, then enter",
       [](int d) {
         headless::KeyAt(d + 9, KEY_LCONTROL, true);
         headless::MouseClickAt(d + 10, 1);
         headless::KeyAt(d + 20, KEY_LCONTROL, false);
         headless::KeyPressAt(d + 40, KEY_ENTER);
       },
       40},
      {"a click in the fade-in, then space",
       [](int d) {
         headless::MouseClickAt(d - 20, 1);
         headless::KeyPressAt(d + 30, KEY_SPACE);
       },
       30},
      {"enter pressed before the screen", [](int d) { headless::KeyPressAt(d - kFade - 1, KEY_ENTER); }, 1},
  };
  const SubScreen& screen = kScreens[GetParam()];
  {
    for (const Case& c : cases) {
      const Run r = RunScreen(screen, [&](int start) {
        c.input(start + kFade);
        // A key the screen does not read, pressed as it fades in: it goes with the screen.
        headless::KeyPressAt(start + kFade - 5, KEY_P);
      });
      EXPECT_EQ(KeyHit(KEY_P), 0) << screen.name << ": " << c.name;
      EXPECT_FALSE(r.ended) << screen.name << ": " << c.name;
      EXPECT_EQ(r.answer, 0);
      EXPECT_EQ(r.displayFrames, c.displayFrames) << screen.name << ": " << c.name;
      EXPECT_EQ(r.frames, kFade + c.displayFrames + kFade) << screen.name << ": " << c.name;
      EXPECT_EQ(titleScreen->choice, 0);
      EXPECT_EQ(titleScreen->terminateRequested, 0);
      TSpark::destroyAll();
    }
  }
}

TEST_P(TitleSubScreenInput, CloseRequestsEndTheProgramOnlyInTheDisplayAndLoseToAClick) {
  struct Case {
    const char* name;
    std::function<void(int start)> input;
    bool ended;
    int32_t terminateRequested;
  };
  const Case cases[] = {
      {"in the fade-in: straight to the fade-out",
       [](int s) { headless::CloseRequestAt(s + 10); }, false, 1},
      {"in the display", [](int s) { headless::CloseRequestAt(s + kFade + 5); }, true, 0},
      {"with a click of the same frame",
       [](int s) {
         headless::MouseClickAt(s + kFade + 4, 1);
         headless::CloseRequestAt(s + kFade + 5);
       },
       false, 0},
      {"with enter", [](int s) {
         headless::KeyPressAt(s + kFade + 5, KEY_ENTER);
         headless::CloseRequestAt(s + kFade + 5);
       }, false, 0},
      {"in the fade-out",
       [](int s) {
         headless::KeyPressAt(s + kFade + 5, KEY_ENTER);
         headless::CloseRequestAt(s + kFade + 20);
       },
       false, 1},
  };
  const SubScreen& screen = kScreens[GetParam()];
  {
    for (const Case& c : cases) {
      const Run r = RunScreen(screen, c.input);
      EXPECT_EQ(r.ended, c.ended) << screen.name << ": " << c.name;
      if (!r.ended) {
        EXPECT_EQ(r.answer, 0);
        EXPECT_EQ(titleScreen->choice, 0) << screen.name << ": " << c.name;
        EXPECT_EQ(titleScreen->terminateRequested, c.terminateRequested)
            << screen.name << ": " << c.name;
      }
      if (c.terminateRequested == 1 && std::string(c.name).find("fade-in") == 0) {
        EXPECT_EQ(r.displayFrames, 0) << screen.name;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HiscoresAndCredits, TitleSubScreenInput, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kScreens[info.param].name);
                         });

}  // namespace
