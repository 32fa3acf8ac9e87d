// The title's hiscores and credits screens: their cross-fades, whole runs without input, the
// title showing them when left alone, and clicks on the menu as they fade back.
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
#include "screens/menu/menu_keys.h"
#include "screens/menu/options_window.h"
#include "program/title_screen.h"
#include "program_title/title_fixtures.h"
#include "program_title/title_sub_screens_fixtures.h"
#include "support/game_fixtures.h"
#include "toolkit/container.h"
#include "toolkit/spark.h"

namespace {

using test_support::Argb;

using title_test::kFade;
using title_test::kScreens;
using title_test::SubScreen;
using title_test::TitleSubScreens;

TEST_F(TitleSubScreens, TheFadesCrossBetweenThePicturesAndBringTheMenuBack) {
  titleScreen->titleImage = test_support::SolidImage(800, 600, Argb(255, 200, 0, 0));
  titleScreen->hiscoresImage = test_support::SolidImage(800, 600, Argb(255, 0, 0, 200));
  titleScreen->creditsImage = titleScreen->hiscoresImage;
  for (const SubScreen& screen : kScreens) {
    std::vector<uint32_t> corner;
    std::vector<float> menuAlpha;
    headless::KeyPressAt(headless::FrameNumber() + kFade + 3, KEY_ENTER);
    titleScreen->Prepare();
    headless::SetFrameCap(headless::FrameNumber() + 400);
    const int start = headless::FrameNumber();
    headless::SetFrameCallback([&](int frame) {
      corner.push_back(test_support::ScreenPixel(790, 10));
      if (frame - start > kFade) menuAlpha.push_back(optionsWindow->alpha);
    });
    EXPECT_EQ(screen.run(), 0);
    headless::SetFrameCallback(nullptr);
    // From the title at 0.98 and the screen's picture at 0.02 (the cleared or kept screen
    // under them is the title picture of the frame before).
    EXPECT_GT(test_support::Red(corner[0]), 180) << screen.name;
    EXPECT_LT(test_support::Blue(corner[0]), 20) << screen.name;
    EXPECT_EQ(test_support::Red(corner[kFade - 1]), 0) << screen.name;
    EXPECT_EQ(test_support::Blue(corner[kFade - 1]), 200) << screen.name;
    EXPECT_EQ(test_support::Red(corner.back()), 200) << screen.name;
    EXPECT_GT(titleScreen->alpha, 1.0f);
    EXPECT_LT(titleScreen->alpha, 1.03f);
    EXPECT_GT(optionsWindow->alpha, 1.0f);
    EXPECT_LT(optionsWindow->alpha, 1.03f);
    EXPECT_EQ(optionsWindow->state, TOptionsWindow::kOptions);
    ASSERT_FALSE(menuAlpha.empty());
    TSpark::destroyAll();
  }
}

TEST_F(TitleSubScreens, HiscoresRunTheirThreeTablesWhateverTheirSize) {
  // 12 quest entries, 3 endless, none in time attack: every table runs its six seconds.
  for (int i = 0; i < 12; ++i)
    hiscore->add(u"ilse", 1000 + i, 0, HISCORE_QUEST, u"1 Mar 2026", u"null");
  for (int i = 0; i < 3; ++i)
    hiscore->add(u"wren", 500 + i, 0, HISCORE_ENDLESS, u"1 Mar 2026", u"level_01.tsc");
  headless::SetSparseDrawing(10);  // the tables' clock is what counts, not their pixels
  const int32_t start = MilliSecs();
  const Run r = RunScreen(kScreens[0], [](int) {}, 2000);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.answer, 0);
  EXPECT_EQ(titleScreen->choice, 0);
  // Three tables of a little over 6 s from entry, the fade-in within the first.
  const int32_t elapsed = ElapsedMs(MilliSecs(), start);
  EXPECT_GT(elapsed, 18000 + 850);
  EXPECT_LT(elapsed, 18000 + 850 + 100);
}

TEST_F(TitleSubScreens, CreditsRunSixteenPagesAndTheirEndWinsOverACloseRequest) {
  int pagesEnded = 0;
  int32_t pageStart = 0;
  bool display = false;
  titleScreen->Prepare();
  headless::SetFrameCap(headless::FrameNumber() + 6000);
  headless::SetSparseDrawing(10);  // the page clock is what counts, not the pixels
  // Follows the page clock from outside; the close request comes in the frame in which the
  // last page ends.
  headless::SetFrameCallback([&](int frame) {
    if (!display && titleScreen->alpha >= 1.0f) {
      display = true;
      pageStart = MilliSecs();
      return;
    }
    if (!display || pagesEnded == 16) return;
    if (ElapsedMs(MilliSecs(), pageStart) > 5000) {
      ++pagesEnded;
      pageStart = MilliSecs();
      if (pagesEnded == 16) headless::CloseRequestAt(frame);
    }
  });
  EXPECT_EQ(titleScreen->showCredits(), 0);
  headless::SetFrameCallback(nullptr);
  EXPECT_EQ(pagesEnded, 16);
  EXPECT_EQ(titleScreen->choice, 0);
  EXPECT_EQ(titleScreen->terminateRequested, 0);
  EXPECT_GT(optionsWindow->alpha, 1.0f);
}

