// Names found in a folder listing are names, never paths: whatever files stand in the profile
// and custom-level folders ("..\..\victim.dat" and the like), the profile scan, saves, renames
// and deletes, the options and hiscores of start-up and the custom levels touch nothing outside
// the folder the name was found in. A tree of canary files around the user folder (the home
// folder and its parents inside a folder of the test's own) proves it: each is read back byte
// for byte, with its time and its inode, and no folder outside gains or loses an entry.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "datafiles/tsc_file.h"
#include "game/levels/level_manager.h"
#include "platform/common/errors.h"
#include "profiles/hiscores.h"
#include "profiles/profile_fixtures.h"
#include "services/options.h"
#include "services/save_notices.h"
#include "support/file_text.h"
#include "support/game_fixtures.h"
#include "support/test_support.h"

using namespace profile_test;

namespace {

// What a canary is: its kind, bytes, time of change and inode.
using Entry = std::tuple<unsigned, std::string, int64_t, uint64_t>;

Entry Look(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return {0, "", 0, 0};
  return {st.st_mode, S_ISREG(st.st_mode) ? test_support::FileText(path) : std::string(),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<uint64_t>(st.st_ino)};
}

// Writes a file by its name as written, "\" and all (by the system itself: the game's file
// layer reads "\" as "/" in its own paths).
void WriteBytesTo(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())) << path;
  close(fd);
}

class NamesAsListed : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::TempHome() + "/canary-tree";
    DeleteDir(root_, true);
    home_ = root_ + "/outer/home";
    ASSERT_TRUE(CreateDir(home_ + "/Documents", true));
    savedHome_ = std::getenv("HOME");
    setenv("HOME", home_.c_str(), 1);
    GetDataFolders();
    ASSERT_TRUE(CreateDir(myDocsFolder + "/custom-levels"));
    // Around the user folder: the folders from it up to the tree's top, and one beside it.
    around_ = {root_, root_ + "/outer", home_, home_ + "/Documents", home_ + "/Library",
               home_ + "/Library/Preferences", myDocsFolder};
    for (const std::string& folder : around_) {
      WriteBytesTo(folder + "/victim.dat", Bytes("a canary, not a profile"));
      WriteBytesTo(folder + "/notes.dat", {});
      // A profile of this portal: read from here, it would be listed with "where" = "outside".
      WriteBytesTo(folder + "/canary.dat",
                   Scrambled(ProfileText("Mirethorn", "\twhere=\"outside\"\n")));
      WriteBytesTo(folder + "/level.tsc", Bytes("Settings{Level{Number=99}}\n"));
    }
  }

  void TearDown() override {
    profile = nullptr;
    TakeNotices();
    setenv("HOME", savedHome_.c_str(), 1);
    GetDataFolders();
  }

  // Every entry of the folders around the user folder (the user folder's own folders, where
  // the game keeps its files, apart).
  std::map<std::string, Entry> Around() const {
    std::map<std::string, Entry> seen;
    for (const std::string& folder : around_) {
      for (const std::string& name : LoadDir(folder)) {
        const std::string path = folder + "/" + name;
        if (folder == myDocsFolder && FileType(path) == FILETYPE_DIR) continue;
        seen[path] = Look(path);
      }
    }
    return seen;
  }

  std::string root_, home_, savedHome_;
  std::vector<std::string> around_;
};

// Each name climbs from its folder (profiles-levelpack or custom-levels, both inside the user
// folder) to one of the canaries: "\" and "/" both, letter case changed, leading and trailing
// parts that a mended path would drop.
const std::vector<std::string> kClimbs = {
    "..\\", "..\\..\\..\\..\\", "..\\..\\..\\..\\..\\", "..\\..\\..\\..\\..\\..\\",
    "..\\..\\..\\..\\Documents\\", "a\\..\\..\\..\\..\\..\\", ".\\..\\..\\..\\..\\"};

}  // namespace

