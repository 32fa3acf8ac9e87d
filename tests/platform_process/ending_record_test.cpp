// The record of the saves for the last words of an ending: every file handed over is told of,
// the one being written and those still waiting behind it, a file that was never on disk is not
// said to keep what its last save wrote, and a save handed over by a link's path is the file's.
#include "platform/process/ending_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "support/test_support.h"

namespace {

// The words as they stand now, and whether every save went through.
std::string WordsNow(bool& all) {
  static platform_internal::EndingWords words;
  words = platform_internal::EndingWords();
  bool anything = false;
  platform_internal::AddSavesAsTheyStand(words, 50, anything, all);
  return words.Text();
}

TEST(EndingRecord, TheLastWordsNameEveryFileHandedOverAndNoFileThatNeverWas) {
  std::filesystem::create_directories(test_support::TempHome() + "/ending-record");
  const std::string folder =
      std::filesystem::canonical(test_support::TempHome() + "/ending-record").string();
  const std::string fresh = folder + "/new.dat", kept = folder + "/kept.dat";
  const std::string link = folder + "/link.dat";
  std::ofstream(kept) << "old";
  std::filesystem::create_symlink(kept, link);
  SetSaveObserver(platform_internal::NoteSaveStage);
  SetHandOverObserver(platform_internal::NoteSaveHandedOver);
  SetSavesInBackground(true);
  platform_internal::HoldSaveFlushes(true);
  // The new file's save stuck in its flush, the kept file's waiting behind it; then the signal.
  SaveInTurn(fresh, {'1'}, false, nullptr);
  for (int look = 0; look < 1000000 && platform_internal::SaveFlushesHeld() == 0; ++look)
    std::this_thread::yield();
  ASSERT_EQ(platform_internal::SaveFlushesHeld(), 1);
  SaveInTurn(kept, {'2'}, false, nullptr);
  SaveInTurn(link, {'3'}, false, nullptr);
  platform_internal::KeepEverySave();
  while (platform_internal::LookForAFileNotYetBegun()) {
  }
  bool all = true;
  const std::string held = WordsNow(all);
  EXPECT_FALSE(all);
  EXPECT_NE(held.find(" Not saved, each keeps what its last save wrote: " + kept + ", " + link +
                      "."),
            std::string::npos)
      << held;
  EXPECT_NE(held.find(" Not saved, and never on disk: a new file in " + folder + "."),
            std::string::npos)
      << held;
  EXPECT_EQ(held.find("new.dat"), std::string::npos) << held;
  // The disk answers again: both files are saved, the link's save as the file it leads to.
  platform_internal::HoldSaveFlushes(false);
  FinishSaves();
  SetSavesInBackground(false);
  const std::string saved = WordsNow(all);
  EXPECT_TRUE(all);
  EXPECT_EQ(saved, " Saved: " + fresh + ", " + kept + ".");
  SetSaveObserver(nullptr);
  SetHandOverObserver(nullptr);
}

}  // namespace
