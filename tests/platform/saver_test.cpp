// The saver: saves handed over while an earlier one of the same file waits.
#include "platform/saver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Scratch() {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/saver-test.dat";
}

// Waits, a yield at a time, until the saver sits in the held flush of its first save.
void UntilTheSaverHolds() {
  for (int look = 0; look < 1000000 && platform_internal::SaveFlushesHeld() == 0; ++look)
    std::this_thread::yield();
}

}  // namespace

// A save that gives way to a newer one of the same file still tells whoever waits on it: the
// newer one's outcome, once the disk has it. Nobody is left waiting on an answer that never comes.
TEST(Saver, ASaveThatGivesWayToANewerOneIsToldTheNewerOnesOutcome) {
  const std::string other = Scratch() + ".other";
  SetSavesInBackground(true);
  platform_internal::HoldSaveFlushes(true);
  std::vector<int> told(4, -1);
  SaveInTurn(other, {'0'}, false, [&told](int cause) { told[0] = cause; });
  UntilTheSaverHolds();
  ASSERT_EQ(platform_internal::SaveFlushesHeld(), 1);
  SaveInTurn(Scratch(), {'1'}, false, [&told](int cause) { told[1] = cause; });
  SaveInTurn(Scratch(), {'2'}, false, [&told](int cause) { told[2] = cause; });
  SaveInTurn(Scratch(), {'3'}, false, [&told](int cause) { told[3] = cause; });
  platform_internal::HoldSaveFlushes(false);
  FinishSaves();
  SetSavesInBackground(false);
  EXPECT_EQ(told, (std::vector<int>{0, 0, 0, 0}));
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(Scratch().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'3'}));
}
