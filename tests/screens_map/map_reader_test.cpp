// The map file read into markers and stage pictures: names, letter case, nesting, numbers cut
// toward zero, missing keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/data_folders.h"
#include "map_fixtures.h"
#include "platform/video/graphics.h"
#include "support/test_support.h"
#include "toolkit/font.h"

namespace {

using map_test::MapTest;
using test_support::Output;
using test_support::Store;

// A marker's fields as plain integers, so that a whole list of markers can be checked with one
// EXPECT_EQ through the defaulted memberwise comparison.
struct MarkerValues {
  int32_t number, stage, kind, x, y;
  bool operator==(const MarkerValues&) const = default;
};

// Reads the shared map's markers in list order and turns the float positions into int32_t with
// static_cast, which cuts toward zero, so the check covers both the values and their order.
std::vector<MarkerValues> Markers() {
  std::vector<MarkerValues> out;
  for (const MapLevelPtr& m : *map->levels)
    out.push_back({m->number, m->stage, m->kind, static_cast<int32_t>(m->x), static_cast<int32_t>(m->y)});
  return out;
}

struct StageValues {
  int32_t number;
  std::string image;
  int32_t x, y;
  bool operator==(const StageValues&) const = default;
};

// The same for stage pictures, with the image path turned into UTF-8 so that it compares as a
// std::string.
std::vector<StageValues> Stages() {
  std::vector<StageValues> out;
  for (const MapStagePtr& s : *map->stages) out.push_back({s->number, ToUtf8(s->imagePath), s->x, s->y});
  return out;
}

using MapReader = MapTest;

// Group and key names match whatever their letter case ("levels", "STAGES", "KIND"). Subgroups
// come out in file order, so B comes before A even though B's Number is 2. The nested Inner group
// and the group under Other are not read as markers.
TEST_F(MapReader, EverySubgroupInFileOrderWhateverItsNameAndCase) {
  const std::string output = Output([] {
    map->readMap(Store(R"(
      levels {
        B { number = 2  Stage = 1  KIND = 3  x = 120  Y = 80 }
        A { Number = 1  Stage = 1  Kind = 1  X = 100  Y = 90
            Inner { Number = 9  Stage = 9  Kind = 1  X = 9  Y = 9 }
        }
      }
      STAGES {
        Second { Number = 2  Image = "gfx/two.png"  X = 300  Y = 10 }
        First { Number = 1  Image = "gfx/one.png"  X = 0  Y = 0 }
      }
      Other { Level1 { Number = 5  Stage = 1  Kind = 1  X = 1  Y = 1 } }
    )"));
  });
  // Neither Inner's {9, 9, 1, 9, 9} nor Level1's Number 5 appears, because only the direct
  // subgroups of the level group become markers.
  EXPECT_EQ(Markers(), (std::vector<MarkerValues>{{2, 1, 3, 120, 80}, {1, 1, 1, 100, 90}}));
  EXPECT_EQ(Stages(), (std::vector<StageValues>{{2, "gfx/two.png", 300, 10}, {1, "gfx/one.png", 0, 0}}));
  // Only the two stage pictures, which do not exist, are reported.
  EXPECT_EQ(output,
            "The map picture gfx/two.png could not be loaded\n"
            "The map picture gfx/one.png could not be loaded\n");
}

// Only the first value of a key counts. "5, 9" gives 5, a quoted " 7 apples" gives 7, and "none"
// gives 0. Values outside the int range give 0.
TEST_F(MapReader, NumbersAreCutTowardZeroFromTheirFirstValue) {
  struct Case {
    const char* text;
    int32_t x;
  };
  const Case cases[] = {
      {"12.9", 12},
      {"-3.7", -3},
      {"0.99", 0},
      {"5, 9", 5},
      {"\" 7 apples\"", 7},
      {"\"none\"", 0},
      // Beyond the int range, or beyond any float: 0 rather than an undefined conversion.
      {"3000000000", 0},
      {"-3000000000", 0},
      {"2147483520", 2147483520},
      {"1000000000000000000000000000000000000000.0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh map for each case, so that markers from earlier cases do not pile up and the count
    // of one holds.
    map = std::make_shared<TMapCore>();
    map->readMap(Store(std::string("Levels { L { Number = 1 Stage = 1 Kind = 1 X = ") + c.text +
                       " Y = 4 } }"));
    ASSERT_EQ(map->levels->Count(), 1);
    // x is stored as a float, so the expected value is converted as well; 2147483520 (2^31 - 128)
    // converts to float exactly.
    EXPECT_EQ(map->levels->First()->x, static_cast<float>(c.x));
  }
}

// Kind 0 and Kind 6 drop their markers without a message. A missing key is reported and read as 0.
// Bare keeps its marker because its Kind of 5 is in range.
TEST_F(MapReader, MissingKeysAreReportedAndAMarkerNeedsAKindOfOneToFive) {
  const std::string output = Output([] {
    map->readMap(Store(R"(
      Levels {
        NoKind { Number = 1 Stage = 1 X = 1 Y = 1 }
        Zero { Number = 2 Stage = 1 Kind = 0 X = 2 Y = 2 }
        Six { Number = 3 Stage = 1 Kind = 6 X = 3 Y = 3 }
        Bare { Kind = 5 }
      }
      Stages { NoImage { Number = 4 } }
    )"));
  });
  // Only Bare is left, with every missing key at 0. NoKind is gone because a missing Kind reads as
  // 0.
  EXPECT_EQ(Markers(), (std::vector<MarkerValues>{{0, 0, 5, 0, 0}}));
  EXPECT_EQ(Stages(), (std::vector<StageValues>{{4, "", 0, 0}}));
  // Missing keys are reported in the order Number, Stage, X, Y. The stage with no Image is still
  // added, with an empty path, so loading that empty path is reported too.
  EXPECT_EQ(output,
            "The key Levels::NoKind::Kind does not exist\n"
            "The key Levels::Bare::Number does not exist\n"
            "The key Levels::Bare::Stage does not exist\n"
            "The key Levels::Bare::X does not exist\n"
            "The key Levels::Bare::Y does not exist\n"
            "The key Stages::NoImage::Image does not exist\n"
            "The key Stages::NoImage::X does not exist\n"
            "The key Stages::NoImage::Y does not exist\n"
            "The map picture  could not be loaded\n");
}

TEST_F(MapReader, AnEmptyStoreGivesNoMarkersAndNoStages) {
  EXPECT_EQ(Output([] { map->readMap(CreateTSCFile()); }), "");
  EXPECT_EQ(map->levels->Count(), 0);
  EXPECT_EQ(map->stages->Count(), 0);
}

// FillLikeLoad loads the kind pictures. AddLevel with kinds 0, -1 and 6 adds nothing, which leaves
// the five valid ones in call order.
TEST_F(MapReader, MarkersOfOneKindShareTheirPicturesAndKeepTheOrderOfTheCalls) {
  FillLikeLoad();
  for (int32_t kind : {1, 2, 3, 4, 5, 0, -1, 6}) map->AddLevel(kind, 1, kind, 10 * kind, 0);
  ASSERT_EQ(map->levels->Count(), 5);
  int32_t expectedKind = 1;
  for (const MapLevelPtr& marker : *map->levels) {
    SCOPED_TRACE(expectedKind);
    EXPECT_EQ(marker->kind, expectedKind);
    // kindImages is indexed by kind minus 1: column 0 is the plain picture and column 1 the done
    // picture.
    const auto& row = map->kindImages[static_cast<size_t>(expectedKind - 1)];
    EXPECT_EQ(marker->image, row[0]);
    EXPECT_EQ(marker->doneImage, row[1]);
    ++expectedKind;
  }
  // Kinds 1, 2 and 4 share the very same picture objects.
  const MapLevelPtr first = map->levels->First();
  // Compares the picture pointers, not the pixels. Kinds 1, 2 and 4 count here, so 3 is the
  // expected total.
  int shared = 0;
  for (const MapLevelPtr& marker : *map->levels) shared += marker->image == first->image ? 1 : 0;
  EXPECT_EQ(shared, 3);
  // Before the pictures are loaded a marker gets empty ones.
  map = std::make_shared<TMapCore>();
  map->AddLevel(1, 1, 1, 0, 0);
  EXPECT_FALSE(map->levels->First()->image);
}

TEST_F(MapReader, ANewMapIsEmptyAndFullyOpaque) {
  const TMapCore fresh;
  EXPECT_EQ(fresh.levels->Count(), 0);
  EXPECT_EQ(fresh.stages->Count(), 0);
  EXPECT_EQ(fresh.buttons->items->Count(), 0);
  EXPECT_EQ(fresh.fadeAlpha, 1.0f);
  EXPECT_EQ(fresh.currentLevel, 0);
  EXPECT_EQ(fresh.editMode, 0);
}

}  // namespace