// The title on its main menu, left alone: credits after a little more than 5.5 s of stillness,
// hiscores 5.5 s after they return, then nothing, then the credits again.
TEST_F(TitleSubScreens, TheIdleTitleShowsCreditsThenHiscoresThenNothing) {
  ASSERT_EQ(profile->NewProfile(u"wren"), 1);
  profile->SelectProfile(u"wren");
  headless::SetFrameCap(headless::FrameNumber() + 12000);
  // Which picture the title shows, by the frame: the hiscores and credits backgrounds are told
  // apart by what the screens draw over the title's alpha.
  std::vector<std::pair<int32_t, char>> changes;  // (ms, 't' title 'h' hiscores 'c' credits)
  char showing = 't';
  int credits = 0;
  const int32_t start = MilliSecs();
  titleScreen->Prepare();
  // The screens are told apart by their backgrounds: marked pictures in place of the shipped.
  titleScreen->creditsImage = test_support::SolidImage(800, 600, Argb(255, 0, 200, 0));
  titleScreen->hiscoresImage = test_support::SolidImage(800, 600, Argb(255, 0, 0, 200));
  headless::SetFrameCallback([&](int frame) {
    const uint32_t p = test_support::ScreenPixel(5, 595);
    char now = showing;
    if (test_support::Green(p) == 200 && test_support::Red(p) == 0) now = 'c';
    else if (test_support::Blue(p) == 200 && test_support::Red(p) == 0) now = 'h';
    else if (optionsWindow->alpha >= 1.0f && titleScreen->alpha >= 1.0f) now = 't';
    if (now == showing) return;
    changes.push_back({ElapsedMs(MilliSecs(), start), now});
    showing = now;
    // Each screen is left soon after it shows; the second credits end the run.
    if (now == 'c' && ++credits == 2) headless::CloseRequestAt(frame + 1);
    else if (now != 't') headless::KeyPressAt(frame + 5, KEY_ENTER);
  });
  // The close request comes in the second credits' fade-in: the title quits once they return.
  EXPECT_THROW(titleScreen->show(), ProgramEnded);
  headless::SetFrameCallback(nullptr);
  EXPECT_EQ(titleScreen->terminateRequested, 1);
  ASSERT_GE(changes.size(), 5u);
  EXPECT_EQ(changes[0].second, 'c');
  EXPECT_EQ(changes[1].second, 't');
  EXPECT_EQ(changes[2].second, 'h');
  EXPECT_EQ(changes[3].second, 't');
  EXPECT_EQ(changes[4].second, 'c');
  // Stillness between the title's return and the next screen: 5.5 s, then 5.5 s of nothing
  // and 5.5 s more.
  const int32_t toHiscores = changes[2].first - changes[1].first;
  const int32_t toCredits = changes[4].first - changes[3].first;
  EXPECT_GT(toHiscores, 5500);
  EXPECT_LT(toHiscores, 5500 + 1000);
  EXPECT_GT(toCredits, 11000);
  EXPECT_LT(toCredits, 11000 + 1000);
}

