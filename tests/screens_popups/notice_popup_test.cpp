// The notices about the player's files as the game's own popups: a failed save waits until a
// screen shows it over its last picture, with the file and the cause, until OK; it is shown
// once, and before the popups are loaded a message box says it instead.
#include "screens/popups/notice_popup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "services/save_notices.h"
#include "platform/video/drawing/image_font.h"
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

// The keys pressed and the text typed on a notice are its own: none is left for the screen
// below (a level told of a file over its first frame would take an Escape or P and pause).
TEST_F(NoticePopup, KeysPressedOnANoticeAreGoneWhenItCloses) {
  popupManager = std::make_shared<TPopupManager>();
  popupManager->Load();
  NoteFailedSave(SAVED_OPTIONS, "/h/Library/Preferences/.Glyphor/data/options.tsc", EACCES);
  const int start = headless::FrameNumber();
  for (int key : {KEY_ESCAPE, KEY_P, KEY_G}) headless::KeyPressAt(start + 10, key);
  headless::TypeAt(start + 10, u"p");
  headless::MouseMoveAt(start + 20, 400, 408);
  headless::MouseClickAt(start + 22, 1);
  ShowWaitingNotices();
  EXPECT_GT(headless::FrameNumber(), start + 22);  // closed by OK
  for (int key : {KEY_ESCAPE, KEY_P, KEY_G}) EXPECT_EQ(KeyHit(key), 0) << key;
  EXPECT_EQ(GetChar(), 0);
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

// The panel's pixels of a notice of `lines` once it is fully shown, after `wheel` notches of the
// wheel (negative: down); then OK closes it. Returns the frames shown.
int ShownNotice(std::vector<uint32_t>& pixels, int wheel = 0) {
  const int start = headless::FrameNumber();
  if (wheel != 0) headless::MouseWheelAt(start + 12, wheel);
  headless::MouseMoveAt(start + 20, 400, 408);
  headless::MouseClickAt(start + 22, 1);
  pixels.clear();
  headless::SetFrameCallback([&](int frame) {
    if (frame != start + 15) return;
    for (int y = 150; y < 450; ++y)
      for (int x = 200; x < 600; ++x) pixels.push_back(ScreenPixel(x, y));
  });
  ShowWaitingNotices();
  headless::SetFrameCallback(nullptr);
  return headless::FrameNumber() - start;
}

// Thirty notices waiting together are one popup with one OK, which a wheel scrolls down to the
// last line of the last notice.
TEST_F(NoticePopup, NoticesWaitingTogetherAreShownInOnePopupThatScrolls) {
  popupManager = std::make_shared<TPopupManager>();
  popupManager->Load();
  SetClsColor(20, 30, 90);
  std::vector<std::vector<String>> notices;
  for (int i = 0; i < 30; ++i)
    notices.push_back({u"The profile \"player" + FromInt(i) + u"\" could not be read:",
                       u"its file is damaged."});
  notices.push_back({u"The thirty-first notice,", u"its own last line."});
  auto queue = [&notices] {
    for (const std::vector<String>& lines : notices) NoteForPlayer(lines);
  };
  queue();
  std::vector<uint32_t> top, scrolled, bottom, lastLines;
  Cls();
  const int frames = ShownNotice(top);
  EXPECT_LT(frames, 60);  // one OK ended them all
  EXPECT_FALSE(NoticesWaiting());
  queue();
  Cls();
  ShownNotice(scrolled, -3);
  EXPECT_NE(top, scrolled);  // the wheel showed later lines

  // Scrolled as far as the wheel goes, the text is that of a popup of the last lines alone.
  SetImageFont(popupManager->font);
  const std::vector<String> text = NoticeText(notices, kNoticeTextWidth);
  ASSERT_GT(text.size(), static_cast<size_t>(kNoticeShownLines));
  queue();
  Cls();
  ShownNotice(bottom, -1000);
  NoteForPlayer(std::vector<String>(text.end() - kNoticeShownLines, text.end()));
  Cls();
  ShownNotice(lastLines);
  ASSERT_EQ(bottom.size(), lastLines.size());
  const int columnLeft = 400 - kNoticeTextWidth / 2, columnRight = 400 + kNoticeTextWidth / 2;
  int differ = 0;
  for (int y = 150; y < 450; ++y)
    for (int x = columnLeft; x <= columnRight; ++x) {
      const size_t at = static_cast<size_t>((y - 150) * 400 + (x - 200));
      if (bottom[at] != lastLines[at]) ++differ;
    }
  EXPECT_EQ(differ, 0) << "the last lines are not in view";
  EXPECT_NE(bottom, scrolled);
}

// Every line of a notice is broken to the panel: a long profile name, a long path without a
// "/", a long word; the text never runs past the column it shares with a short notice.
TEST_F(NoticePopup, EveryLineIsBrokenToThePanelsWidth) {
  popupManager = std::make_shared<TPopupManager>();
  popupManager->Load();
  SetImageFont(popupManager->font);
  const String longName(251, u'n');
  const std::vector<std::vector<String>> notices = {
      {u"The profile \"" + longName + u"\" could not be read:", u"its file is damaged."},
      {u"a few short words then " + String(300, u'w'), u"/" + String(120, u'p') + u"/x/y"}};
  const std::vector<String> text = NoticeText(notices, kNoticeTextWidth);
  String together;
  for (const String& line : text) {
    EXPECT_LE(TextWidth(line), kNoticeTextWidth) << ToUtf8(line);
    together += line;
  }
  // Nothing is lost in the breaking but the spaces it broke at.
  String expected;
  for (const auto& notice : notices)
    for (const String& line : notice) expected += line;
  auto noSpaces = [](String t) {
    t.erase(std::remove(t.begin(), t.end(), u' '), t.end());
    return t;
  };
  EXPECT_EQ(noSpaces(together), noSpaces(expected));

  // On screen: outside the text's column the panel is as it is under a short notice.
  SetClsColor(20, 30, 90);
  Cls();
  std::vector<uint32_t> shortOne, longOne;
  NoteForPlayer({u"The profile \"ann\" could not be read:"});
  ShownNotice(shortOne);
  Cls();
  NoteForPlayer({u"The profile \"" + longName + u"\" could not be read:"});
  ShownNotice(longOne);
  ASSERT_EQ(shortOne.size(), longOne.size());
  const int columnLeft = 400 - kNoticeTextWidth / 2, columnRight = 400 + kNoticeTextWidth / 2;
  int differ = 0;
  for (int y = 150; y < 450; ++y)
    for (int x = 200; x < 600; ++x) {
      const size_t at = static_cast<size_t>((y - 150) * 400 + (x - 200));
      if ((x < columnLeft - 2 || x > columnRight + 2) && shortOne[at] != longOne[at]) ++differ;
    }
  EXPECT_EQ(differ, 0);
}

// A notice long enough to scroll keeps every line clear of the arrows beside it: between the
// ink of its widest lines and the arrows stands at least a letter's width of bare parchment.
TEST_F(NoticePopup, AScrollingNoticesLinesStandClearOfItsArrows) {
  popupManager = std::make_shared<TPopupManager>();
  popupManager->Load();
  SetClsColor(20, 30, 90);
  auto shown = [](const std::vector<std::vector<String>>& notices) {
    for (const std::vector<String>& notice : notices) NoteForPlayer(notice);
    std::vector<uint32_t> pixels;
    Cls();
    ShownNotice(pixels);
    return pixels;
  };
  const std::vector<uint32_t> bare = shown({{u""}});
  const std::vector<uint32_t> arrowsOnly = shown(std::vector<std::vector<String>>(30, {u"a"}));
  // Lines as wide as the notice breaks them: long words of wide and narrow letters, long paths.
  std::vector<std::vector<String>> wide;
  for (const char16_t letter : {u'w', u'm', u'o', u'i'})
    wide.push_back({String(400, letter), u"/tmp/" + String(120, letter) + u"/Library/Preferences"});
  const std::vector<uint32_t> withText = shown(wide);
  ASSERT_EQ(bare.size(), withText.size());
  ASSERT_EQ(arrowsOnly.size(), withText.size());
  // Right of the short lines, above the OK button.
  int arrowsLeft = 600, textRight = 0;
  for (int y = 160; y < 390; ++y)
    for (int x = 420; x < 600; ++x) {
      const size_t at = static_cast<size_t>((y - 150) * 400 + (x - 200));
      if (arrowsOnly[at] != bare[at]) arrowsLeft = std::min(arrowsLeft, x);
      if (withText[at] != arrowsOnly[at]) textRight = std::max(textRight, x);
    }
  ASSERT_LT(arrowsLeft, 600) << "no arrows";
  ASSERT_GT(textRight, 500) << "no wide line";
  EXPECT_GE(arrowsLeft - textRight - 1, 10) << "text to x " << textRight << ", arrows from x " << arrowsLeft;
}

}  // namespace
}  // namespace popups_test
