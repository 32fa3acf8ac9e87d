// The notices about the player's files as the game's own popups: a failed save waits until a
// screen shows it over its last picture, with the file and the cause, until OK; it is shown
// once, and before the popups are loaded a message box says it instead.
#include "screens/popups/notice_popup.h"

#include <cerrno>
#include <cstdlib>

#include "services/save_notices.h"
#include "popups_fixtures.h"

namespace popups_test {
namespace {

class NoticePopup : public testing::Test {
 protected:
  void SetUp() override {
    test_support::OpenScreen();
    mouse = std::make_shared<TMouse>();
    headless::SetFrameCap(headless::FrameNumber() + 600);
  }
  void TearDown() override { headless::SetFrameCallback(nullptr); }
};

TEST_F(NoticePopup, AFailedSaveIsShownOnceOverTheLastPictureUntilOk) {
  popupManager = std::make_shared<TPopupManager>();
  popupManager->Load();
  // The scene the screen left: one colour.
  SetClsColor(20, 30, 90);
  Cls();
  NoteFailedSave(SAVED_PROFILE, "/home/player/Library/Preferences/.Glyphor/profiles-levelpack/tess.dat", ENOSPC);
  NoteFailedSave(SAVED_PROFILE, "/home/player/Library/Preferences/.Glyphor/profiles-levelpack/tess.dat", ENOSPC);
  ASSERT_TRUE(NoticesWaiting());

  const int start = headless::FrameNumber();
  // OK is centred under the text, near the panel's foot.
  headless::MouseMoveAt(start + 20, 400, 408);
  headless::MouseClickAt(start + 22, 1);
  uint32_t panel = 0, outside = 0;
  headless::SetFrameCallback([&](int frame) {
    if (frame != start + 15) return;
    panel = ScreenPixel(400, 200);
    outside = ScreenPixel(100, 100);
    if (const char* keep = std::getenv("MIRETHORN_NOTICE_PICTURE")) headless::CaptureBackBufferPNG(keep);
  });
  const size_t boxes = headless::MessageBoxes().size();
  ShowWaitingNotices();
  const int frames = headless::FrameNumber() - start;
  EXPECT_GT(frames, 22);
  EXPECT_LT(frames, 60);  // ended by OK and the fade-out
  EXPECT_EQ(headless::MessageBoxes().size(), boxes);
  EXPECT_EQ(outside, Argb(255, 20, 30, 90));  // the scene stays around the panel
  EXPECT_NE(panel, outside);
  EXPECT_FALSE(NoticesWaiting());

  // Nothing waits: no frame is shown.
  ShowWaitingNotices();
  EXPECT_EQ(headless::FrameNumber(), start + frames);
}

TEST_F(NoticePopup, BeforeThePopupsAreLoadedAMessageBoxSaysIt) {
  popupManager = nullptr;
  NoteFailedSave(SAVED_OPTIONS, "/h/Library/Preferences/.Glyphor/data/options.tsc", EACCES);
  const size_t boxes = headless::MessageBoxes().size();
  ShowWaitingNotices();
  ASSERT_EQ(headless::MessageBoxes().size(), boxes + 1);
  EXPECT_EQ(headless::MessageBoxes().back().text,
            u"The options could not be saved.\nPermission denied:\n/h/Library/Preferences/.Glyphor/data\n"
            u"/options.tsc\n\nThe file could not be made.\n"
            u"Free some space or make the folder writable,\nand the next save will try again.");
  EXPECT_FALSE(NoticesWaiting());
}

}  // namespace
}  // namespace popups_test
