// The built executable ended by a signal during its start-up's loads, on a disk that answers
// as disks do and on one that stalls, and with a main thread that works on for seconds: the
// ending runs on the main thread when that thread comes back, the watch takes over only from one
// that waits and does not come back (never from one that works), and an ending that could not
// save what it meant to says so, file by file, in words that match the disk and in its status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/build_facts.h"
#include "support/process_fixtures.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Stall {
  const char* id;  // the test's name
  const char* name;
  const char* openMs;      // the load that meets the signal waits so long (-1: for ever)
  const char* busyMs;      // or works so long (allocating, printing) instead
  const char* fsyncMs;     // from the signal on, each flush of a file waits so long (-2: fails)
  const char* dirFsyncMs;  // and each flush of a folder
  const char* exitMs;      // the exit waits so long after the game's own objects are destroyed
  const char* masked;      // "1": the load that meets the signal takes none while it waits
  int status;
  std::vector<const char*> told;     // on standard error, each list naming the options file
  std::vector<const char*> notTold;  // never on standard error
  bool optionsReplaced;  // the end's options file replaced the one the start wrote
};

const char* const kWatchTakesOver = "while it waited on the display or loaded; it ended with the game";

// Each ending a test of its own, so that they run side by side: each waits seconds on its
// stalls, and the stage would otherwise wait on them one after another.
const Stall kStalls[] = {
    {"ALoadBackAfterASecond",
     "a load that comes back after a second: the main thread ends the game", "1000", "0", "0",
     "0", "0", "0", 0, {}, {kWatchTakesOver, "not saved"}, true},
    {"ALoadThatWorksFourSeconds",
     "a load that works for 4 s, allocating and printing: the main thread, never parked, ends "
     "the game",
     "0", "4000", "0", "0", "0", "0", 0, {}, {kWatchTakesOver, "not saved"}, true},
    {"ALoadNeverBack",
     "a load that never comes back: the watch takes over", "-1", "0", "0", "0", "0", "0", 0,
     {kWatchTakesOver, "Saved: "}, {"Not saved"}, true},
    // A thread that the kernel holds in a request to a FUSE server that does not answer runs no
    // signal handler until the server answers: the signal is the watch's to take.
    {"ALoadThatTakesNoSignalNeverBack",
     "a load that never comes back and takes no signal meanwhile: the watch learns of the "
     "signal all the same and takes over",
     "-1", "0", "0", "0", "0", "1", 0, {kWatchTakesOver, "Saved: "}, {"Not saved"}, true},
    {"TheFoldersFlushNeverBack",
     "the folder's flush never comes back: the options file is replaced all the same", "0",
     "0", "0", "-1", "0", "0", 255,
     {"had not finished its end routine", "Saved, though the disk had not yet confirmed it: "},
     {kWatchTakesOver}, true},
    {"TheFilesFlushNeverBack",
     "the file's flush never comes back: the options file the start wrote stays", "0", "0",
     "-1", "0", "0", "0", 255,
     {"had not finished its end routine", "Not saved: "},
     {kWatchTakesOver}, false},
    // The watch's record of the saves outlives the objects the exit destroys. The end routine
    // had saved all it meant to, so the game ends as it asked to.
    {"TheExitStuckInTeardown",
     "the exit stuck in a library's teardown after the end routine: the watch ends the game "
     "and tells what was saved",
     "0", "0", "0", "0", "-1", "0", 0, {"its exit did not finish. Saved: "},
     {kWatchTakesOver, "Not saved", "had not finished its end routine"}, true},
    // The end routine told the save that failed and chose the status, a failure: the watch
    // keeps it.
    {"TheExitStuckAfterASaveThatFailed",
     "the exit stuck after an end routine whose save failed: the watch ends the game with the "
     "routine's status and tells what failed",
     "0", "0", "-2", "0", "-1", "0", 255,
     {"The options could not be saved.", "Not saved: "},
     {kWatchTakesOver, "had not finished its end routine"}, false},
};

void PrintTo(const Stall& stall, std::ostream* out) { *out << stall.id; }

std::string StallName(const ::testing::TestParamInfo<Stall>& info) { return info.param.id; }

class EndingOnAStalledDisk : public ::testing::TestWithParam<Stall> {};

TEST_P(EndingOnAStalledDisk, EachEndingSavesOnOneThreadAndTellsWhatTheDiskHolds) {
  if (!*build_facts::kStalledDiskLibrary)
    GTEST_SKIP() << "built without the library that stalls the disk";
  const Stall& stall = GetParam();
  const std::string game = app_test::ScratchGame("stalled");
  const std::string home = test_support::TempHome() + "/stalled-home";
  fs::create_directories(home);
  fs::copy_file(build_facts::kGameExecutable, game + "/mirethorn");
  const std::string options = app_test::UserFolder(home) + "/data/options.tsc";
  const app_test::ChildResult result = app_test::RunExecutable(
      game + "/mirethorn",
      {"HOME=" + home, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
       std::string("LD_PRELOAD=") + build_facts::kStalledDiskLibrary,
       "STALL_OPEN_FILE=gfx/title/load1.png", std::string("STALL_OPEN_MS=") + stall.openMs,
       std::string("STALL_OPEN_BUSY_MS=") + stall.busyMs,
       std::string("STALL_FSYNC_MS=") + stall.fsyncMs,
       std::string("STALL_DIR_FSYNC_MS=") + stall.dirFsyncMs,
       std::string("STALL_EXIT_MS=") + stall.exitMs,
       std::string("STALL_OPEN_MASKED=") + stall.masked,
       "LSAN_OPTIONS=suppressions=" + test_support::SourceDir() + "/tests/display/leaks.supp"},
      // What the game prints is not looked at: the load that works 8 s prints a gigabyte.
      app_test::Output::kNotRead);
  EXPECT_EQ(result.status, stall.status) << stall.name << "\n" << result.err;
  for (const char* words : stall.told) {
    const size_t at = result.err.find(words);
    EXPECT_NE(at, std::string::npos) << stall.name << ": " << words << "\n" << result.err;
    // A list of files names the options file in it.
    if (at != std::string::npos && words[std::string(words).size() - 2] == ':') {
      const size_t from = at + std::string(words).size();
      const size_t end = std::min(result.err.find(". ", from), result.err.find(".\n", from));
      const std::string list = result.err.substr(at, end - at);
      EXPECT_NE(list.find(options), std::string::npos) << stall.name << "\n" << result.err;
    }
  }
  for (const char* words : stall.notTold)
    EXPECT_EQ(result.err.find(words), std::string::npos) << stall.name << "\n" << result.err;
  // The end's file is whole, and differs from the start's by the level it starts at.
  const std::string written = test_support::FileText(options);
  EXPECT_EQ(written != app_test::kDefaultOptionsFile, stall.optionsReplaced) << stall.name;
  EXPECT_EQ(written.rfind("Settings{", 0), 0u) << stall.name << ": " << written;
  EXPECT_EQ(written.substr(written.size() - std::min<size_t>(written.size(), 2)), "}\n")
      << stall.name << ": " << written;
}

INSTANTIATE_TEST_SUITE_P(EachEnding, EndingOnAStalledDisk, ::testing::ValuesIn(kStalls), StallName);

}  // namespace
