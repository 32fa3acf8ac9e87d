// The options file is read at every start: one at its bound costs about what the file the game
// writes costs, in processor time and memory, whatever the shape of what it holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "services/data_folders.h"
#include "services/options.h"
#include "support/game_fixtures.h"
#include "support/reading_cost.h"

using test_support::DeepGroups;
using test_support::RepeatedLines;

namespace {

class OptionsReadingCost : public testing::Test {
 protected:
  void SetUp() override { GetDataFolders(); }
};

}  // namespace

// A 2 MB options file of deep groups took 370 MB and three to four processor-seconds at every
// start, a million keys 136 MB; each shape is now read in a tenth of a second and a few megabytes,
// keeping only the Settings group's keys, and one without that group is still set aside as
// damaged.
TEST_F(OptionsReadingCost, AnOptionsFileAtItsBoundReadsInLittleTimeAndMemoryWhateverItsShape) {
  const size_t size = test_support::AtTheBound(2 * test_support::kMegabyte);
  const std::string keys = "\tscreenMode=1\n\tmusicVol=0.25\n\tsoundVol=0.75\n\tstartingLevel=3\n";
  const std::string settings = "Settings{\n" + keys + "}\n";
  struct Shape {
    const char* what;
    std::string text;
    bool read;  // false: it holds no Settings group
  };
  const std::vector<Shape> shapes = {
      {"groups 999 deep", DeepGroups(settings, size), true},
      {"groups 999 deep with a key inside", DeepGroups(settings, size, "k=1"), true},
      {"groups 999 deep inside the Settings group",
       DeepGroups("Settings{\n" + keys, size - 2, "", "a") + "}\n", true},
      {"groups 999 deep and no Settings group", DeepGroups("", size), false},
      {"a million keys outside every group", RepeatedLines(settings, size, "a=1\n", ""), true},
      {"a million keys in the Settings group",
       RepeatedLines("Settings{\n" + keys, size, "a=1\n", "}\n"), true},
      {"well-formed Settings groups, one after another",
       RepeatedLines("", size, settings, ""), true},
  };
  const std::string path = myDocsFolder + "/data/options.tsc";
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    ASSERT_LE(shape.text.size(), size);
    ASSERT_GT(shape.text.size(), size - size / 64);
    DeleteFile(path + ".bad");
    ASSERT_TRUE(SaveBytesSafely(path, std::vector<uint8_t>(shape.text.begin(), shape.text.end())));
    std::string why;
    EXPECT_EQ(ReadsAsOptionsFile(path, why), shape.read) << why;
    options = std::make_shared<TOptions>();
    test_support::ReadWithin(1.0, 20.0, [&] { options->Load(); });
    EXPECT_EQ(FileType(path + ".bad") == FILETYPE_NONE, shape.read);
    if (shape.read) {
      EXPECT_EQ(options->screenMode, 1);
      EXPECT_EQ(options->musicVol, 0.25f);
      EXPECT_EQ(options->soundVol, 0.75f);
      EXPECT_EQ(options->startingLevel, 3);
    } else {
      EXPECT_EQ(why, "it holds no Settings group");
      EXPECT_EQ(options->screenMode, 0) << "the defaults are used";
    }
  }
  options = nullptr;
}