TEST_F(NamesAsListed, NothingOutsideTheFolderANameWasFoundInIsReadWrittenRenamedOrDeleted) {
  // In the profile folder: short files and plain text (damaged, so kept aside), and profiles
  // whose names climb to a canary, the one in letter case of its own.
  int climbers = 0;
  for (const std::string& climb : kClimbs) {
    // Damaged (three bytes of no profile), so that the scan keeps it aside.
    WriteBytesTo(Folder() + "/" + climb + "victim.dat", Bytes("bad"));
    WriteBytesTo(Folder() + "/" + climb + "notes.dat", Bytes("not scrambled"));
    WriteBytesTo(Folder() + "/" + climb + (climbers % 2 ? "CANARY.dat" : "canary.dat"),
                 Scrambled(ProfileText("Mirethorn", "\twhere=\"inside\"\n")));
    ++climbers;
  }
  // The same names among the custom levels.
  const std::string levels = myDocsFolder + "/custom-levels";
  for (const std::string& climb : kClimbs) {
    WriteBytesTo(levels + "/" + climb + "level.tsc", Bytes("Settings{Level{Number=7}}\n"));
    WriteBytesTo(levels + "/" + climb + "victim.dat", {});
  }
  const auto before = Around();

  // Start-up: the scan, the hiscores, the options.
  const std::string out = test_support::OutputAndErrors([&] {
    profile = TProfileManager::Create(Folder(), "dat");
    hiscore = THiscores::Create(myDocsFolder + "/data/hiscores.dat");
    TOptions().Load();
  });
  // Every climbing profile is listed under its own name, with what its own file holds.
  std::vector<String> names = Names(profile->GetProfilesList());
  ASSERT_EQ(names.size(), kClimbs.size()) << out;
  for (const String& name : names) {
    ASSERT_TRUE(profile->SelectProfile(name));
    EXPECT_EQ(profile->GetString(u"where"), u"inside") << ToUtf8(name);
    EXPECT_NE(name.find(u'\\'), String::npos) << ToUtf8(name);  // the name as listed, "\" kept
  }
  // The damaged ones were kept aside where they are, and the line says so, naming them as
  // they are.
  for (const std::string& climb : kClimbs) {
    for (const char* damaged : {"victim.dat", "notes.dat"}) {
      const std::string path = Folder() + "/" + climb + damaged;
      struct stat st;
      EXPECT_NE(lstat(path.c_str(), &st), 0) << path;
      EXPECT_EQ(lstat((path + ".bad").c_str(), &st), 0) << path;
      EXPECT_NE(out.find("it was moved to " + path + ".bad and"), std::string::npos) << out;
    }
  }

  // Saves, a rename, a delete and a new profile of each.
  for (const String& name : names) {
    ASSERT_TRUE(profile->SelectProfile(name));
    profile->SetNumber(u"level", 5, 1);
    EXPECT_TRUE(profile->SaveProfile());
  }
  int n = 0;
  for (const String& name : names) {
    const String renamed = u"renamed" + FromInt(n++);
    EXPECT_EQ(profile->RenameProfile(name, renamed), 1) << ToUtf8(name);
    EXPECT_EQ(profile->RenameProfile(renamed, name), 0);  // a name with "\" is never given
    EXPECT_EQ(profile->NewProfile(name), TProfileManager::kNameRefused);
    EXPECT_EQ(profile->DeleteProfile(renamed), 1);
  }
  EXPECT_TRUE(profile->GetProfilesList()->IsEmpty());

  // Every custom level is read from its own file, however its name climbs.
  for (const std::string& name : LoadDir(levels)) {
    TSCFilePtr tsc = CreateTSCFile();
    LoadPlainLevelFile(tsc, FromPath(levels + "/" + name));
    // The empty files hold no level at all.
    EXPECT_EQ(GetTSCWholeNumberKey(tsc, u"Settings::Level", u"Number"), name.back() == 'c' ? 7 : 0)
        << name;
  }

  EXPECT_EQ(Around(), before);
}
