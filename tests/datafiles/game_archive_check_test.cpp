// The start's check of the game folder's archives and the loads that follow it: each entry is
// read and parsed once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/bca_archive.h"
#include "datafiles/lp_check.h"
#include "datafiles/tsc_file.h"
#include "platform/common/text.h"
#include "platform/files/files.h"
#include "support/test_support.h"

// The check reads every entry the game reads; the game's first load of each then takes what
// the check parsed, with what the archive holds, and reads nothing again: the start read and
// parsed every entry twice. A later load, and every load once the kept ones are let go, reads
// the archive.
TEST(GameArchiveCheck, EachEntryIsReadOnceByTheCheckAndTheFirstLoadThatFollows) {
  // The game's archives, where the game reads them.
  ASSERT_TRUE(ChangeDir(test_support::GameDir()));
  const int64_t before = BBEntriesExpanded();
  ASSERT_EQ(DamagedGameArchives(), std::vector<std::string>());
  int64_t entries = 0;
  for (const GameArchive& archive : GameArchives()) entries += static_cast<int64_t>(archive.entries.size());
  ASSERT_GT(entries, 50);
  EXPECT_EQ(BBEntriesExpanded() - before, entries) << "the check reads each entry once";

  std::vector<TSCFilePtr> loaded;
  for (const GameArchive& archive : GameArchives())
    for (const String& entry : archive.entries) {
      loaded.push_back(CreateTSCFile());
      EXPECT_EQ(LoadTSCFileBB(loaded.back(), archive.path, entry), 1) << ToUtf8(entry);
    }
  EXPECT_EQ(BBEntriesExpanded() - before, entries) << "the first loads read nothing again";

  size_t i = 0;
  for (const GameArchive& archive : GameArchives())
    for (const String& entry : archive.entries) {
      const TSCFilePtr again = CreateTSCFile();
      EXPECT_EQ(LoadTSCFileBB(again, archive.path, entry), 1) << ToUtf8(entry);
      EXPECT_EQ(ToUtf8(loaded[i++]->SaveToText()), ToUtf8(again->SaveToText())) << ToUtf8(entry);
    }
  EXPECT_EQ(BBEntriesExpanded() - before, 2 * entries) << "a second load reads the archive";

  ASSERT_EQ(DamagedGameArchives(), std::vector<std::string>());
  ForgetKeptBBEntries();
  const GameArchive& first = GameArchives().front();
  EXPECT_EQ(LoadTSCFileBB(CreateTSCFile(), first.path, first.entries.front()), 1);
  EXPECT_EQ(BBEntriesExpanded() - before, 3 * entries + 1) << "a load after they are let go";
}
