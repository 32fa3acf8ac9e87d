#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include "services/data_folders.h"
#include "services/options.h"
#include "profiles/profile_manager.h"
#include "platform/files/saver.h"
#include "services/save_notices.h"
#include "platform/files/files.h"
#include "support/fork_ready.h"
#include "support/frames_while_looks_held.h"
#include "support/game_fixtures.h"
#include "support/process_fixtures.h"
#include "support/test_cap.h"
#include "support/test_support.h"

using app_test::UserFolder;

TEST(DataFolders, FirstStartCreatesTheUserFolderWithItsParentsAndSubfolders) {
  const std::string home = test_support::TempHome();
  ASSERT_EQ(FileType(home + "/Library"), FILETYPE_NONE);
  EXPECT_EQ(GetDataFolders(), 0);
  EXPECT_EQ(myDocsFolder, UserFolder(home));
  EXPECT_EQ(FileType(myDocsFolder), FILETYPE_DIR);
  EXPECT_EQ(FileType(myDocsFolder + "/data"), FILETYPE_DIR);
  EXPECT_EQ(FileType(myDocsFolder + "/profiles-levelpack"), FILETYPE_DIR);
  // Those two are the player's own and never made by the game.
  EXPECT_EQ(FileType(myDocsFolder + "/custom-levels"), FILETYPE_NONE);
  EXPECT_EQ(FileType(myDocsFolder + "/custom-art"), FILETYPE_NONE);
}

TEST(DataFolders, ExistingFoldersAndFilesAreLeftAsTheyAre) {
  const std::string docs = UserFolder(test_support::TempHome());
  ASSERT_TRUE(CreateDir(docs + "/profiles-levelpack", true));
  ASSERT_TRUE(SaveText(u"kept", docs + "/profiles-levelpack/anna.dat"));
  // A file where the data folder belongs stays a file.
  ASSERT_TRUE(SaveText(u"not a folder", docs + "/data"));
  GetDataFolders();
  EXPECT_EQ(LoadText(docs + "/profiles-levelpack/anna.dat"), u"kept");
  EXPECT_EQ(FileType(docs + "/data"), FILETYPE_FILE);
  EXPECT_EQ(LoadText(docs + "/data"), u"not a folder");
  // A later start finds everything in place.
  GetDataFolders();
  EXPECT_EQ(FileType(docs + "/profiles-levelpack"), FILETYPE_DIR);
}

TEST(DataFolders, MissingDataSubfolderAloneIsCreated) {
  const std::string docs = UserFolder(test_support::TempHome());
  ASSERT_TRUE(CreateDir(docs + "/profiles-levelpack", true));
  GetDataFolders();
  EXPECT_EQ(FileType(docs + "/data"), FILETYPE_DIR);
}

TEST(DataFolders, HomePathBytesReachTheFileSystemUnchanged) {
  // "é" in UTF-8 followed by a byte that is not UTF-8 at all.
  const std::string home = test_support::TempHome() + "/h\xC3\xA9\xFFme";
  ASSERT_TRUE(CreateDir(home));
  setenv("HOME", home.c_str(), 1);
  GetDataFolders();
  EXPECT_EQ(myDocsFolder, UserFolder(home));
  EXPECT_EQ(FileType(home + "/Library/Preferences/.Glyphor/data"), FILETYPE_DIR);
  setenv("HOME", test_support::TempHome().c_str(), 1);
}

