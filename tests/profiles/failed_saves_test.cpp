// Saves that the disk refuses: a folder the player cannot write and a full disk (the file-size
// limit stands in for one: the kernel refuses the bytes past it, as a full disk does). Each save
// of a profile, the hiscores and the options fails with its file on disk as it was, the player
// gets one notice naming the file and the cause, and once the disk takes files again the next
// save goes through and a later failure is told again.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/data_folders.h"
#include "services/options.h"
#include "services/save_notices.h"
#include "platform/files/files.h"
#include "profiles/hiscores.h"
#include "profiles/profile_fixtures.h"
#include "support/file_text.h"
#include "support/game_fixtures.h"
#include "support/process_fixtures.h"

using namespace profile_test;

namespace {

// Each kept file with its bytes.
std::map<std::string, std::vector<uint8_t>> KeptFiles() {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const std::string& dir : {Folder(), myDocsFolder + "/data"})
    for (const std::string& name : LoadDir(dir))
      files[dir + "/" + name] = test_support::FileBytes(dir + "/" + name);
  return files;
}

// Every save the game makes for the player, with values that change the files.
void SaveEverything(int32_t value) {
  profile->current->SetNumber(u"saved", value);
  profile->current->Save();
  hiscore->add(u"ilse", value, 0, HISCORE_ENDLESS, u"1 Jan 2026", u"null");
  options->startingLevel = value;
  options->SaveOptionsOnly();
}

// A fresh user folder under `home` (taken as HOME), locked as the game locks it when asked,
// with the profile "ilse" current, the options and the hiscores, each saved once.
void OpenPlayerFiles(const std::string& home, bool locked) {
  ASSERT_TRUE(CreateDir(home));
  setenv("HOME", home.c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(OpenIlsesFiles(locked));
  SaveEverything(1);
}

std::string Joined(const std::vector<String>& lines) {
  std::string text;
  for (const String& line : lines) text += ToUtf8(line) + "\n";
  return text;
}

struct Refusal {
  const char* name;
  const char* cause;                    // the system's words the notice gives
  std::function<bool()> refuse, allow;  // in the child, as the player
};

void ChownTree(const std::string& path) {
  if (geteuid() != 0) return;
  ASSERT_EQ(chown(path.c_str(), app_test::kPlayerId, app_test::kPlayerId), 0) << path;
  for (const std::string& name : LoadDir(path)) {
    const std::string inside = path + "/" + name;
    if (FileType(inside) == FILETYPE_DIR) {
      ChownTree(inside);
    } else {
      ASSERT_EQ(chown(inside.c_str(), app_test::kPlayerId, app_test::kPlayerId), 0) << inside;
    }
  }
}

}  // namespace

