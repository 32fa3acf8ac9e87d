// The saver's turns: one state a file however many saves wait or fail, a save that failed is
// written again before the next one, and one file is never written by two at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "support/file_text.h"

namespace {

std::string Scratch(const std::string& name) {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/" + name;
}

// The file's bytes, "-" when there is none.
std::string Text(const std::string& path) {
  return test_support::ReadWholeFile(path).value_or("-");
}

// Waits, a yield at a time, until `count` flushes of saves are held (or the yields run out).
bool UntilFlushesHeld(int count, int looks = 1000000) {
  for (int look = 0; look < looks; ++look) {
    if (saver_holds::SaveFlushesHeld() >= count) return true;
    std::this_thread::yield();
  }
  return false;
}

}  // namespace

// Two files saved in turn on a disk that holds every flush: each file keeps one state, the newest
// handed over, however many saves wait (memory bounded by the files, not the saves), and once the
// disk answers each file on disk is its newest save, written once.
TEST(SaverTurns, AHeldDiskKeepsOneStateAFileAndWritesEachOnceItAnswers) {
  const std::string profile = Scratch("turns-profile.dat"), table = Scratch("turns-table.dat");
  SetSavesInBackground(true);
  saver_holds::HoldSaveFlushes(true);
  SaveInTurn(Scratch("turns-other.tsc"), {'o'}, false, nullptr);
  ASSERT_TRUE(UntilFlushesHeld(1));
  int profileTold = 0, tableTold = 0;
  for (int level = 0; level < 500; ++level) {
    SaveInTurn(profile, std::vector<uint8_t>(4096, static_cast<uint8_t>('a' + level % 26)),
               false, [&profileTold](int) { ++profileTold; });
    SaveInTurn(table, {static_cast<uint8_t>('a' + level % 26)}, false,
               [&tableTold](int) { ++tableTold; });
    std::vector<uint8_t> newest;
    ASSERT_TRUE(NewestSaveOf(profile, newest));
    ASSERT_EQ(newest.size(), 4096u);
  }
  saver_holds::HoldSaveFlushes(false);
  FinishSaves();
  SetSavesInBackground(false);
  EXPECT_EQ(Text(table), std::string(1, 'a' + 499 % 26));
  EXPECT_EQ(Text(profile), std::string(4096, 'a' + 499 % 26));
  // One write each: the newest, told once to the latest who handed it over.
  EXPECT_EQ(profileTold, 1);
  EXPECT_EQ(tableTold, 1);
  EXPECT_FALSE(SavesPending());
}

// 2,000 failures of one file: each write's failure is told once, no outcome carries an older
// one along, and the file keeps one owed state.
TEST(SaverTurns, EachFailureOfAFileIsToldOnceHoweverOftenItFails) {
  const std::string file = Scratch("failing.dat");
  SetSavesInBackground(true);
  saver_holds::FailSaveFlushes(EIO);
  long told = 0;
  for (int save = 0; save < 2000; ++save) {
    SaveInTurn(file, {static_cast<uint8_t>(save)}, false, [&told](int) { ++told; });
    FinishSaves();
  }
  saver_holds::FailSaveFlushes(0);
  EXPECT_EQ(told, 2000);
  EXPECT_TRUE(SaveOwed(file));
  SaveInTurn(Scratch("failing-other.dat"), {'x'}, false, nullptr);
  FinishSaves();
  SetSavesInBackground(false);
  EXPECT_FALSE(SaveOwed(file));
  EXPECT_EQ(Text(file), std::string(1, static_cast<char>(1999 % 256)));
  EXPECT_EQ(told, 2001);
}

// A save that the disk refused (an error of its flush) stays owed: the next save of another
// file writes it first; a retry that fails as the save did is not told again (it is tried every
// two seconds), one that fails for another cause is, and at last its going through. Where the
// saver thread writes, and where the one who hands a save over writes it.
TEST(SaverTurns, ASaveThatFailedIsWrittenBeforeTheNextSaveOfAnyFile) {
  for (const bool background : {true, false}) {
    SCOPED_TRACE(background ? "the saver thread" : "written at once");
    const std::string profile = Scratch(background ? "owed1.dat" : "owed2.dat");
    const std::string options = Scratch(background ? "owed1.tsc" : "owed2.tsc");
    SetSavesInBackground(background);
    std::vector<int> told;
    saver_holds::FailSaveFlushes(EIO);
    SaveInTurn(profile, {'l', 'v', 'l'}, false, [&told](int cause) { told.push_back(cause); });
    FinishSaves();
    EXPECT_EQ(told, std::vector<int>{EIO});
    EXPECT_EQ(Text(profile), "-");
    EXPECT_TRUE(SaveOwed(profile));
    // Tried again while the disk still fails as before: nothing new to tell.
    SaveInTurn(options, {'a'}, false, nullptr);
    FinishSaves();
    EXPECT_EQ(told, (std::vector<int>{EIO}));
    saver_holds::FailSaveFlushes(ENOSPC);
    SaveInTurn(options, {'c'}, false, nullptr);
    FinishSaves();
    EXPECT_EQ(told, (std::vector<int>{EIO, ENOSPC}));
    saver_holds::FailSaveFlushes(0);
    SaveInTurn(options, {'b'}, false, nullptr);
    FinishSaves();
    EXPECT_EQ(Text(profile), "lvl");
    EXPECT_EQ(Text(options), "b");
    EXPECT_EQ(told, (std::vector<int>{EIO, ENOSPC, 0}));
    EXPECT_FALSE(SaveOwed(profile));
    SetSavesInBackground(false);
  }
}

