// Saves the disk refused, and what waits on the disk: the profiles a player deletes, renames or
// reads never wait on the save of another file, and an owed save's failure is told once.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/common/errors.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/process/end_saves.h"
#include "platform/process/system.h"
#include "profiles/hiscores.h"
#include "profiles/profile_fixtures.h"
#include "services/data_folders.h"
#include "services/options.h"
#include "services/save_notices.h"
#include "support/frames_while_looks_held.h"
#include "support/game_fixtures.h"

using namespace profile_test;

namespace {

// Waits, a yield at a time, until a flush of a save is held.
bool UntilAProfileFlushIsHeld() {
  for (int look = 0; look < 1000000; ++look) {
    if (saver_holds::SaveFlushesHeld() > 0) return true;
    std::this_thread::yield();
  }
  return false;
}

}  // namespace

// Ann's save held by a disk that does not answer: bob's profile is deleted, ann's renamed back
// and forth, and the list read again, without waiting for ann's file; the list shows ann's
// progress as she saved it.
TEST(OwedSaves, ProfilesDeletedRenamedOrReadNeverWaitOnTheSaveOfAnotherFile) {
  GetDataFolders();
  for (const char* name : {"ann", "bob", "cid"})
    ASSERT_TRUE(TProfile::CreateNew(Folder() + "/" + name + ".dat", kPortal));
  profile = TProfileManager::Create(Folder(), "dat");
  SetSavesInBackground(true);
  saver_holds::HoldSaveFlushes(true);
  ASSERT_TRUE(profile->SelectProfile(u"ann"));
  profile->SetNumber(u"pointsTotal", 325, 1);
  ASSERT_TRUE(UntilAProfileFlushIsHeld());
  EXPECT_EQ(profile->DeleteProfile(u"bob"), 1);
  EXPECT_EQ(profile->RenameProfile(u"cid", u"dora"), 1);
  ASSERT_TRUE(profile->SelectProfile(u"ann"));
  EXPECT_EQ(profile->GetNumber(u"pointsTotal"), 325);
  EXPECT_TRUE(profile->ProfileSaving(u"ann"));
  EXPECT_EQ(saver_holds::SaveFlushesHeld(), 1) << "the disk's save was waited for";
  saver_holds::HoldSaveFlushes(false);
  FinishSaves();
  SetSavesInBackground(false);
  EXPECT_EQ(PlainText("ann.dat").find("pointsTotal=325"), PlainText("ann.dat").find("pointsTotal"));
  EXPECT_EQ(FileType(Folder() + "/bob.dat"), FILETYPE_NONE);
  EXPECT_EQ(FileType(Folder() + "/dora.dat"), FILETYPE_FILE);
}

namespace {

// How many lines of `text` begin with `start`.
int LinesBeginningWith(const std::string& text, const std::string& start) {
  int count = 0;
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (text.compare(at, start.size(), start) == 0) ++count;
    if (text.find('\n', at) == std::string::npos) break;
  }
  return count;
}

// The files the last words of an ending would name, each with how it stands.
std::map<std::string, int> FilesAsTheyStand() {
  std::map<std::string, int> files;
  EXPECT_TRUE(EachSaveAsItStands(
      20000,
      [](void* context, const char* path, int standing) {
        (*static_cast<std::map<std::string, int>*>(context))[path] = standing;
      },
      &files));
  return files;
}

}  // namespace

// A profile's save that stays owed on a failing disk, tried again at every other file's save and
// every two seconds, and saved again by the game now and then: its failure is told on standard
// output once, again when its cause changes, and again when it fails after having gone through.
TEST(OwedSaves, AFailureOfAnOwedSaveIsToldOnceUntilItsCauseChanges) {
  ASSERT_NO_FATAL_FAILURE(OpenFilesOfIlse());
  const std::string told = test_support::Output([] {
    auto turn = [](int cause, int level) {
      saver_holds::FailSaveFlushes(cause);
      if (level % 5 == 0)
        profile->SetNumber(u"pointsTotal", 300 + level, 1);
      else
        options->SaveOptionsOnly();
      FinishSaves();
      TellFinishedSaves();
    };
    for (int level = 0; level < 16; ++level) turn(EIO, level);
    turn(ENOSPC, 1);
    turn(0, 1);
    turn(EIO, 0);
    saver_holds::FailSaveFlushes(0);
  });
  SetSavesInBackground(false);
  const std::string line = "The profile " + Folder() + "/ilse.dat could not be written (";
  EXPECT_EQ(LinesBeginningWith(told, line), 3) << told;
  EXPECT_EQ(LinesBeginningWith(told, line + CauseText(EIO)), 2) << told;
  EXPECT_EQ(LinesBeginningWith(told, line + CauseText(ENOSPC)), 1) << told;
}