TEST(FailedSaves, AReadOnlyOrFullFolderKeepsEveryFileTellsOnceAndSavesAgainWhenFreed) {
  auto setWritable = [](bool writable) {
    const mode_t mode = writable ? 0755 : 0555;
    return chmod(Folder().c_str(), mode) == 0 && chmod((myDocsFolder + "/data").c_str(), mode) == 0;
  };
  auto setSizeLimit = [](rlim_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  const Refusal refusals[] = {
      {"read-only folder", "Permission denied", [&] { return setWritable(false); },
       [&] { return setWritable(true); }},
      {"full disk", "File too large", [&] { return setSizeLimit(16); },
       [&] { return setSizeLimit(RLIM_INFINITY); }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const std::string home = test_support::TempHome() + "/" + std::to_string(&r - refusals);
    ASSERT_NO_FATAL_FAILURE(OpenPlayerFiles(home, false));
    ASSERT_FALSE(NoticesWaiting());
    // The player's own folders, for the child that is no longer root.
    ASSERT_EQ(chmod(test_support::TempHome().c_str(), 0755), 0);
    ChownTree(home);

    const app_test::ChildResult child = app_test::RunForked([&]() -> int {
      // Root writes into any folder: the child that must be refused gives root up first.
      if (!app_test::BecomePlayer() || !r.refuse()) return 90;
      const auto before = KeptFiles();
      SaveEverything(2);
      SaveEverything(3);
      if (KeptFiles() != before) return 91;
      // One notice for each file, however often its save failed.
      const std::vector<std::vector<String>> told = TakeNotices();
      // Space freed: the saves go through and nothing more is told.
      if (!r.allow()) return 93;
      // What was told, for the parent (standard output is a file the limit cuts as well).
      std::string text;
      for (const auto& notice : told) text += Joined(notice) + "--\n";
      SaveBytesSafely(home + "/told.txt", std::vector<uint8_t>(text.begin(), text.end()));
      if (told.size() != 3) return 92;
      SaveEverything(4);
      if (NoticesWaiting() || ProfilePtr(TProfile::Create(Folder() + "/ilse.dat"))->GetNumber(u"saved") != 4)
        return 94;
      // A failure after a save that went through is told again.
      if (!r.refuse()) return 95;
      SaveEverything(5);
      const size_t again = TakeNotices().size();
      r.allow();
      return again == 3 ? 0 : 96;
    }, app_test::Output::kKept, app_test::Body::kAllocatesBesideTheSaver);
    EXPECT_EQ(child.status, 0) << child.out << child.err;
    const std::string told = test_support::FileText(home + "/told.txt");
    for (const char* expected :
         {"Your profile could not be saved.", "The hiscores could not be saved.",
          "The options could not be saved.", r.cause, "ilse.dat", "hiscores.dat",
          "options.tsc", "the next save will try again.",
          "The file keeps your progress as it was before.", "The file keeps what it held before."})
      EXPECT_NE(told.find(expected), std::string::npos) << expected << "\n" << told;
  }
  setenv("HOME", test_support::TempHome().c_str(), 1);
}

// A first start on a full disk: the options and hiscore files were never there and cannot be
// made. The player hears that they could not be made (not that they kept what they held), and
// nothing claims a file could not be read or moved aside.
TEST(FailedSaves, AFirstStartOnAFullDiskSaysTheFilesCouldNotBeMade) {
  const std::string home = test_support::TempHome() + "/first-start-full";
  ASSERT_TRUE(CreateDir(home));
  setenv("HOME", home.c_str(), 1);
  GetDataFolders();
  TakeNotices();
  profile = nullptr;
  const std::string out = test_support::OutputWithFileSizeLimit(1, [] {
    options = std::make_shared<TOptions>();
    options->Load();
    hiscore = THiscores::Create(myDocsFolder + "/data/hiscores.dat");
  });
  EXPECT_EQ(out.find("could not be read"), std::string::npos) << out;
  EXPECT_EQ(out.find("nor moved aside"), std::string::npos) << out;
  // The hiscore file that was never made keeps no earlier results.
  EXPECT_EQ(out.find("keeps its earlier results"), std::string::npos) << out;
  EXPECT_NE(out.find("hiscores.dat (File too large); the file was not made, and the next game's "
                     "save tries again."),
            std::string::npos)
      << out;
  EXPECT_EQ(FileType(myDocsFolder + "/data/options.tsc"), FILETYPE_NONE);
  EXPECT_EQ(FileType(myDocsFolder + "/data/hiscores.dat"), FILETYPE_NONE);
  const std::vector<std::vector<String>> told = TakeNotices();
  ASSERT_EQ(told.size(), 2u);
  for (const std::vector<String>& notice : told) {
    const std::string text = Joined(notice);
    EXPECT_NE(text.find("The file could not be made."), std::string::npos) << text;
    EXPECT_EQ(text.find("keeps what it held before"), std::string::npos) << text;
  }
  setenv("HOME", test_support::TempHome().c_str(), 1);
}

// A new profile that a full disk never let be made is not said to be unchanged on disk: there is
// no file to stand unchanged.
TEST(FailedSaves, ANewProfileTheDiskNeverTookIsSaidNotToBeMade) {
  const std::string home = test_support::TempHome() + "/new-profile-full";
  ASSERT_TRUE(CreateDir(home));
  setenv("HOME", home.c_str(), 1);
  GetDataFolders();
  ASSERT_TRUE(CreateDir(Folder()));
  const std::string out = test_support::OutputWithFileSizeLimit(
      1, [] { EXPECT_FALSE(TProfile::CreateNew(Folder() + "/ann.dat", u"Portal")); });
  EXPECT_NE(out.find("ann.dat could not be written (File too large); the file was not made."),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("unchanged"), std::string::npos) << out;
  EXPECT_EQ(FileType(Folder() + "/ann.dat"), FILETYPE_NONE);
  TakeNotices();
  setenv("HOME", test_support::TempHome().c_str(), 1);
}

// The user folder deleted, moved away or replaced under the running game: every save and every
// change of the profiles (the options, the hiscores, a profile, a new, deleted or renamed one)
// writes nothing into the folder now at the path nor into the moved one, and the player is told
// once that nothing more is saved there.
TEST(FailedSaves, AUserFolderGoneFromUnderTheGameGetsNothingMoreAndOneNotice) {
  namespace fs = std::filesystem;
  struct FolderChange {
    const char* name;
    std::function<void(const std::string& folder)> change;
  };
  const FolderChange changes[] = {
      // Deleted, and another copy of the game has since made a folder of its own there.
      {"deleted",
       [](const std::string& f) {
         fs::remove_all(f);
         fs::create_directories(f + "/data");
         fs::create_directories(f + "/profiles-levelpack");
         std::ofstream(f + "/data/options.tsc") << "Settings{\n\tlastProfile=\"tess\"\n}\n";
       }},
      {"moved", [](const std::string& f) { fs::rename(f, f + "-moved"); }},
      {"replaced",
       [](const std::string& f) {
         fs::copy(f, f + "-copy", fs::copy_options::recursive);
         fs::remove_all(f);
         fs::rename(f + "-copy", f);
       }},
  };
  auto filesIn = [](const std::string& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files[entry.path()] = test_support::FileText(entry.path());
    return files;
  };
  for (const FolderChange& c : changes) {
    SCOPED_TRACE(c.name);
    const std::string home = test_support::TempHome() + "/gone-" + c.name;
    ASSERT_NO_FATAL_FAILURE(OpenPlayerFiles(home, true));
    TakeNotices();

    c.change(myDocsFolder);
    const auto atPath = filesIn(myDocsFolder);
    const auto moved = filesIn(myDocsFolder + "-moved");
    SaveEverything(2);
    SaveEverything(3);
    EXPECT_NE(profile->NewProfile(u"ann"), 1);
    EXPECT_EQ(profile->RenameProfile(u"ilse", u"ulla"), 0);
    EXPECT_EQ(profile->DeleteProfile(u"ilse"), 0);
    EXPECT_EQ(filesIn(myDocsFolder), atPath);
    EXPECT_EQ(filesIn(myDocsFolder + "-moved"), moved);
    const std::vector<std::vector<String>> told = TakeNotices();
    ASSERT_EQ(told.size(), 1u);
    const std::string text = Joined(told[0]);
    EXPECT_NE(text.find("was deleted, moved or replaced"), std::string::npos) << text;
    EXPECT_EQ(text.find("try again"), std::string::npos) << text;
  }
  setenv("HOME", test_support::TempHome().c_str(), 1);
}
