// The options an ending leaves: a file saved before the first profile was listed loads without a
// word, and the files made ready for an ending's watch are never written into a user folder that
// the game has told the player it no longer writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/process/end_saves.h"
#include "profiles/profile_manager.h"
#include "services/data_folders.h"
#include "services/options.h"
#include "services/save_notices.h"
#include "support/file_text.h"
#include "support/game_fixtures.h"
#include "support/test_support.h"

namespace {
std::string OptionsText() { return test_support::FileText(OptionsFilePath()); }
}  // namespace

// The game ended just after the first profile was confirmed, before the disk had its file: the
// options name no profile. The next start takes the one profile there is, and says nothing of a
// key that is missing.
TEST(OptionsAtTheEnd, AFileSavedBeforeTheFirstProfileWasListedLoadsWithoutAWord) {
  GetDataFolders();
  profile = TProfileManager::Create(myDocsFolder + "/profiles-levelpack", "dat");
  options = std::make_shared<TOptions>();
  options->SaveOptionsOnly();
  FinishSaves();
  ASSERT_EQ(OptionsText().find("lastProfile"), std::string::npos);
  ASSERT_EQ(profile->NewProfile(u"ann"), TProfileManager::kCreated);
  profile = TProfileManager::Create(myDocsFolder + "/profiles-levelpack", "dat");
  const std::string out = test_support::OutputAndErrors([] { options->Load(); });
  EXPECT_EQ(out.find("does not exist"), std::string::npos) << out;
  EXPECT_EQ(profile->current->name, u"ann");
}

// The user folder moved away while the game runs: the game tells the player that nothing more is
// saved there. Moved back before a signal ends the game, it gets nothing from the watch either,
// nor from a save that had failed before and was owed.
TEST(OptionsAtTheEnd, NothingIsHandedOverIntoAFolderTheGameSaidItNoLongerWrites) {
  namespace fs = std::filesystem;
  GetDataFolders();
  ASSERT_EQ(LockUserFolder(), LOCK_HELD);
  profile = TProfileManager::Create(myDocsFolder + "/profiles-levelpack", "dat");
  options = std::make_shared<TOptions>();
  options->SaveOptionsOnly();
  FinishSaves();
  const std::string before = OptionsText();
  saver_holds::FailSaveFlushes(EIO);
  options->startingLevel = 5;
  options->SaveOptionsOnly();
  FinishSaves();
  saver_holds::FailSaveFlushes(0);
  ASSERT_TRUE(SaveOwed(OptionsFilePath()));
  SetEndSavesMaker(MakeEndSaves);
  options->startingLevel = 7;
  end_saves::MakeEndSavesReady();
  fs::rename(myDocsFolder, myDocsFolder + "-away");
  EXPECT_FALSE(MayWriteUserFolder("the options", OptionsFilePath()));
  fs::rename(myDocsFolder + "-away", myDocsFolder);
  end_saves::HandOverEndSaves();
  EXPECT_TRUE(WaitForSavesUntold(20000));
  // A save of another file elsewhere, before which the owed ones would be written.
  SaveInTurn(test_support::TempHome() + "/elsewhere.txt", {'e'}, false, nullptr);
  FinishSaves();
  EXPECT_EQ(OptionsText(), before);
}
