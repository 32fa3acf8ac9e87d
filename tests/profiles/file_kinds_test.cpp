// A file of another kind in the place of a player's file (options text as a profile, a hiscore
// table as the options) is no file of that kind: its reader keeps it aside, byte for byte, names
// why, and goes on as with any damaged file. (The hiscores read every group as an entry.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/hiscores.h"
#include "profiles/profile_fixtures.h"
#include "services/options.h"
#include "services/save_notices.h"
#include "support/game_fixtures.h"

namespace file_kinds_test {

using namespace profile_test;

const std::string kOptionsText = "Settings{\n\tmusicVol=0.25\n}\n";
const std::string kTableText = "Score0{\n\tname=\"ann\"\n\tscore=500\n\ttypeID=1\n}\n";

TEST(FileKinds, AFileOfAnotherKindInAPlayersFilesPlaceIsKeptAsideByItsReader) {
  GetDataFolders();
  struct Case {
    const char* name;
    std::string path;
    std::vector<uint8_t> bytes;
    std::string why;  // as the reader names it
  };
  const Case cases[] = {
      {"a hiscore table as the options", OptionsFilePath(), Bytes(kTableText),
       "it holds no Settings group"},
      {"options scrambled as a profile", Folder() + "/ann.dat", Scrambled(kOptionsText),
       "it holds no Profile group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveBytesSafely(c.path, c.bytes));
    TOptions options;
    HiscoresPtr table;
    const std::string out = test_support::OutputAndErrors([&] {
      options.Load();
      table = THiscores::Create(myDocsFolder + "/data/hiscores.dat");
      profile = TProfileManager::Create(Folder(), "dat");
    });
    std::vector<uint8_t> aside;
    EXPECT_TRUE(LoadBytes(c.path + ".bad", aside)) << out;
    EXPECT_EQ(aside, c.bytes);
    EXPECT_NE(out.find(c.path + " could not be read (" + c.why + ")"), std::string::npos) << out;
    // None of it was taken for the player's options, table or profile.
    EXPECT_EQ(options.musicVol, 0.5f);
    EXPECT_TRUE(table->scores->IsEmpty() || table->scores->First()->name != u"ann");
    EXPECT_TRUE(profile->GetProfilesList()->IsEmpty());
    DeleteFile(c.path + ".bad");
  }
  // The notices of the files kept aside are this test's alone.
  TakeNotices();
  profile = nullptr;
}

}  // namespace file_kinds_test