// No saver thread (the saves written at once by whoever hands them over): the watch's hand-over
// of an ending waits for the main thread's write of the same file and then writes its own, and
// never removes the other's temporary as one cut short.
TEST(SaverTurns, TheWatchNeverWritesBesideAWriteOfTheMainThread) {
  const std::string file = Scratch("beside.tsc");
  saver_holds::HoldSaveFlushes(true);
  int mainCause = -1;
  std::thread mainThread([&] {
    SaveInTurn(file, {'m'}, false, [&mainCause](int cause) { mainCause = cause; });
  });
  ASSERT_TRUE(UntilFlushesHeld(1));
  const uint64_t madeAt = SavesHandedSoFar();
  std::thread watch([&] { SaveInTurnUnlessNewer(file, {'w'}, false, madeAt); });
  // A second writer would reach a flush of its own.
  EXPECT_FALSE(UntilFlushesHeld(2, 200000)) << "two files written at once";
  saver_holds::HoldSaveFlushes(false);
  mainThread.join();
  watch.join();
  EXPECT_EQ(mainCause, 0);
  EXPECT_EQ(Text(file), "w");
  for (const std::string& name : LoadDir(Scratch("")))
    EXPECT_EQ(name.find(kSaveTemporaryMark), std::string::npos) << name;
}

// A save the disk refused, and the disk heals: the saver thread writes it again on its own, with
// no poll of the main thread and no other save handed over (the main thread may wait on the
// player in a box at the end).
TEST(SaverTurns, TheSaverThreadTriesAnOwedSaveAgainWithoutAPoll) {
  const std::string file = Scratch("owed-untouched.dat");
  SetSavesInBackground(true);
  saver_holds::FailSaveFlushes(EIO);
  SaveInTurn(file, {'l', 'v', 'l'}, false, nullptr);
  FinishSaves();
  saver_holds::FailSaveFlushes(0);
  ASSERT_TRUE(SaveOwed(file));
  // The saver tries again every two seconds: far less than the flushes' own longest hold.
  for (int look = 0; look < 3000 && SaveOwed(file); ++look)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(SaveOwed(file));
  SetSavesInBackground(false);
  EXPECT_EQ(Text(file), "lvl");
}

// An owed save dropped (its profile deleted) while it waits to be tried again, behind a write of
// another file that the disk holds: its bytes come out, and nothing is ever written at its path.
TEST(SaverTurns, AnOwedSaveDroppedWhileItWaitsToBeTriedAgainNeverMakesItsFile) {
  const std::string first = Scratch("owed-first.dat"), deleted = Scratch("owed-deleted.dat");
  SetSavesInBackground(true);
  saver_holds::FailSaveFlushes(EIO);
  SaveInTurn(first, {'f'}, false, nullptr);
  SaveInTurn(deleted, {'d'}, false, nullptr);
  FinishSaves();
  ASSERT_TRUE(SaveOwed(first));
  ASSERT_TRUE(SaveOwed(deleted));
  // The next save hands both owed saves to the writer again; the older one's flush is held, and
  // the other waits behind it.
  saver_holds::HoldSaveFlushes(true);
  SaveInTurn(Scratch("owed-next.tsc"), {'n'}, false, nullptr);
  ASSERT_TRUE(UntilFlushesHeld(1));
  saver_holds::FailSaveFlushes(0);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(DropOwedSave(deleted, bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>{'d'});
  saver_holds::HoldSaveFlushes(false);
  FinishSaves();
  SetSavesInBackground(false);
  EXPECT_EQ(Text(first), "f");
  EXPECT_EQ(FileType(deleted), FILETYPE_NONE);
  EXPECT_FALSE(SaveOwed(deleted));
}
