// How the saves stand for the last words of an ending: every file handed over is named by the
// path it was handed over by, the one being written and those still waiting as not saved, and each
// as saved once the disk answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "support/test_support.h"

namespace {

std::map<std::string, int> StandingNow() {
  std::map<std::string, int> standing;
  EXPECT_TRUE(EachSaveAsItStands(
      50,
      [](void* context, const char* path, int now) {
        (*static_cast<std::map<std::string, int>*>(context))[path] = now;
      },
      &standing));
  return standing;
}

bool UntilHeldFlushes(int count) {
  for (int look = 0; look < 1000000 && saver_holds::SaveFlushesHeld() < count; ++look)
    std::this_thread::yield();
  return saver_holds::SaveFlushesHeld() >= count;
}

TEST(EndingRecord, EveryFileHandedOverIsNamedByItsPathAsItStands) {
  std::filesystem::create_directories(test_support::TempHome() + "/ending-record");
  const std::string folder =
      std::filesystem::canonical(test_support::TempHome() + "/ending-record").string();
  const std::string fresh = folder + "/new.dat", kept = folder + "/kept.dat";
  const std::string link = folder + "/link.dat";
  std::ofstream(kept) << "old";
  std::filesystem::create_symlink(kept, link);
  SetSavesInBackground(true);
  saver_holds::HoldSaveFlushes(true);
  // The new file's save stuck in its flush, the kept file's and the link's waiting behind it.
  SaveInTurn(fresh, {'1'}, false, nullptr);
  ASSERT_TRUE(UntilHeldFlushes(1));
  SaveInTurn(kept, {'2'}, false, nullptr);
  SaveInTurn(link, {'3'}, false, nullptr);
  EXPECT_FALSE(EverySaveOnDisk());
  const std::map<std::string, int> held = StandingNow();
  EXPECT_EQ(held, (std::map<std::string, int>{
                      {fresh, SAVE_NOT_SAVED}, {kept, SAVE_NOT_SAVED}, {link, SAVE_NOT_SAVED}}));
  // The disk answers again: every file is saved, the link's save as the file it leads to.
  saver_holds::HoldSaveFlushes(false);
  FinishSaves();
  EXPECT_TRUE(EverySaveOnDisk());
  const std::map<std::string, int> saved = StandingNow();
  EXPECT_EQ(saved, (std::map<std::string, int>{
                       {fresh, SAVE_SAVED}, {kept, SAVE_SAVED}, {link, SAVE_SAVED}}));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  SetSavesInBackground(false);
}

}  // namespace
