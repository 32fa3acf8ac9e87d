// The level packs' check: each pack an archive that holds its pack entry, the damaged ones named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/bca_archive.h"
#include "datafiles/lp_check.h"
#include "datafiles_test_util.h"
#include "platform/files/files.h"
#include "support/test_support.h"

namespace {

using datafiles_test::BuildArchive;
using datafiles_test::Bytes;
using datafiles_test::StoredEntry;
using LevelPackCheck = datafiles_test::NoticesSinceStart;

TEST_F(LevelPackCheck, EveryPackMustHoldItsPackEntry) {
  // The pack paths are relative, so the archives are written under the test's own home folder.
  ASSERT_TRUE(ChangeDir(test_support::TempHome()));
  ASSERT_TRUE(CreateDir("data"));
  const std::vector<std::string> packs = {"data/settings_lp.bca", "data/runes_levels_lp.bca",
                                          "data/puzzle_levels_lp.bca", "data/ring_levels_lp.bca",
                                          "data/popups_lp.bca"};
  // The pack entry's data is never read: even damaged data passes.
  const std::vector<uint8_t> good = BuildArchive({{"level.tsc.bbc", StoredEntry("L{}")}, {"PACK.TXT.BBC", Bytes({9})}});
  for (const std::string& pack : packs) ASSERT_TRUE(SaveBytesSafely(pack, good));
  // With all five packs good, the check reports 1.
  EXPECT_EQ(CheckLPFiles(), 1);

  std::vector<uint8_t> cut = good;
  // Dropping the last 8 bytes leaves an archive that is cut short.
  cut.resize(cut.size() - 8);
  struct Case {
    std::string what;
    std::vector<uint8_t> settings;
  };
  const std::vector<Case> failing = {
      {"no pack entry", BuildArchive({{"level.tsc.bbc", StoredEntry("L{}")}})},
      {"no entries", BuildArchive({})},
      {"empty file", {}},
      {"cut short", cut},
      {"not an archive", Bytes({'P', 'K', 3, 4, 0, 0, 0, 0})},
  };
  for (const Case& c : failing) {
    // Only the first pack is broken; the other four stay good, so it is the only one named.
    ASSERT_TRUE(SaveBytesSafely(packs[0], c.settings));
    // Each broken form also makes the lookup of the pack entry answer 0.
    EXPECT_EQ(BBFileExist(packs[0], u"pack.txt"), 0) << c.what;
    EXPECT_EQ(CheckLPFiles(), 0) << c.what;
    EXPECT_EQ(DamagedLevelPacks(), std::vector<std::string>{packs[0]}) << c.what;
  }
  ASSERT_TRUE(SaveBytesSafely(packs[0], good));
  ASSERT_TRUE(DeleteFile(packs[4]));
  ASSERT_TRUE(SaveBytesSafely(packs[2], {}));
  EXPECT_EQ(CheckLPFiles(), 0);
  // A missing pack and an empty one are both named, here listed as packs[2] and then packs[4].
  EXPECT_EQ(DamagedLevelPacks(), (std::vector<std::string>{packs[2], packs[4]}));
  ASSERT_TRUE(SaveBytesSafely(packs[2], good));
  // A folder with the archive's name counts as damaged, just as a missing file does.
  ASSERT_TRUE(CreateDir(packs[4]));  // a folder in the archive's place
  EXPECT_EQ(CheckLPFiles(), 0);
  EXPECT_EQ(DamagedLevelPacks(), std::vector<std::string>{packs[4]});
  // The damaged packs are only listed; the check shows no message boxes while it runs.
  EXPECT_TRUE(Notices().empty());
}

}  // namespace
