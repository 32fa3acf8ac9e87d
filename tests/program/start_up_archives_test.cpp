// The start's check of the game folder's archives against the manifest of their entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/lp_check.h"
#include "platform/common/text.h"
#include "support/test_support.h"

// The start checks every archive of the game folder for every entry its manifest says the game
// reads (content/manifest/data.txt, from which the build packs them), and finds the built ones whole.
TEST(StartUpArchives, TheStartChecksEveryEntryTheManifestNamesAndTheBuiltArchivesAreWhole) {
  std::ifstream manifest(test_support::SourceDir() + "/content/manifest/data.txt");
  std::vector<std::vector<std::string>> listed;
  for (std::string line; std::getline(manifest, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    listed.push_back(row);
  }
  std::vector<std::vector<std::string>> checked;
  for (const GameArchive& archive : GameArchives()) {
    std::vector<std::string> row = {archive.path};
    for (const String& entry : archive.entries) row.push_back(ToUtf8(entry));
    checked.push_back(row);
  }
  auto sorted = [](std::vector<std::vector<std::string>> rows) {
    for (auto& row : rows) std::sort(row.begin() + 1, row.end());
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  EXPECT_EQ(sorted(checked), sorted(listed));
  EXPECT_EQ(DamagedGameArchives(), std::vector<std::string>());
}
