// The options screens: volume steps in single precision with their bars, the music under the
// menu and the sample sound, the full-screen box and its switches, and the back button.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "services/song_manager.h"
#include "game/pieces/blocks_manager.h"
#include "menu_fixtures.h"
#include "screens/menu/menu_keys.h"
#include "screens/menu/volume_bar.h"

namespace {

using menu_test::kClickLevel;
using menu_test::kSampleLevel;
using menu_test::MenuWindow;
using test_support::Argb;
using test_support::ScreenPixel;
using test_support::SolidImage;

// A pure green that nothing else on the options screens draws, so a pixel of this colour can only
// come from a volume segment.
constexpr uint32_t kSegmentColour = Argb(255, 0, 255, 0);

class OptionsScreens : public MenuWindow {
 protected:
  void SetUp() override {
    MenuWindow::SetUp();
    // A segment that nothing else on the screen shows.
    optionsWindow->volumeSegment = SolidImage(11, 20, kSegmentColour);
    // The segment's handle is centred here. Segments then tests one pixel at each segment's x on
    // the bar's row.
    MidHandleImage(optionsWindow->volumeSegment);
  }
  // Segments of the bar whose centres lie on row y, counted on the last frame shown.
  static int Segments(int y) {
    // The result is the highest index i whose probe pixel shows the segment colour, not a count of
    // matches. A gap in the bar would still report its last segment.
    int n = 0;
    for (int i = 1; i < 60; ++i) {
      const int cx = TOptionsWindow::kOriginX + 100 + 13 * i;
      // The loop stops at x 800, so no probe is made past the right edge of the screen.
      if (cx >= 800) break;
      if (ScreenPixel(cx, y) == kSegmentColour) n = i;
    }
    return n;
  }
  // Screen coordinates for one volume row: the x of the minus and plus buttons, the y to click,
  // and the y where the bar is checked.
  struct Row {
    int minusX, plusX, buttonY, barY;
  };
  // Screen state 1 puts the rows 87 pixels lower than state 7 (300 against 213). The bar's row is
  // always one pixel above the button's.
  static Row MusicRow(int state) { return {304, 497, state == 1 ? 300 : 213, state == 1 ? 299 : 212}; }
  static Row SoundRow(int state) { return {304, 497, state == 1 ? 360 : 273, state == 1 ? 359 : 272}; }
};

TEST_F(OptionsScreens, VolumeStepsAreSinglePrecisionWithTheirBars) {
  struct Case {
    const char* name;
    float start;
    bool up;
    std::vector<float> values;   // after each click
    std::vector<int> segments;   // shown after each click
  };
  const Case cases[] = {
      {"down from 0.5 to the floor", 0.5f, false,
       {0x1.99999ap-2f, 0x1.333334p-2f, 0x1.99999cp-3f, 0x1.99999ep-4f, 0.001f, 0.001f},
       {4, 3, 2, 1, 0, 0}},
      {"up from the floor to 1", 0.001f, true,
       {0x1.9db22ep-4f, 0x1.9ba5e4p-3f, 0x1.343958p-2f, 0x1.9a9fbep-2f, 0x1.008312p-1f,
        0x1.33b646p-1f, 0x1.66e97ap-1f, 0x1.9a1caep-1f, 0x1.cd4fe2p-1f, 1.0f, 1.0f},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}},
      {"0.7 up", 0.7f, true, {0.800000012f}, {8}},
      {"0.7 down", 0.7f, false, {0.599999964f}, {5}},
      {"above 1 up", 1.5f, true, {1.0f}, {10}},
      {"above 1 down stays above", 1.5f, false, {1.4f}, {13}},  // 1.39999998
      {"negative up stays negative", -0.5f, true, {-0.4f}, {0}},
      {"negative down goes to the floor", -0.5f, false, {0.001f}, {0}},
      {"NaN up goes to 1", std::numeric_limits<float>::quiet_NaN(), true, {1.0f}, {10}},
      {"NaN down goes to the floor", std::numeric_limits<float>::quiet_NaN(), false, {0.001f},
       {0}},
  };
  // Every case is run on both screens and on both channels: 2 × 2 × 10 runs, each scripted click
  // by click.
  for (int state : {1, 7}) {
    for (bool music : {true, false}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", state " << state
                                        << (music ? ", music" : ", sound"));
        // A reference to the field under test, so each check reads the value the click just wrote.
        float& vol = music ? options->musicVol : options->soundVol;
        // Both volumes are reset before each case, so the channel not under test always starts at
        // 0.5 and a previous case leaves nothing behind.
        options->musicVol = 0.5f;
        options->soundVol = 0.5f;
        vol = c.start;
        // The screen is opened only after the start value is set, so the first click steps from
        // exactly c.start.
        Open(state, 1);
        const Row row = music ? MusicRow(state) : SoundRow(state);
        for (size_t i = 0; i < c.values.size(); ++i) {
          ClickAt(c.up ? row.plusX : row.minusX, row.buttonY);
          // An exact float comparison: each step must land on the single-precision value, not
          // merely a nearby one.
          EXPECT_EQ(vol, c.values[i]) << "click " << i + 1;
          // The bar is read back from the frame shown after this click, so value and picture must
          // agree after every step.
          EXPECT_EQ(Segments(row.barY), c.segments[i]) << "click " << i + 1;
        }
      }
    }
  }
  // In memory only: nothing wrote the options file.
  EXPECT_FALSE(std::filesystem::exists(OptionsFilePath()));
}

