// The player's delete or rename of a profile when the file system or another program acts at the
// very moment of the change: a file system that renames only plainly, a name taken, a file gone
// or the user folder swapped right before the file is changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "profiles/profile_fixtures.h"
#include "services/save_notices.h"
#include "support/game_fixtures.h"

using namespace profile_test;

namespace {

// The file system's ways of renaming and what happens at the change, for one test.
class AtTheCall {
 public:
  AtTheCall(int refused, std::function<void()> hook) {
    file_changes::RefuseRenamesWithoutReplacing(refused);
    file_changes::BeforeEachChange([this, hook = std::move(hook)] {
      // Once: a move aside of the scan is a change too.
      if (done_ || !hook) return;
      done_ = true;
      hook();
    });
  }
  ~AtTheCall() {
    file_changes::BeforeEachChange(nullptr);
    file_changes::RefuseRenamesWithoutReplacing(file_changes::REFUSES_NOTHING);
  }
  AtTheCall(const AtTheCall&) = delete;
  AtTheCall& operator=(const AtTheCall&) = delete;

 private:
  bool done_ = false;
};

const struct FileSystem {
  const char* name;
  int refused;
} kFileSystems[] = {
    {"renames without replacing", file_changes::REFUSES_NOTHING},
    {"makes second names only (a network one)", file_changes::REFUSES_NOREPLACE},
    {"renames only plainly (exFAT or FAT through FUSE)", file_changes::REFUSES_NOREPLACE_AND_LINKS},
};

// The profiles "cid" and "ilse" listed, alone in the profile folder of the locked user folder.
void LayCidAndIlse() {
  for (const std::string& name : LoadDir(Folder())) {
    if (name != "ilse.dat") {
      ASSERT_TRUE(DeleteFile(Folder() + "/" + name)) << name;
    }
  }
  ASSERT_TRUE(TProfile::CreateNew(Folder() + "/cid.dat", kPortal));
  profile->UpdateList();
  ASSERT_EQ(Names(profile->GetProfilesList()), (std::vector<String>{u"cid", u"ilse"}));
}

std::string AllNotices() {
  std::string text;
  for (const std::vector<String>& notice : TakeNotices())
    for (const String& line : notice) text += ToUtf8(line) + "\n";
  return text;
}

}  // namespace

// Whichever way the file system renames, a new name is taken, kept from another's file made at
// it right before the rename (as taken, which the player is told), and a rename that fails for
// another cause is told as not made, with its cause; no file but the profile's is touched, and a
// refused rename leaves the list as it was.
TEST(ProfileChangesAtTheCall, ARenameIsMadeOrRefusedForWhatItMetWhicheverWayTheFileSystemRenames) {
  const std::vector<uint8_t> elsewhere = Scrambled(ProfileText("Elsewhere"));
  const struct Case {
    const char* name;
    std::function<void()> atTheCall;
    int32_t answer;
    std::vector<std::string> files;
    std::vector<String> listed;
    const char* said;  // on standard output
  } cases[] = {
      {"a free name", nullptr, TProfileManager::kRenamed, {"dora.dat", "ilse.dat"},
       {u"dora", u"ilse"}, ""},
      {"a name taken at the call", [&] { WriteRaw("dora.dat", elsewhere); },
       TProfileManager::kNameTaken, {"cid.dat", "dora.dat", "ilse.dat"}, {u"cid", u"ilse"}, ""},
      {"the file gone at the call", [] { std::remove((Folder() + "/cid.dat").c_str()); },
       TProfileManager::kNotWritten, {"ilse.dat"}, {u"cid", u"ilse"},
       "could not be renamed to dora.dat (No such file or directory)"},
  };
  ASSERT_NO_FATAL_FAILURE(OpenIlsesFiles(true));
  for (const FileSystem& fs : kFileSystems) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(fs.name) + ", " + c.name);
      ASSERT_NO_FATAL_FAILURE(LayCidAndIlse());
      std::string out;
      int32_t answer = 0;
      {
        const AtTheCall at(fs.refused, c.atTheCall);
        out = test_support::PipedOutput(
            [&] { answer = profile->ChangeProfileName(u"cid", u"dora"); });
      }
      EXPECT_EQ(answer, c.answer);
      EXPECT_EQ(LoadDir(Folder()), c.files);
      EXPECT_EQ(Names(profile->GetProfilesList()), c.listed);
      if (c.answer == TProfileManager::kNameTaken) {
        EXPECT_EQ(ReadRaw("dora.dat"), elsewhere);
      }
      if (*c.said) {
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
      }
    }
  }
}

// The user folder moved away and another put at its path right before the file is changed: the
// change is made in the player's folder, where it moved, and the list follows it without reading
// the folder now at the path, whose damaged profile is neither moved aside nor told of.
TEST(ProfileChangesAtTheCall, AChangeInTheUserFolderSwappedAtTheCallLeavesTheNewFolderUnread) {
  const std::vector<uint8_t> damaged = {1, 2, 3};  // no multiple of four: no profile
  const std::string moved = myDocsFolder + "-moved";
  const auto swap = [&] {
    ASSERT_EQ(std::rename(myDocsFolder.c_str(), moved.c_str()), 0);
    ASSERT_TRUE(CreateDir(Folder(), true));
    WriteRaw("ann.dat", damaged);
  };
  const struct Case {
    const char* name;
    std::function<int32_t()> change;
    std::vector<std::string> filesMoved;
    std::vector<String> listed;
  } cases[] = {
      {"delete", [] { return profile->DeleteProfile(u"cid"); }, {"ilse.dat"}, {u"ilse"}},
      {"rename", [] { return profile->RenameProfile(u"cid", u"dora"); }, {"dora.dat", "ilse.dat"},
       {u"dora", u"ilse"}},
  };
  ASSERT_NO_FATAL_FAILURE(OpenIlsesFiles(true));
  for (const FileSystem& fs : kFileSystems) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(fs.name) + ", " + c.name);
      ASSERT_NO_FATAL_FAILURE(LayCidAndIlse());
      TakeNotices();
      int32_t answer = 0;
      {
        const AtTheCall at(fs.refused, swap);
        answer = c.change();
      }
      EXPECT_EQ(answer, 1);
      EXPECT_EQ(LoadDir(moved + "/profiles-levelpack"), c.filesMoved);
      EXPECT_EQ(FolderContent(), (std::map<std::string, std::vector<uint8_t>>{{"ann.dat", damaged}}));
      EXPECT_EQ(Names(profile->GetProfilesList()), c.listed);
      ASSERT_TRUE(profile->current);
      EXPECT_EQ(profile->current->name, c.listed.front());
      EXPECT_EQ(AllNotices().find("ann"), std::string::npos);
      // The player's folder back at its path, for the next case.
      ASSERT_TRUE(DeleteDir(myDocsFolder, true));
      ASSERT_EQ(std::rename(moved.c_str(), myDocsFolder.c_str()), 0);
    }
  }
}
