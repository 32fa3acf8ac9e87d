// The player's delete or rename of a profile, made after the saver thread looked at the folder
// for it: what stands at the paths by the time of the call is never lost, and the change acts
// only in the folder the game locked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "profiles/profile_fixtures.h"

using namespace profile_test;

namespace {

// Waits, a millisecond at a time, until the saver thread has looked at the folder for the
// change of `name`.
bool LookedFor(const char16_t* name) {
  for (int more = 0; more < 20000; ++more) {
    if (!profile->ChangeWaitsForTheDisk(name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The user folder moved aside and a new one put at its path, with a copy of `name`'s file; the
// path the moved one went to.
std::string ReplaceTheUserFolder(const std::string& name) {
  const std::vector<uint8_t> bytes = ReadRaw(name);
  const std::string aside = myDocsFolder + "-moved";
  EXPECT_EQ(std::rename(myDocsFolder.c_str(), aside.c_str()), 0);
  EXPECT_TRUE(CreateDir(Folder(), true));
  WriteRaw(name, bytes);
  return aside;
}

// What another program did between the look and the call.
enum class Since { kNameTaken, kFolderReplaced, kFolderRemoved };
struct AfterTheLook {
  const char* id;
  int32_t (*change)();
  Since since;
};
const AfterTheLook kAfterTheLook[] = {
    {"ARenameToANameTakenSince", [] { return profile->RenameProfile(u"cid", u"dora"); },
     Since::kNameTaken},
    {"ARenameInAFolderReplacedSince", [] { return profile->RenameProfile(u"cid", u"dora"); },
     Since::kFolderReplaced},
    {"ADeleteInAFolderReplacedSince", [] { return profile->DeleteProfile(u"cid"); },
     Since::kFolderReplaced},
    {"ADeleteInAFolderRemovedSince", [] { return profile->DeleteProfile(u"cid"); },
     Since::kFolderRemoved},
};
void PrintTo(const AfterTheLook& c, std::ostream* out) { *out << c.id; }

}  // namespace

class ProfileChangesInTheLockedFolder : public testing::TestWithParam<AfterTheLook> {};

// Between the look and the call another program made a file of the new name, or replaced or
// removed the user folder: the change is refused, as for a name taken, and every file stays as
// it stands. A folder gone is told on standard error, as a change in a folder gone is, and the
// game plays on.
TEST_P(ProfileChangesInTheLockedFolder, WhatCameAfterTheLookIsNeverTouched) {
  const AfterTheLook& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFilesOfIlse());
  ASSERT_TRUE(TProfile::CreateNew(Folder() + "/cid.dat", kPortal));
  profile->UpdateList();
  ASSERT_TRUE(LookedFor(u"cid"));
  std::string aside;
  if (c.since == Since::kNameTaken) {
    ASSERT_NO_FATAL_FAILURE(WriteRaw("dora.dat", Scrambled(ProfileText("Elsewhere"))));
  } else if (c.since == Since::kFolderReplaced) {
    aside = ReplaceTheUserFolder("cid.dat");
  } else {
    ASSERT_TRUE(DeleteDir(myDocsFolder, true));
  }
  const auto before = FolderContent();
  testing::internal::CaptureStderr();
  int32_t answer = -1;
  EXPECT_NO_THROW(answer = c.change());
  const std::string told = testing::internal::GetCapturedStderr();
  SetSavesInBackground(false);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(FolderContent(), before);
  if (c.since == Since::kNameTaken) {
    EXPECT_EQ(PlainText("dora.dat"), ProfileText("Elsewhere"));
    return;
  }
  EXPECT_NE(told.find("moved or replaced while the game was running"), std::string::npos) << told;
  if (c.since == Since::kFolderReplaced) {
    EXPECT_EQ(FileType(aside + "/profiles-levelpack/cid.dat"), FILETYPE_FILE);
    EXPECT_EQ(FileType(aside + "/profiles-levelpack/dora.dat"), FILETYPE_NONE);
  }
}

INSTANTIATE_TEST_SUITE_P(EachChange, ProfileChangesInTheLockedFolder,
                         testing::ValuesIn(kAfterTheLook),
                         [](const testing::TestParamInfo<AfterTheLook>& info) {
                           return std::string(info.param.id);
                         });