// The home folder as the player gave it: a relative HOME names a folder of the one the game was
// started in (not the game's own folder, which it enters at start), and a "\\" in its name is
// part of the name, never a separator.
TEST(DataFolders, TheHomeIsTakenAsGivenBeforeTheGameEntersItsOwnFolder) {
  const std::string root = test_support::TempHome();
  struct Case {
    const char* home;      // as HOME gives it, relative to the start folder `root`
    const char* expected;  // the user data folder, under `root`
  };
  const Case cases[] = {
      {"rel-home", "/rel-home/Library/Preferences/.Glyphor"},
      {"./dot/home/", "/./dot/home/Library/Preferences/.Glyphor"},
      {"back\\slash", "/back\\slash/Library/Preferences/.Glyphor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home);
    const std::string given = c.home[0] == 'b' ? root + "/" + c.home : std::string(c.home);
    ASSERT_TRUE(std::filesystem::create_directories(root + "/" + c.home));
    ASSERT_EQ(chdir(root.c_str()), 0);
    NoteStartFolder();
    ASSERT_EQ(chdir(test_support::GameDir().c_str()), 0);  // as the start-up does
    setenv("HOME", given.c_str(), 1);
    GetDataFolders();
    EXPECT_EQ(myDocsFolder, root + c.expected);
    EXPECT_TRUE(UserFolderProblem().empty()) << UserFolderProblem();
    EXPECT_TRUE(std::filesystem::is_directory(root + c.expected + "/profiles-levelpack"));
  }
  EXPECT_FALSE(std::filesystem::exists(root + "/back/slash"));
  EXPECT_FALSE(std::filesystem::exists(test_support::GameDir() + "/rel-home"));
  setenv("HOME", root.c_str(), 1);
}

// A user folder that cannot be made is told with the system's cause; one behind a link that leads
// nowhere (its disk not mounted) is told as such, not as a file that exists.
TEST(DataFolders, AFolderThatCannotBeMadeIsToldWhyAndALinkToNowhereAsSuch) {
  namespace fs = std::filesystem;
  const std::string root = test_support::TempHome();
  struct Case {
    const char* name;
    std::function<void(const std::string& home)> block;  // what stands in the folder's way
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"the home is a link to a disk not mounted",
       [](const std::string& home) { fs::create_directory_symlink("/nowhere/stick", home); },
       {"could not be made:\n", "\nis a link to\n/nowhere/stick,\nwhich leads nowhere"}},
      {"the folder's parent is a link to a folder gone",
       [](const std::string& home) {
         fs::create_directories(home + "/Library");
         fs::create_directory_symlink(home + "/gone", home + "/Library/Preferences");
       },
       {"/Library/Preferences\nis a link to\n", "/gone,\nwhich leads nowhere"}},
      {"the folder's parent is a file",
       [](const std::string& home) {
         fs::create_directories(home + "/Library");
         std::ofstream(home + "/Library/Preferences") << "x";
       },
       {"could not be made (Not a directory)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string home = root + "/blocked" + std::to_string(&c - cases);
    c.block(home);
    setenv("HOME", home.c_str(), 1);
    GetDataFolders();
    for (const std::string& words : c.told)
      EXPECT_NE(UserFolderProblem().find(words), std::string::npos) << UserFolderProblem();
    EXPECT_EQ(UserFolderProblem().find("File exists"), std::string::npos) << UserFolderProblem();
  }
  setenv("HOME", root.c_str(), 1);
}

TEST(DataFolders, DataPathPrefixIsEmpty) {
  EXPECT_EQ(bundleDir, "");
  EXPECT_EQ(GetBundleResourceURL(u"", u""), "");
}

TEST(DataFolders, UnusedFolderAndIconHelpersAnswerNothing) {
  EXPECT_EQ(GetSpecialFolder(), "");
  EXPECT_EQ(ccSetIcon(u"gfx/icon.png"), 0);
  EXPECT_EQ(myDocsFolder, "");  // neither sets the user folder
}

namespace {

// How many times `part` stands in `text`.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// Once the user folder was found gone, and the player told that nothing more is saved there,
// nothing more is, also when the same folder stands at the path again: moved back, or reached
// through a link at the path. Each file's refusal is said once on standard error, however often
// the game saves it, and the notice is told once.
TEST(DataFolders, AUserFolderFoundGoneGetsNothingMoreWhenItStandsAtItsPathAgain) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    void (*back)(const std::string& folder, const std::string& moved);
  };
  const Case cases[] = {
      {"moved back", [](const std::string& f, const std::string& m) { fs::rename(m, f); }},
      {"a link to it at the path",
       [](const std::string& f, const std::string& m) { fs::create_symlink(m, f); }},
  };
  const std::string root = test_support::TempHome();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run of its own, as far as this process can: a home of its own, its folder locked.
    const std::string home = root + "/home" + std::to_string(n++);
    ASSERT_TRUE(fs::create_directories(home));
    setenv("HOME", home.c_str(), 1);
    GetDataFolders();
    ASSERT_EQ(LockUserFolder(), LOCK_HELD);
    const std::string folder = myDocsFolder;
    const std::string options = folder + "/data/options.tsc";
    const std::string profile = folder + "/profiles-levelpack/ann.dat";
    EXPECT_TRUE(MayWriteUserFolder("the options", options));

    fs::rename(folder, folder + "-moved");
    testing::internal::CaptureStderr();
    for (bool back : {false, true}) {
      if (back) c.back(folder, folder + "-moved");
      ASSERT_EQ(LockedFolderState(folder), back ? FOLDER_STILL_THERE : FOLDER_GONE);
      for (int save = 0; save < 7; ++save) {
        EXPECT_FALSE(MayWriteUserFolder("the options", options)) << back;
        EXPECT_FALSE(MayWriteUserFolder("the profile ann", profile)) << back;
      }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(said, "Mirethorn did not save the options to " + options + ": "), 1u) << said;
    EXPECT_EQ(Count(said, "Mirethorn did not save the profile ann to " + profile + ": "), 1u)
        << said;
    EXPECT_EQ(Count(said, "\n"), 2u) << said;
    std::string told;
    for (const std::vector<String>& notice : TakeNotices())
      for (const String& line : notice) told += ToUtf8(line) + "\n";
    EXPECT_EQ(Count(told, "Nothing more is saved there"), 1u) << told;
  }
  setenv("HOME", root.c_str(), 1);
}