TEST_F(OptionsScreens, BarShowsNothingForNaNOrNegativeAndStopsAtTheScreenEdge) {
  struct Case {
    const char* name;
    float volume;
    int segments;
  };
  const Case cases[] = {
      {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
      {"negative", -3.0f, 0},
      {"0.7 as a float", 0.7f, 6},
      {"1.5", 1.5f, 15},
      // Segment i ends at 229 + 100 + 13 i + 5.5: the 35th is the last on the screen.
      {"huge", 1e30f, 35},
      {"infinite", std::numeric_limits<float>::infinity(), 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pure count and the drawn bar are checked against the same number. For 1e30, segment 35
    // ends at 329 + 455 + 5.5 = 789.5, while segment 36 would end at 802.5.
    EXPECT_EQ(volume_bar::SegmentCount(c.volume, 229.0f, 5.5f), c.segments);
    options->musicVol = c.volume;
    Open(1, 1);
    // The pointer is parked in the corner, and 55 frames are run before the screen is sampled.
    PointAt(0, 0);
    HostFrames(55);
    EXPECT_EQ(Segments(299), c.segments);
  }
}

TEST_F(OptionsScreens, MusicButtonsSetTheLentStreamsChannelAndWorkWithoutOne) {
  auto song = std::make_shared<TMusicFile>();
  song->sound = app_test::ConstantSound(10000, true);
  // The constant level of 10000 makes the mixed output a direct reading of the channel volume: 0.5
  // gives about 5000.
  song->channel = PlaySound(song->sound);
  auto stream = std::make_shared<TAudioStream>();
  stream->song = song;
  options->musicVol = 0.5f;
  // With the sound volume at zero, the button's click sound adds nothing to the measured mix.
  options->soundVol = 0.0f;  // no click sound in the mix
  for (int state : {1, 7}) {
    SCOPED_TRACE(state);
    optionsWindow->levelMusic = stream;
    Open(state, 1);
    ClickAt(497, MusicRow(state).buttonY);
    EXPECT_NEAR(app_test::MixedLevel(), 10000 * options->musicVol, 1.0);
    optionsWindow->levelMusic = nullptr;
    const float before = options->musicVol;
    ClickAt(304, MusicRow(state).buttonY);
    EXPECT_EQ(options->musicVol, volume_bar::StepDown(before));
    // With nothing lent, the step down changes only the stored volume. The channel keeps playing
    // at the volume it had before the click.
    EXPECT_NEAR(app_test::MixedLevel(), 10000 * before, 1.0);  // the stream was left alone
  }
}

TEST_F(OptionsScreens, SoundButtonsPlayTheSampleAndTheClickAtTheNewVolume) {
  blocks = std::make_shared<TBlocksManager>();
  blocks->rotateSound = app_test::ConstantSound(kSampleLevel);
  struct Case {
    int state;
    bool up;
    float start;
    float after;
  };
  const Case cases[] = {
      {1, true, 0.5f, 0x1.333334p-1f}, {1, false, 0.5f, 0x1.99999ap-2f},
      {7, false, 0.05f, 0.001f},        {7, false, 0.001f, 0.001f},
      {1, false, 0.001f, 0.001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " from " << c.start);
    // Channels left over from the previous case are stopped, so the mix holds only this click's
    // sounds.
    StopAllChannels();
    options->soundVol = c.start;
    Open(c.state, 1);
    ClickAt(c.up ? 497 : 304, SoundRow(c.state).buttonY);
    EXPECT_EQ(options->soundVol, c.after);
    // Both the rotate sample and the click sound must play at the new volume. At the floor, 0.001,
    // the expected mix is almost silent.
    EXPECT_NEAR(app_test::MixedLevel(), (kSampleLevel + kClickLevel) * c.after, 1.0);
  }
}

TEST_F(OptionsScreens, TheBoxFollowsTheScreenMode) {
  for (int state : {1, 7}) {
    for (int mode : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "state " << state << " mode " << mode);
      options->screenMode = mode;
      Open(state, 1);
      // Only mode 1 shows the ticked box. Modes 0 and 2 both show the empty one, and the hidden
      // box is also disabled.
      EXPECT_EQ(Button(menu_keys::kTickedBox)->visible, mode == 1 ? 1 : 0);
      EXPECT_EQ(Button(menu_keys::kTickedBox)->enabled, mode == 1 ? 1 : 0);
      EXPECT_EQ(Button(menu_keys::kEmptyBox)->visible, mode == 1 ? 0 : 1);
      EXPECT_EQ(Button(menu_keys::kEmptyBox)->enabled, mode == 1 ? 0 : 1);
    }
  }
}

TEST_F(OptionsScreens, TheBoxSwitchesBothWaysAndSwapsInTheSameFrame) {
  for (int state : {1, 7}) {
    SCOPED_TRACE(state);
    const int boxY = state == 1 ? 408 : 321;
    options->screenMode = 2;
    Open(state, 1);
    PointAt(474, boxY);
    // One frame is run with the pointer over the box before the click is queued for the current
    // frame number, so the next HostFrame reads a click on that spot.
    HostFrame();
    headless::MouseClickAt(headless::FrameNumber(), 1);
    // HostFrame answers the key of the button pressed. In that same frame the mode becomes 1, the
    // depth 32, and the boxes trade places.
    EXPECT_EQ(HostFrame(), menu_keys::kEmptyBox);
    EXPECT_EQ(CurrentGraphics()->depth, 32);
    EXPECT_EQ(options->screenMode, 1);
    EXPECT_EQ(Button(menu_keys::kTickedBox)->visible, 1);
    EXPECT_EQ(Button(menu_keys::kEmptyBox)->visible, 0);
    HostFrame();
    // The pointer has not moved, so this click lands on the ticked box that now occupies the spot,
    // and the screen goes back to mode 0.
    headless::MouseClickAt(headless::FrameNumber(), 1);
    EXPECT_EQ(HostFrame(), menu_keys::kTickedBox);
    EXPECT_EQ(CurrentGraphics()->depth, 0);
    EXPECT_EQ(options->screenMode, 0);
    EXPECT_EQ(Button(menu_keys::kTickedBox)->visible, 0);
    EXPECT_EQ(Button(menu_keys::kEmptyBox)->visible, 1);
  }
}

TEST_F(OptionsScreens, AFailedSwitchToFullScreenChangesNothingAndSaysSo) {
  struct Case {
    const char* name;
    bool noModes;   // the display lists no 800 x 600 mode
    int failures;   // Graphics calls that answer null
  };
  const Case cases[] = {
      {"no display mode of that size", true, 0},
      {"full screen refused twice", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode list is set only for the first case. The second case keeps the default list and
    // instead makes the next two Graphics calls fail.
    if (c.noModes) headless::SetModeList({{1024, 768, 32, 60}});
    headless::FailGraphics(c.failures);
    options->screenMode = 2;
    Open(1, 1);
    PointAt(474, 408);
    HostFrame();
    headless::MouseClickAt(headless::FrameNumber(), 1);
    const std::string out =
        test_support::Output([] { EXPECT_EQ(HostFrame(), menu_keys::kEmptyBox); });
    EXPECT_NE(out.find("Full screen could not be opened; the game stays in its window."),
              std::string::npos);
    ASSERT_TRUE(CurrentGraphics());
    EXPECT_EQ(CurrentGraphics()->depth, 0);
    // After a failure the stored mode stays 2 rather than becoming 0 or 1, and the empty box is
    // still shown.
    EXPECT_EQ(options->screenMode, 2);
    EXPECT_EQ(Button(menu_keys::kEmptyBox)->visible, 1);
    EXPECT_EQ(Button(menu_keys::kTickedBox)->visible, 0);
    // The mode list is reset at the end of each case, so later cases and tests see the default
    // list.
    headless::ResetModeList();
  }
}

TEST_F(OptionsScreens, BackReturnsWithinUpdateKeepingTheAlpha) {
  struct Case {
    int state;
    int context;
    int backY;
    int after;
  };
  const Case cases[] = {{1, 2, 520, 0}, {7, 2, 368, 2}, {7, 8, 368, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " context " << c.context);
    StopAllChannels();
    optionsWindow->context = c.context;
    Open(c.state, 1);
    PointAt(400, c.backY);
    HostFrame();
    headless::MouseClickAt(headless::FrameNumber(), 1);
    // One Update is driven by hand, not through HostFrame. This shows the back button returns
    // within Update itself, and leaves Draw to be checked on its own afterwards.
    PollSystem();
    mouse->fetchState();
    optionsWindow->Update();
    const float alpha = optionsWindow->alpha;
    EXPECT_EQ(optionsWindow->result, menu_keys::kBackFromOptions);
    // From state 1 the screen goes to state 0, which shows the play button. From state 7 it takes
    // the value of context, 2 or 8.
    EXPECT_EQ(optionsWindow->state, c.after);
    for (int key : {menu_keys::kMusicDown, menu_keys::kMusicUp, menu_keys::kSoundDown,
                    menu_keys::kSoundUp, menu_keys::kTickedBox, menu_keys::kEmptyBox,
                    menu_keys::kBackFromOptions})
      EXPECT_EQ(Items(key), 0) << key;
    EXPECT_EQ(Items(c.after == 0 ? menu_keys::kPlayQuest : menu_keys::kMusicDown),
              c.after == 0 ? 1 : 0);
    EXPECT_NEAR(app_test::MixedLevel(), kClickLevel * options->soundVol, 1.0);
    optionsWindow->Draw();
    Flip();
    // A Draw and Flip after Back leave alpha where Update put it, and it is still above zero.
    EXPECT_EQ(optionsWindow->alpha, alpha);
    EXPECT_GT(alpha, 0.0f);
  }
}

}  // namespace
