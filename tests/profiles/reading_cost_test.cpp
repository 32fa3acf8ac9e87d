// The hiscores and a profile are read at every start, and a profile again at every scan of the
// list: a file at its bound costs about what a table or a profile the game writes costs, in
// processor time and memory, whatever the shape of what it holds.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "profiles/hiscores.h"
#include "profiles/profile_fixtures.h"
#include "profiles/profile_manager.h"
#include "services/save_notices.h"
#include "support/game_fixtures.h"
#include "support/hiscore_table.h"
#include "support/reading_cost.h"

using namespace profile_test;

namespace {

using test_support::AtTheBound;
using test_support::DeepGroups;
using test_support::kMegabyte;
using test_support::ReadWithin;
using test_support::RepeatedLines;

class ReadingCost : public testing::Test {
 protected:
  void SetUp() override {
    GetDataFolders();
    TakeNotices();
  }
};

}  // namespace

// A 4 MB hiscore file of deep groups took 300 to 800 MB and one to ten processor-seconds at
// every start, a million keys 330 MB, the well-formed table 110 MB; each is now read in tens of
// milliseconds and a few megabytes beside its text (a text of 4 MB is 8 MB decoded).
TEST_F(ReadingCost, AHiscoreFileAtItsBoundReadsInLittleTimeAndMemoryWhateverItsShape) {
  const size_t size = AtTheBound(4 * kMegabyte);
  struct Shape {
    const char* what;
    std::string text;
    int groups;        // outside all others, each an entry
    String firstName;  // of the best entry
  };
  const std::string entryX = "Score0{name=\"x\"}\n";
  // The most entries of the game's own table within the bound (some 40,000).
  int tableEntries = static_cast<int>(size / 100);
  for (size_t made; (made = test_support::HiscoreTableText(tableEntries).size()) > size;)
    tableEntries = static_cast<int>(static_cast<double>(tableEntries) * 0.999 * size / made);
  // A chain of deep groups a line.
  auto chains = [](const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };
  const std::string deep = DeepGroups("", size);
  const std::string deepWithKey = DeepGroups("", size, "k=1");
  const std::vector<Shape> shapes = {
      {"groups 999 deep", deep, chains(deep), u""},
      {"groups 999 deep with a key inside", deepWithKey, chains(deepWithKey), u""},
      {"a million keys outside every group", RepeatedLines(entryX, size, "a=1\n", ""), 1, u"x"},
      {"a million keys in an entry", RepeatedLines("Score0{\n", size, "a=1\n", "}\n"), 1, u""},
      {"well-formed entries of six keys", test_support::HiscoreTableText(tableEntries),
       tableEntries, FromPath("player " + std::to_string(tableEntries - 1))},
  };
  const std::string path = myDocsFolder + "/data/hiscores.dat";
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    ASSERT_LE(shape.text.size(), size);
    ASSERT_GT(shape.text.size(), size - size / 64);
    ASSERT_TRUE(SaveBytesSafely(path, Bytes(shape.text)));
    HiscoresPtr store;
    ReadWithin(2.5, 40.0, [&] { store = THiscores::Create(path); });
    EXPECT_EQ(FileType(path + ".bad"), FILETYPE_NONE);
    // Each mode keeps its best 500.
    ASSERT_EQ(store->scores->Count(), std::min(shape.groups, 500));
    EXPECT_EQ(store->scores->First()->name, shape.firstName);
  }
}

// A profile at its bound (8 MB scrambled, 2 MB of text) of deep groups, inside its Profile
// group and beside it, took 290 to 620 MB and up to fourteen processor-seconds at every scan of
// the list; it is listed and read as any profile, keeping only its Profile group's keys.
TEST_F(ReadingCost, AProfileOfDeepGroupsAtItsBoundReadsInLittleTimeAndMemory) {
  const size_t size = AtTheBound(2 * kMegabyte);
  const std::string inside =
      DeepGroups("Profile{\n\tPortalName=\"Mirethorn\"\n\tlevel=7\n", size / 2) + "}\n";
  const std::string text = DeepGroups(inside, size);
  ASSERT_GT(text.size(), size - size / 64);
  WriteRaw("deep.dat", Scrambled(text));
  ReadWithin(2.5, 40.0, [&] {
    profile = TProfileManager::Create(Folder(), "dat");
    ASSERT_EQ(Names(profile->GetProfilesList()), std::vector<String>{u"deep"});
    std::string why;
    const ProfilePtr read = TProfile::Read(Folder() + "/deep.dat", why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->GetNumber(u"level"), 7);
  });
  EXPECT_EQ(FileType(Folder() + "/deep.dat.bad"), FILETYPE_NONE);
  profile = nullptr;
}
