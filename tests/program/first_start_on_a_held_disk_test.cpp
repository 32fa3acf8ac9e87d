// A first start in a fresh home whose disk holds every flush (a slow stick, a network home that
// stops answering), run headless in this process: the window's frames go on while the first
// files wait for the disk, the screen says what the game waits for, and the files reach the disk
// once it answers, whether the start goes on or the player closes the window meanwhile.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

#include "platform/common/errors.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/headless/headless.h"
#include "platform/video/pictures/pixmap.h"
#include "program/start_up.h"
#include "support/process_fixtures.h"
#include "support/test_support.h"

namespace {

// The disk answers at the first frame, counted from the start's first, from this one on at which
// the saver waits in a held flush; by then the screen has said for a while what it waits for
// (from its 31st frame on).
constexpr int kDiskAnswersFromFrame = 45;
constexpr int kSaidFromFrame = 31;
// Generous: the loading and portal screens take a few hundred frames.
constexpr int kHeldStartFrames = 10000;

// The pixels of the frame just shown that differ from its top-left corner, which no text
// reaches: the text's, on a screen of one colour.
int LitPixelsShown() {
  const PixmapPtr shot = headless::CaptureBackBuffer();
  if (!shot) return -1;
  int lit = 0;
  for (int y = 0; y < shot->height; ++y)
    for (int x = 0; x < shot->width; ++x)
      if (shot->Get(x, y) != shot->Get(0, 0)) ++lit;
  return lit;
}

struct HeldStart {
  const char* id;
  bool closed;  // the player closes the window as the disk answers
};

void PrintTo(const HeldStart& start, std::ostream* out) { *out << start.id; }

const HeldStart kHeldStarts[] = {{"TheStartGoesOn", false}, {"ThePlayerClosesTheWindow", true}};

// What the start's frames showed while the disk held its flushes.
struct HeldStartSeen {
  int first = -1;               // the start's first frame
  int answeredAt = 0;           // the frame, from the first (1), at which the disk answered
  int whilePending = 0;         // frames shown until then while the first files were pending
  bool filesMadeEarly = false;  // a first file stood on disk before the disk answered
  int litBeforeSaid = -1;       // lit pixels of the frame before the screen says why it waits
  int litSaying = -1;           // and of the frame at which the disk answered
};

class FirstStartOnAHeldDisk : public testing::TestWithParam<HeldStart> {
 protected:
  void SetUp() override {
    headless::SetFrameCap(headless::FrameNumber() + kHeldStartFrames);
    SetSavesInBackground(true);
    saver_holds::HoldSaveFlushes(true);
  }
  void TearDown() override {
    headless::SetFrameCallback(nullptr);
    saver_holds::HoldSaveFlushes(false);
    SetSavesInBackground(false);
  }
};

TEST_P(FirstStartOnAHeldDisk, ShowsItsWindowSayingWhatItWaitsForAndSavesOnceTheDiskAnswers) {
  const HeldStart& start = GetParam();
  const std::string user = app_test::UserFolder(test_support::TempHome());
  const std::string options = user + "/data/options.tsc";
  const std::string hiscores = user + "/data/hiscores.dat";
  HeldStartSeen seen;
  headless::SetFrameCallback([&](int frame) {
    if (seen.answeredAt != 0) return;
    if (seen.first < 0) seen.first = frame;
    const int n = frame - seen.first + 1;
    if (SavesPending()) ++seen.whilePending;
    if (FileType(options) != FILETYPE_NONE || FileType(hiscores) != FILETYPE_NONE)
      seen.filesMadeEarly = true;
    if (n == kSaidFromFrame - 1) seen.litBeforeSaid = LitPixelsShown();
    if (n < kDiskAnswersFromFrame) return;
    // The saver is seen waiting in the disk's flush before it answers; until then it is let
    // have the processor (a yield a frame, not a wait on the clock).
    if (saver_holds::SaveFlushesHeld() == 0) {
      std::this_thread::yield();
      return;
    }
    seen.answeredAt = n;
    seen.litSaying = LitPixelsShown();
    // The close is read on this frame's poll, before the start can see the saves finished.
    if (start.closed) headless::CloseRequestAt(frame);
    saver_holds::HoldSaveFlushes(false);
    headless::SetSparseDrawing(10);
  });
  if (start.closed) {
    EXPECT_THROW(StartUp(), ProgramEnded);
  } else {
    StartUp();
  }
  headless::SetFrameCallback(nullptr);
  // Every frame until the disk answered was shown while the first files waited for it: none
  // waited for the disk.
  EXPECT_GE(seen.answeredAt, kDiskAnswersFromFrame);
  EXPECT_EQ(seen.whilePending, seen.answeredAt) << "frames shown once the first files were saved";
  EXPECT_FALSE(seen.filesMadeEarly);
  EXPECT_EQ(seen.litBeforeSaid, 0) << "a disk that is only slow shows a black screen";
  EXPECT_GT(seen.litSaying, 1000) << "the screen says what the start waits for";
  // The files are whole on disk: the defaults, or the options the end saved.
  SetSavesInBackground(false);
  EXPECT_TRUE(EverySaveOnDisk());
  const std::string written = test_support::FileText(options);
  if (start.closed) {
    EXPECT_EQ(written.rfind("Settings{\n", 0), 0u) << written;
  } else {
    EXPECT_EQ(written, app_test::kDefaultOptionsFile);
  }
  EXPECT_EQ(test_support::FileText(hiscores).rfind("Score0{\n\tname=\"morvell\"", 0), 0u)
      << test_support::FileText(hiscores);
}

INSTANTIATE_TEST_SUITE_P(EachEnd, FirstStartOnAHeldDisk, testing::ValuesIn(kHeldStarts),
                         [](const testing::TestParamInfo<HeldStart>& info) {
                           return std::string(info.param.id);
                         });

}  // namespace