// The title on its main menu, left alone, brings on the credits and then the hiscores; the
// menu fades back in with the title, polled all the while, its buttons lit under the pointer.
// A click on it in any frame of that fade is the menu's command once the fade has ended: the
// options open then, not before, and the fade runs its whole length. On a loaded machine that
// fade takes many seconds, and every click on the lit menu counts.
TEST_F(TitleSubScreens, AClickOnTheMenuWhileAnIdleScreenFadesBackActsOnceTheFadeEnds) {
  ASSERT_EQ(profile->NewProfile(u"wren"), 1);
  profile->SelectProfile(u"wren");
  headless::SetSparseDrawing(10);  // the frames and the menu's state count, not the pixels
  struct Case {
    const char* name;
    int screen;     // the idle screen whose fade back is clicked: 1 the credits, 2 the hiscores
    int fadeFrame;  // the frame of that fade whose poll takes the press (51 is its last)
  };
  const Case cases[] = {
      {"credits, early in the fade", 1, 5},
      {"credits, halfway", 1, 25},
      {"credits, the frame before the last", 1, 50},
      {"credits, the last frame", 1, 51},
      {"hiscores, halfway", 2, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int screens = 0;       // idle screens brought on
    bool fading = false;   // within a fade back to the menu
    int fadeFrames = 0;    // frames of the fade back clicked
    int fadeEnd = -1;      // the frame that ended it
    int openedAt = -1;     // the first frame that showed the options
    bool closed = false;
    int ended = 0;
    headless::SetFrameCap(headless::FrameNumber() + 1500);
    headless::SetFrameCallback([&](int frame) {
      const float menuAlpha = optionsWindow->alpha;
      const bool menuShown = menuAlpha >= 1.0f && titleScreen->alpha >= 1.0f;
      if (optionsWindow->state == TOptionsWindow::kOptions && openedAt < 0 && fadeEnd >= 0)
        openedAt = frame;
      if ((openedAt >= 0 || (fadeEnd >= 0 && frame > fadeEnd + 10)) && !closed) {
        headless::CloseRequestAt(frame);
        closed = true;
      }
      if (fading) {
        if (screens == c.screen) {
          ++fadeFrames;
          EXPECT_EQ(optionsWindow->state, TOptionsWindow::kMainMenu) << "fade frame " << fadeFrames;
          if (fadeFrames == c.fadeFrame) headless::MouseClickAt(frame, 1);
        }
        if (menuAlpha >= 1.0f) {
          fading = false;
          if (screens == c.screen) fadeEnd = frame;
        }
        return;
      }
      // Back on the menu, still: the next idle screen comes in the next frame, and Enter, hit
      // beforehand, ends its display at once.
      if (menuShown && optionsWindow->state == TOptionsWindow::kMainMenu && screens < c.screen &&
          ended == screens) {
        ButtonPtr options = data->GetButton(menu_keys::kOptions);
        ASSERT_TRUE(options);
        headless::MouseMoveAt(frame, static_cast<int>(options->dim->x),
                              static_cast<int>(options->dim->y));
        headless::AdvanceClock(5600);
        headless::KeyPressAt(frame + 1, KEY_ENTER);
        ++screens;
      } else if (screens > ended && menuAlpha < 1.0f) {
        // The display has ended: the menu fades in again from 0 with the title.
        ++ended;
        fading = true;
        if (screens == c.screen) {
          ++fadeFrames;
          if (fadeFrames == c.fadeFrame) headless::MouseClickAt(frame, 1);
        }
      }
    });
    // The menu of the run before is not taken for this one's, shown before its fade-in.
    optionsWindow->alpha = 0.0f;
    titleScreen->Prepare();
    EXPECT_THROW(titleScreen->show(), ProgramEnded);
    headless::SetFrameCallback(nullptr);
    headless::ClearScript();
    TSpark::destroyAll();
    EXPECT_EQ(screens, c.screen);
    EXPECT_EQ(fadeFrames, 51);
    ASSERT_GE(fadeEnd, 0);
    ASSERT_GE(openedAt, 0) << "the click was lost: the options never opened";
    EXPECT_LE(openedAt, fadeEnd + 2);
  }
}

// The credits opened from the options fade back to the options screen; its Hiscores button,
// clicked halfway through that fade, opens the hiscores once the fade has ended, though the
// title tests for it before it runs the credits.
TEST_F(TitleSubScreens, AClickOnTheOptionsWhileTheCreditsFadeBackActsOnceTheFadeEnds) {
  ASSERT_EQ(profile->NewProfile(u"wren"), 1);
  profile->SelectProfile(u"wren");
  headless::SetFrameCap(headless::FrameNumber() + 1500);
  headless::SetSparseDrawing(10);
  const auto centre = [](int id, int& x, int& y) {
    ButtonPtr b = data->GetButton(id);
    ASSERT_TRUE(b) << id;
    x = static_cast<int>((b->dim->Left() + b->dim->Right()) / 2);
    y = static_cast<int>((b->dim->Top() + b->dim->Bottom()) / 2);
  };
  const auto click = [&](int id, int frame) {
    int x = 0, y = 0;
    centre(id, x, y);
    headless::MouseMoveAt(frame, x, y);
    headless::MouseClickAt(frame, 1);
  };
  int step = 0;
  int fadeFrames = 0;
  int fadeEnd = -1;
  int hiscoresAt = -1;
  headless::SetFrameCallback([&](int frame) {
    const bool menuShown = optionsWindow->alpha >= 1.0f && titleScreen->alpha >= 1.0f;
    switch (step) {
      case 0:  // the main menu: Options
        if (menuShown && optionsWindow->state == TOptionsWindow::kMainMenu) {
          click(menu_keys::kOptions, frame);
          step = 1;
        }
        break;
      case 1:  // the options: Credits, their pages ended by an Enter hit beforehand
        if (menuShown && optionsWindow->state == TOptionsWindow::kOptions) {
          click(menu_keys::kCredits, frame);
          headless::KeyPressAt(frame + 1, KEY_ENTER);
          step = 2;
        }
        break;
      case 2:  // the credits fade back, the options screen fading in with the title
        if (optionsWindow->alpha >= 1.0f) break;
        step = 3;
        [[fallthrough]];
      case 3:
        ++fadeFrames;
        EXPECT_EQ(optionsWindow->state, TOptionsWindow::kOptions);
        if (fadeFrames == 25) click(menu_keys::kHiscores, frame);
        if (optionsWindow->alpha >= 1.0f) {
          fadeEnd = frame;
          step = 4;
        }
        break;
      case 4:  // the next screen, the hiscores, fades in from the title
        if (titleScreen->alpha < 1.0f) {
          hiscoresAt = frame;
          headless::CloseRequestAt(frame);
          step = 5;
        } else if (frame > fadeEnd + 10) {
          headless::CloseRequestAt(frame);
          step = 5;
        }
        break;
      default:
        break;
    }
  });
  titleScreen->Prepare();
  EXPECT_THROW(titleScreen->show(), ProgramEnded);
  headless::SetFrameCallback(nullptr);
  EXPECT_EQ(fadeFrames, 51);
  ASSERT_GE(fadeEnd, 0) << "the credits did not fade back";
  ASSERT_GE(hiscoresAt, 0) << "the click was lost: the hiscores never came";
  EXPECT_LE(hiscoresAt, fadeEnd + 2);
}

}  // namespace

