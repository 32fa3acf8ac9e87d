// Start-up's steps over the built game folder from the loading screen to the title, run headless
// without a single message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/data_folders.h"
#include "services/mouse.h"
#include "services/sfx.h"
#include "services/song_manager.h"
#include "game/board/board_manager.h"
#include "game/levels/captions.h"
#include "platform/common/errors.h"
#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "platform/input/mouse_pointer.h"
#include "profiles/profile_manager.h"
#include "program/gallery.h"
#include "screens/menu/options_window.h"
#include "program/loading.h"
#include "program/title_screen.h"
#include "program_title/title_fixtures.h"
#include "support/game_fixtures.h"
#include "toolkit/container.h"
#include "toolkit/font.h"
#include "toolkit/spark.h"

namespace {

// Start-up from hiding the pointer to the portal screens, then the title until its menu shows:
// everything the game folder ships loads without a notice or a missing-picture line.
TEST(StartUp, RunsFromTheLoadingScreenIntoTheTitleWithoutAMessage) {
  title_test::MakeSingletons();
  ASSERT_EQ(profile->NewProfile(u"wren"), 1);
  headless::SetFrameCap(headless::FrameNumber() + 5000);
  const int messagesBefore = static_cast<int>(headless::MessageBoxes().size());
  const std::string out = test_support::Output([] {
    HideMouse();
    loading->setup();
    loading->fadeInBg();
    loading->loadEverything();
    mouse->loadCursor("gfx/gui/kursor.png", 14, 6);
    loading->PortalScreens();
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(static_cast<int>(headless::MessageBoxes().size()), messagesBefore);
  EXPECT_EQ(titleScreen->musicPlaying, 1);
  // The title until its menu has faded in, then a quit through the exit confirmation.
  bool menuShown = false;
  headless::SetFrameCallback([&](int) {
    if (optionsWindow->alpha >= 1.0f && !menuShown) {
      menuShown = true;
      headless::CloseRequestAt(headless::FrameNumber() + 1);
    }
  });
  titleScreen->Prepare();
  EXPECT_THROW(titleScreen->show(), ProgramEnded);
  headless::SetFrameCallback(nullptr);
  EXPECT_TRUE(menuShown);
  EXPECT_EQ(optionsWindow->greeting->text, u"wren");
  EXPECT_EQ(static_cast<int>(headless::MessageBoxes().size()), messagesBefore);
}

}  // namespace
