// The saver's turns: across files the disk only ever holds a state that the saves as handed over
// leave, a save that failed is written again before the next one, and where the saves are
// written by whoever hands them over, one whole file is written at a time.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/saver.h"

namespace {

std::string Scratch(const std::string& name) {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/" + name;
}

std::string Text(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!LoadBytes(path, bytes)) return "-";
  return std::string(bytes.begin(), bytes.end());
}

// Waits, a yield at a time, until `count` flushes of saves are held (or the yields run out).
bool UntilFlushesHeld(int count, int looks = 1000000) {
  for (int look = 0; look < looks; ++look) {
    if (platform_internal::SaveFlushesHeld() >= count) return true;
    std::this_thread::yield();
  }
  return false;
}

// The two files as they stand each time a save has replaced one.
std::vector<std::string> g_states;
std::string g_profile, g_table;
void NoteState(const std::string& /*file*/, int stage) {
  if (stage == SAVE_REPLACED) g_states.push_back(Text(g_profile) + Text(g_table));
}

}  // namespace

// Profile 1, table 1 and profile 2 handed over while another file is written: profile 2 may
// replace profile 1 only where nothing was handed over between them, so the disk goes from
// (none, none) through (1, none) and (1, 1) to (2, 1), never holding table 1 beside no profile.
TEST(SaverTurns, AcrossFilesTheDiskHoldsOnlyStatesTheSavesAsHandedOverLeave) {
  g_profile = Scratch("ann.dat");
  g_table = Scratch("hiscores.dat");
  SetSavesInBackground(true);
  platform_internal::HoldSaveFlushes(true);
  SaveInTurn(Scratch("other.tsc"), {'o'}, false, nullptr);
  ASSERT_TRUE(UntilFlushesHeld(1));
  SetSaveObserver(NoteState);
  SaveInTurn(g_profile, {'1'}, false, nullptr);
  SaveInTurn(g_table, {'1'}, false, nullptr);
  SaveInTurn(g_profile, {'2'}, false, nullptr);
  SaveInTurn(g_table, {'2'}, false, nullptr);
  SaveInTurn(g_table, {'3'}, false, nullptr);
  platform_internal::HoldSaveFlushes(false);
  FinishSaves();
  SetSaveObserver(nullptr);
  SetSavesInBackground(false);
  const std::set<std::string> handedOver = {"--", "1-", "11", "21", "22", "23"};
  for (const std::string& state : g_states)
    EXPECT_EQ(handedOver.count(state), 1u) << "profile, table: " << state;
  EXPECT_EQ(g_states.back(), "23");
}

// A save that the disk refused (an error of its flush) stays owed: the next save of another
// file writes it first, and its outcome is told once more, as gone through. Where the saver
// thread writes, and where the one who hands a save over writes it.
TEST(SaverTurns, ASaveThatFailedIsWrittenBeforeTheNextSaveOfAnyFile) {
  for (const bool background : {true, false}) {
    SCOPED_TRACE(background ? "the saver thread" : "written at once");
    const std::string profile = Scratch(background ? "owed1.dat" : "owed2.dat");
    const std::string options = Scratch(background ? "owed1.tsc" : "owed2.tsc");
    SetSavesInBackground(background);
    std::vector<int> told;
    platform_internal::FailSaveFlushes(EIO);
    SaveInTurn(profile, {'l', 'v', 'l'}, false, [&told](int cause) { told.push_back(cause); });
    FinishSaves();
    EXPECT_EQ(told, std::vector<int>{EIO});
    EXPECT_EQ(Text(profile), "-");
    EXPECT_TRUE(SaveOwed(profile));
    // Tried again while the disk still fails: not told again.
    SaveInTurn(options, {'a'}, false, nullptr);
    FinishSaves();
    EXPECT_EQ(told, std::vector<int>{EIO});
    platform_internal::FailSaveFlushes(0);
    SaveInTurn(options, {'b'}, false, nullptr);
    FinishSaves();
    EXPECT_EQ(Text(profile), "lvl");
    EXPECT_EQ(Text(options), "b");
    EXPECT_EQ(told, (std::vector<int>{EIO, 0}));
    EXPECT_FALSE(SaveOwed(profile));
    SetSavesInBackground(false);
  }
}

// No saver thread (the saves written at once by whoever hands them over): the watch's hand-over
// of an ending waits for the main thread's write of the same file and then writes its own, and
// never removes the other's temporary as one cut short.
TEST(SaverTurns, TheWatchNeverWritesBesideAWriteOfTheMainThread) {
  const std::string file = Scratch("beside.tsc");
  platform_internal::HoldSaveFlushes(true);
  int mainCause = -1;
  std::thread mainThread([&] {
    SaveInTurn(file, {'m'}, false, [&mainCause](int cause) { mainCause = cause; });
  });
  ASSERT_TRUE(UntilFlushesHeld(1));
  const uint64_t madeAt = SavesHandedSoFar();
  std::thread watch([&] { SaveInTurnUnlessNewer(file, {'w'}, false, madeAt); });
  // A second writer would reach a flush of its own.
  EXPECT_FALSE(UntilFlushesHeld(2, 200000)) << "two files written at once";
  platform_internal::HoldSaveFlushes(false);
  mainThread.join();
  watch.join();
  EXPECT_EQ(mainCause, 0);
  EXPECT_EQ(Text(file), "w");
  for (const std::string& name : LoadDir(Scratch("")))
    EXPECT_EQ(name.find(".mirethorn-save-"), std::string::npos) << name;
}
