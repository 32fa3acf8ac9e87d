// The title's hiscores and credits screens run from a freshly prepared title, with the inputs
// scripted from their start.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/common/errors.h"
#include "platform/headless/headless.h"
#include "program/title_screen.h"
#include "program_title/title_fixtures.h"
#include "screens/menu/options_window.h"
#include "toolkit/spark.h"

namespace title_test {

inline constexpr int kFade = 51;  // frames of a cross-fade

// One of the two screens, as the title calls it.
struct SubScreen {
  const char* name;
  std::function<int32_t()> run;
};
inline const SubScreen kScreens[] = {
    {"hiscores", [] { return titleScreen->showHiscores(1); }},
    {"credits", [] { return titleScreen->showCredits(); }},
};

class TitleSubScreens : public testing::Test {
 protected:
  void SetUp() override {
    title_test::MakeSingletons();
    title_test::LoadTitleResources();
    optionsWindow->SetState(TOptionsWindow::kOptions, 1, 229, 200);
    titleScreen->playMusic();
  }
  void TearDown() override {
    headless::SetFrameCallback(nullptr);
    TSpark::destroyAll();
  }
  struct Run {
    bool ended = false;      // the program ended inside
    int32_t answer = -1;
    int displayFrames = 0;   // frames between the two fades
    int frames = 0;
  };
  // Runs a screen from a freshly prepared title; inputs are scripted relative to its start.
  static Run RunScreen(const SubScreen& screen, const std::function<void(int start)>& script,
                       int cap = 800) {
    titleScreen->Prepare();
    const int start = headless::FrameNumber();
    headless::SetFrameCap(start + cap);
    script(start);
    Run r;
    int opaque = 0;
    headless::SetFrameCallback([&](int) {
      if (titleScreen->alpha >= 1.0f) ++opaque;
    });
    try {
      r.answer = screen.run();
    } catch (const ProgramEnded&) {
      r.ended = true;
    }
    headless::SetFrameCallback(nullptr);
    headless::ClearScript();
    r.frames = headless::FrameNumber() - start;
    // The last frame of each fade also leaves the alpha at 1 or above.
    r.displayFrames = opaque - (r.ended ? 1 : 2);
    return r;
  }
};

}  // namespace title_test