namespace {

// The title loop driven by clicks: options, hiscores, back, credits, back; each screen returns
// to the options screen it was opened from.
TEST_F(TitleSubScreens, FromTheOptionsBothScreensRunAndReturnToTheOptions) {
  ASSERT_EQ(profile->NewProfile(u"wren"), 1);
  profile->SelectProfile(u"wren");
  headless::SetFrameCap(headless::FrameNumber() + 3000);
  titleScreen->creditsImage = test_support::SolidImage(800, 600, Argb(255, 0, 200, 0));
  titleScreen->hiscoresImage = test_support::SolidImage(800, 600, Argb(255, 0, 0, 200));
  auto click = [](int id, int frame) {
    ButtonPtr b = data->GetButton(id);
    if (!b) return;
    headless::MouseMoveAt(frame + 1, static_cast<int>((b->dim->Left() + b->dim->Right()) / 2),
                          static_cast<int>((b->dim->Top() + b->dim->Bottom()) / 2));
    headless::MouseClickAt(frame + 2, 1);
  };
  int step = 0;
  int wait = 0;
  std::vector<int32_t> statesAfter;
  headless::SetFrameCallback([&](int frame) {
    const uint32_t p = test_support::ScreenPixel(5, 595);
    const bool hiscores = test_support::Blue(p) == 200 && test_support::Red(p) == 0;
    const bool credits = test_support::Green(p) == 200 && test_support::Red(p) == 0;
    const bool menuShown = optionsWindow->alpha >= 1.0f && titleScreen->alpha >= 1.0f;
    if (wait > 0) {
      --wait;
      return;
    }
    const auto next = [&] {
      ++step;
      wait = 5;
    };
    switch (step) {
      case 0: if (menuShown) { click(menu_keys::kOptions, frame); next(); } break;
      case 1: if (menuShown && optionsWindow->state == TOptionsWindow::kOptions) { click(menu_keys::kHiscores, frame); next(); } break;
      case 2: if (hiscores) { headless::KeyPressAt(frame + 1, KEY_ENTER); next(); } break;
      case 3: if (menuShown) { statesAfter.push_back(optionsWindow->state); click(menu_keys::kCredits, frame); next(); } break;
      case 4: if (credits) { headless::KeyPressAt(frame + 1, KEY_ENTER); next(); } break;
      case 5: if (menuShown) { statesAfter.push_back(optionsWindow->state); headless::CloseRequestAt(frame + 1); next(); } break;
      default: break;
    }
  });
  titleScreen->Prepare();
  EXPECT_THROW(titleScreen->show(), ProgramEnded);
  EXPECT_EQ(step, 6);
  EXPECT_EQ(statesAfter,
            (std::vector<int32_t>{TOptionsWindow::kOptions, TOptionsWindow::kOptions}));
}

}  // namespace