// The player confirms bob's delete on a home whose stat stops answering: the frames go on, none
// waiting on the folder (the saver thread looks at it), bob's file stays, and an ending meanwhile
// names it as left as it was; once the home answers the delete is made and bob is named no
// more. Bound by frames: the test ends once they are drawn, or at once when one waits in a look.
TEST(OwedSaves, ADeleteOnAHomeWhoseStatHangsHoldsNoFrameAndIsNamedIfTheGameEnds) {
  ASSERT_NO_FATAL_FAILURE(OpenFilesOfIlse());
  const std::string bob = Folder() + "/bob.dat";
  ASSERT_TRUE(TProfile::CreateNew(bob, kPortal));
  profile->UpdateList();
  ASSERT_TRUE(profile->SelectProfile(u"bob"));
  ASSERT_TRUE(profile->SelectProfile(u"ilse"));
  saver_holds::HoldFolderLooks(true);
  std::atomic<bool> deleted{false};
  // Each frame of the screen that waits to delete bob.
  auto frame = [&] {
    if (!deleted && !profile->ChangeWaitsForTheDisk(u"bob"))
      deleted = profile->DeleteProfile(u"bob") == 1;
    TellFinishedSaves();
  };
  ASSERT_TRUE(test_support::FramesGoOnWhileLooksHeld(frame, 60));
  EXPECT_FALSE(deleted);
  EXPECT_EQ(FileType(bob), FILETYPE_FILE);
  EXPECT_EQ(FilesAsTheyStand()[bob], SAVE_NOT_CHANGED);
  EXPECT_FALSE(EverySaveOnDisk());
  saver_holds::HoldFolderLooks(false);
  for (int more = 0; more < 20000 && !deleted; ++more) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  SetSavesInBackground(false);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(FileType(bob), FILETYPE_NONE);
  EXPECT_EQ(FilesAsTheyStand().count(bob), 0u);
}

// The player confirms bob's delete, then cid's new name, on a home whose stat answers (from a
// cache) while a listing of it stops answering: the frames go on, none waiting on the folder
// (the saver thread lists it for the change), the file stays as it was, and an ending meanwhile
// names it as left as it was; once the home answers the change is made. The saver's listing
// still refuses a name another file of the folder has in another letter case. Bound by frames:
// each change ends once they are drawn, or at once when one waits in a listing.
TEST(OwedSaves, ADeleteOrRenameOnAHomeWhoseListingHangsHoldsNoFrameAndIsNamedIfTheGameEnds) {
  ASSERT_NO_FATAL_FAILURE(OpenFilesOfIlse());
  for (const char* name : {"bob", "cid"})
    ASSERT_TRUE(TProfile::CreateNew(Folder() + "/" + name + ".dat", kPortal));
  profile->UpdateList();
  const struct {
    const char16_t* name;
    std::function<int32_t()> change;
    std::string left;  // the file the change takes away
    std::string made;  // the file it makes ("": none)
  } changes[] = {
      {u"bob", [] { return profile->DeleteProfile(u"bob"); }, "bob.dat", ""},
      {u"cid", [] { return profile->RenameProfile(u"cid", u"dora"); }, "cid.dat", "dora.dat"},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.left);
    const std::string left = Folder() + "/" + c.left;
    saver_holds::HoldFolderListings(true);
    std::atomic<bool> made{false};
    // Each frame of the screen that waits to make the change.
    auto frame = [&] {
      if (!made && !profile->ChangeWaitsForTheDisk(c.name)) made = c.change() == 1;
      TellFinishedSaves();
    };
    // The first frame asks for the look; the saver then waits in its listing (or, listing
    // nothing, has looked already).
    frame();
    while (saver_holds::FolderLooksHeld() == 0 && profile->ChangeWaitsForTheDisk(c.name))
      std::this_thread::yield();
    ASSERT_TRUE(test_support::FramesGoOnWhileLooksHeld(frame, 60));
    EXPECT_FALSE(made);
    EXPECT_EQ(FileType(left), FILETYPE_FILE);
    EXPECT_EQ(FilesAsTheyStand()[left], SAVE_NOT_CHANGED);
    EXPECT_FALSE(EverySaveOnDisk());
    saver_holds::HoldFolderListings(false);
    for (int more = 0; more < 20000 && !made; ++more) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(made);
    EXPECT_EQ(FileType(left), FILETYPE_NONE);
    if (!c.made.empty()) {
      EXPECT_EQ(FileType(Folder() + "/" + c.made), FILETYPE_FILE);
    }
    EXPECT_EQ(FilesAsTheyStand().count(left), 0u);
  }
  // Another player's file of the name in capitals, as the saver listed it: refused, untouched.
  ASSERT_NO_FATAL_FAILURE(WriteRaw("EVA.dat", Scrambled(ProfileText("Mirethorn"))));
  bool answered = false;
  int32_t answer = -1;
  for (int more = 0; more < 20000 && !answered; ++more) {
    if (!profile->ChangeWaitsForTheDisk(u"dora")) {
      answer = profile->RenameProfile(u"dora", u"eva");
      answered = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  SetSavesInBackground(false);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(FileType(Folder() + "/dora.dat"), FILETYPE_FILE);
  EXPECT_EQ(PlainText("EVA.dat"), ProfileText("Mirethorn"));
}