// A save cut short (the game killed before its rename) leaves its temporary beside the file.
// The next start removes every such temporary from the folders the game writes into once it
// holds their lock, and nothing else: not a player's file of a name alike, nor one in the
// player's own folders; a second copy, which finds the folder locked, removes nothing.
TEST(DataFolders, TheStartRemovesWhatItsCutShortSavesLeftAndNothingElse) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  namespace fs = std::filesystem;
  const std::string folder = UserFolder(test_support::TempHome());
  const std::string mark = std::string(kSaveTemporaryMark) + "save-";
  const std::vector<std::string> leftovers = {
      "/data/options.tsc" + mark + "a1B2c3", "/data/hiscores.dat" + mark + "ZZZZZZ",
      "/profiles-levelpack/dora.dat" + mark + "x9Y8w7", "/running.lock" + mark + "000000",
      "/" + std::string(233, 'p') + mark + "abcdef"};
  const std::vector<std::string> kept = {
      "/profiles-levelpack/dora.dat", "/profiles-levelpack/dora.dat" + mark + "short",
      "/profiles-levelpack/dora.dat" + mark + "toolong", "/profiles-levelpack/dora.dat" + mark + "a1-2c3",
      "/profiles-levelpack/dora.dat.tmp-a1B2c3", "/data/" + mark + "a1B2c3",
      "/custom-levels/mine.txt" + mark + "a1B2c3", "/custom-art/sky.png" + mark + "a1B2c3"};
  for (const char* sub : {"/data", "/profiles-levelpack", "/custom-levels", "/custom-art"})
    ASSERT_TRUE(fs::create_directories(folder + sub));
  for (const std::string& name : leftovers) std::ofstream(folder + name) << "cut short";
  for (const std::string& name : kept) std::ofstream(folder + name) << "the player's";
  // Not regular files: a folder and a link of a temporary's name are the player's too.
  const std::string folderNamed = "/data/notes" + mark + "aaaaaa";
  const std::string linkNamed = "/data/link" + mark + "bbbbbb";
  ASSERT_TRUE(fs::create_directory(folder + folderNamed));
  fs::create_symlink(folder + "/profiles-levelpack/dora.dat", folder + linkNamed);
  const std::vector<std::string> all = [&] {
    std::vector<std::string> names = leftovers;
    names.insert(names.end(), kept.begin(), kept.end());
    names.push_back(folderNamed);
    names.push_back(linkNamed);
    return names;
  }();
  auto standing = [&](const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const std::string& name : names)
      if (fs::symlink_status(folder + name).type() != fs::file_type::not_found) found.push_back(name);
    return found;
  };

  // Another copy holds the folder's lock: its own save may be under way.
  int ready[2], stop[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(stop), 0);
  const std::string lockFile = folder + "/running.lock";
  // The other copy takes the lock with the game's code (it may allocate): forked by a process on
  // one thread alone.
  const pid_t other = test_support::ForkAlone("takes the user folder's lock as another copy");
  ASSERT_GE(other, 0);
  if (other == 0) {
    char byte = HoldFolderLock(folder, lockFile) == LOCK_HELD ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1 || read(stop[0], &byte, 1) < 0) _exit(1);
    _exit(0);
  }
  char byte = 0;
  {
    // Bounded by the test's own cap (support/test_cap.h), which then names it.
    const test_support::WaitingFor note("the other copy to tell that it holds the lock");
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
  }
  ASSERT_EQ(byte, 'y');
  GetDataFolders();
  EXPECT_EQ(LockUserFolder(), LOCK_TAKEN);
  EXPECT_EQ(standing(all), all) << "a second copy removed a file";
  ASSERT_EQ(write(stop[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);

  EXPECT_EQ(LockUserFolder(), LOCK_HELD);
  EXPECT_EQ(standing(leftovers), std::vector<std::string>());
  std::vector<std::string> left = kept;
  left.push_back(folderNamed);
  left.push_back(linkNamed);
  EXPECT_EQ(standing(all), left);
  EXPECT_EQ(test_support::FileText(folder + "/profiles-levelpack/dora.dat"), "the player's");
}

// A save that flushed its temporary whole but did not see its rename reach the disk (a power cut
// on a file system whose rename over a file is not one step) left the only whole copy under its
// temporary's name. The next start judges it by what it holds, never by the clock: one that reads
// as a file of its kind goes in its file's place (also when the clock was set back since), one
// that does not (nothing, garbage) is moved aside and the good file beside it stays; a temporary
// cut short is removed as before.
TEST(DataFolders, TheStartPutsAWholeTemporaryInItsFilesPlaceOnlyWhenItReadsWhole) {
  namespace fs = std::filesystem;
  const std::string folder = UserFolder(test_support::TempHome()) + "/profiles-levelpack";
  ASSERT_TRUE(fs::create_directories(folder));
  const std::string whole = std::string(kSaveTemporaryMark) + "whole-";
  const std::string cut = std::string(kSaveTemporaryMark) + "save-";
  struct Case {
    const char* file;
    std::string temporary;  // its mark and tail
    const char* holds;      // what the temporary holds
    const char* standing;   // the file before the start (null: missing)
    const char* after;      // the file after the start (null: missing)
    bool asideAfter;        // the temporary was moved aside, named
  };
  const Case cases[] = {
      {"ann.dat", whole + "a1B2c3", "Profile{newer}", nullptr, "Profile{newer}", false},
      // Made an hour "before" the file by a clock set back since: the newest save all the same.
      {"bob.dat", whole + "x9Y8w7", "Profile{newer}", "Profile{older}", "Profile{newer}", false},
      {"cid.dat", whole + "Q1q2Q3", "\x01\x02zz", "Profile{good}", "Profile{good}", true},
      {"dee.dat", whole + "R1r2R3", "", "Profile{good}", "Profile{good}", true},
      {"fay.dat", whole + "S1s2S3", "", nullptr, nullptr, true},
      {"gus.dat", cut + "a1B2c3", "Profile{cut}", "Profile{good}", "Profile{good}", false},
      {"hal.dat", cut + "b1B2c3", "Profile{cut}", nullptr, nullptr, false},
  };
  const auto now = fs::file_time_type::clock::now();
  for (const Case& c : cases) {
    const std::string file = folder + "/" + c.file;
    std::ofstream(file + c.temporary) << c.holds;
    if (c.standing) std::ofstream(file) << c.standing;
    fs::last_write_time(file + c.temporary, now - std::chrono::hours(1));
    if (c.standing) fs::last_write_time(file, now);
  }
  GetDataFolders();
  const std::string out = test_support::OutputAndErrors([] {
    ASSERT_EQ(LockUserFolder([](const std::string&, const std::string& temporary, std::string& why) {
                why = "no profile";
                return test_support::FileText(temporary).rfind("Profile{", 0) == 0;
              }),
              LOCK_HELD);
  });
  for (const Case& c : cases) {
    const std::string file = folder + "/" + c.file;
    EXPECT_FALSE(fs::exists(file + c.temporary)) << c.file;
    EXPECT_EQ(fs::exists(file + c.temporary + ".bad"), c.asideAfter) << c.file;
    if (c.after) {
      EXPECT_EQ(test_support::FileText(file), c.after) << c.file;
    } else {
      EXPECT_FALSE(fs::exists(file)) << c.file;
    }
    // Each one moved aside is named with the judge's reason, and the file beside it as it is:
    // one that stood keeps what it held; of one that never stood, nothing is said to be kept.
    if (!c.asideAfter) continue;
    const std::string head = "The unfinished save's file " + file + c.temporary +
                             " could not be read (no profile); it was moved to " + file +
                             c.temporary + ".bad and ";
    const std::string kept = c.standing ? std::string(c.file) + " keeps what it held."
                                        : "no " + std::string(c.file) + " is made from it.";
    EXPECT_NE(out.find(head + kept), std::string::npos) << out;
    EXPECT_EQ(out.find(std::string(c.file) + (c.standing ? " is made" : " keeps")),
              std::string::npos) << out;
  }
}

namespace {

// The user folder made and locked, the options open, and the saves written by the saver thread as
// the game writes them.
void OpenOptionsSavedByTheSaverThread() {
  GetDataFolders();
  ASSERT_EQ(LockUserFolder(), LOCK_HELD);
  profile = TProfileManager::Create(myDocsFolder + "/profiles-levelpack", "dat");
  options = std::make_shared<TOptions>();
  SetSavesInBackground(true);
}

}  // namespace

// A home whose stat stops answering after a failed save (a network or FUSE home): the frames go
// on, each saving the options as the game does and telling what its saves came to, and none
// waits on the disk; the saver waits in its look at the folder, and what it holds stays not
// saved until the disk answers, then reaches it. Bound by frames: the test ends once the frames
// are drawn, or at once when one of them waits in a look.
TEST(DataFolders, AFolderWhoseStatHangsAfterAFailedSaveHoldsNoFrame) {
  ASSERT_NO_FATAL_FAILURE(OpenOptionsSavedByTheSaverThread());
  saver_holds::FailSaveFlushes(EIO);
  options->SaveOptionsOnly();
  FinishSaves();
  saver_holds::FailSaveFlushes(0);
  ASSERT_TRUE(SaveOwed(OptionsFilePath()));
  std::string told;
  for (const std::vector<String>& notice : TakeNotices())
    for (const String& line : notice) told += ToUtf8(line) + "\n";
  EXPECT_NE(told.find("The options could not be saved."), std::string::npos) << told;

  saver_holds::HoldFolderLooks(true);
  constexpr int kFrames = 60;
  int frame = 0;
  ASSERT_TRUE(test_support::FramesGoOnWhileLooksHeld(
      [&] {
        options->startingLevel = 1 + frame++ % 5;
        options->SaveOptionsOnly();
        TellFinishedSaves();
        TakeNotices();
      },
      kFrames));
  // The saver waits in its look; nothing it holds counts as saved meanwhile.
  while (saver_holds::FolderLooksHeld() == 0) std::this_thread::yield();
  EXPECT_FALSE(EverySaveOnDisk());
  saver_holds::HoldFolderLooks(false);
  SetSavesInBackground(false);
  EXPECT_TRUE(EverySaveOnDisk());
  options->Load();
  EXPECT_EQ(options->startingLevel, 1 + (kFrames - 1) % 5);
}

// While the saver thread writes, the main thread judges the user folder by what the saver last
// saw: a folder moved away meanwhile gets the next save handed over, which the saver refuses as
// it looks before its write. The player is told that the folder is gone, once, not that a save
// failed; nothing is written into the folder moved, and nothing more is handed over.
TEST(DataFolders, AUserFolderTheSaverFindsGoneIsToldAsGoneNotAsAFailedSave) {
  namespace fs = std::filesystem;
  ASSERT_NO_FATAL_FAILURE(OpenOptionsSavedByTheSaverThread());
  options->SaveOptionsOnly();
  FinishSaves();
  TakeNotices();
  const std::string moved = myDocsFolder + "-moved";
  const std::string before = test_support::FileText(OptionsFilePath());
  fs::rename(myDocsFolder, moved);
  testing::internal::CaptureStderr();
  options->startingLevel = 4;
  EXPECT_TRUE(MayWriteUserFolder("the options", OptionsFilePath()));  // as last seen
  options->SaveOptionsOnly();
  FinishSaves();
  EXPECT_FALSE(MayWriteUserFolder("the options", OptionsFilePath()));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(said, "Mirethorn did not save the options to " + OptionsFilePath() + ": "), 1u)
      << said;
  std::string told;
  for (const std::vector<String>& notice : TakeNotices())
    for (const String& line : notice) told += ToUtf8(line) + "\n";
  EXPECT_EQ(Count(told, "Nothing more is saved there"), 1u) << told;
  EXPECT_EQ(told.find("could not be saved"), std::string::npos) << told;
  EXPECT_EQ(test_support::FileText(moved + "/data/options.tsc"), before);
  EXPECT_FALSE(fs::exists(myDocsFolder));
  SetSavesInBackground(false);
}
