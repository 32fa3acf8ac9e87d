// The saver: saves handed over while an earlier one of the same file waits, and the files made
// ready for an ending's watch.
#include "platform/files/saver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/end_saves.h"
#include "support/file_text.h"

namespace {

std::string Scratch() {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/saver-test.dat";
}

// Waits, a yield at a time, until the saver sits in the held flush of its first save.
void UntilTheSaverHolds() {
  for (int look = 0; look < 1000000 && saver_holds::SaveFlushesHeld() == 0; ++look)
    std::this_thread::yield();
}

}  // namespace

// Saves that give way to a newer one of the same file before they began are never written: the
// file holds one state, and the newer one's outcome is told once, to whoever handed it over.
TEST(Saver, ASaveThatGivesWayToANewerOneLeavesOneOutcomeToTell) {
  const std::string other = Scratch() + ".other";
  SetSavesInBackground(true);
  saver_holds::HoldSaveFlushes(true);
  std::vector<int> told(4, -1);
  SaveInTurn(other, {'0'}, false, [&told](int cause) { told[0] = cause; });
  UntilTheSaverHolds();
  ASSERT_EQ(saver_holds::SaveFlushesHeld(), 1);
  SaveInTurn(Scratch(), {'1'}, false, [&told](int cause) { told[1] = cause; });
  SaveInTurn(Scratch(), {'2'}, false, [&told](int cause) { told[2] = cause; });
  SaveInTurn(Scratch(), {'3'}, false, [&told](int cause) { told[3] = cause; });
  saver_holds::HoldSaveFlushes(false);
  FinishSaves();
  SetSavesInBackground(false);
  EXPECT_EQ(told, (std::vector<int>{0, -1, -1, 0}));
  EXPECT_EQ(test_support::FileBytes(Scratch()), (std::vector<uint8_t>{'3'}));
}

// The files made ready for an ending, handed over by the watch: each is written after a save of
// it that was in flight, none over a save of it handed over after they were made, and nobody is
// told an outcome on the watch (the outcomes are the main thread's to tell, at its poll).
TEST(Saver, FilesMadeReadyForAnEndingFollowOlderSavesAndNeverReplaceANewerOne) {
  const std::string older = Scratch() + ".older", newer = Scratch() + ".newer";
  SetEndSavesMaker([&](std::vector<EndSave>& files) {
    files.push_back(EndSave{older, {'r'}, false, ""});
    files.push_back(EndSave{newer, {'r'}, false, ""});
    return true;
  });
  SetSavesInBackground(true);
  saver_holds::HoldSaveFlushes(true);
  int told = -1;
  SaveInTurn(older, {'o'}, false, [&told](int cause) { told = cause; });
  UntilTheSaverHolds();
  end_saves::MakeEndSavesReady();
  SaveInTurn(newer, {'n'}, false, nullptr);
  EXPECT_TRUE(end_saves::HandOverEndSaves());
  saver_holds::HoldSaveFlushes(false);
  EXPECT_TRUE(WaitForSavesUntold(20000));
  EXPECT_EQ(told, -1) << "an outcome was told on the watch";
  EXPECT_EQ(test_support::FileBytes(older), (std::vector<uint8_t>{'r'}));
  EXPECT_EQ(test_support::FileBytes(newer), (std::vector<uint8_t>{'n'}));
  SetSavesInBackground(false);
  EXPECT_EQ(told, 0);
}
