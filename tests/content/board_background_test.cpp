// Every board level we ship has its board picture under every cell of its shape: the board's
// picture covers only the top-left 480 x 480 pixels of the grid, twelve cells of 40 pixels or
// fifteen of 32, so a shape drawn at 40 pixels a cell must keep to the first twelve columns and
// rows, and the picture the level's number chooses must be that large.
// Every such board, and the shaped boards of the screenshot scenes, is also framed all round:
// the frame laid out from the shape puts a piece on every empty cell that touches a cell of the
// board along a side or at a corner. A hole the frame's pieces cannot take (one cell across, or
// a notch one cell wide) would show as a bare cut-out.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/bca_archive.h"
#include "datafiles/tsc_file.h"
#include "game/board/board_manager.h"
#include "game/levels/level_manager.h"
#include "platform/common/text.h"
#include "platform/video/graphics.h"
#include "platform/video/pictures/pixmap.h"
#include "support/game_fixtures.h"
#include "support/scene_boards.h"

namespace {

const char* kSettings = "data/settings_lp.bca";
const char* kLevels = "data/runes_levels_lp.bca";

TSCFilePtr Entry(const std::string& archive, const std::string& entry) {
  TSCFilePtr tsc = CreateTSCFile();
  EXPECT_EQ(LoadTSCFileBB(tsc, archive, FromUtf8(entry)), 1) << archive << " / " << entry;
  return tsc;
}

// The board levels the game can start: the quest's, and those of the time-attack and endless
// selectors.
std::vector<std::string> ShippedBoardLevels() {
  std::vector<std::string> names;
  const TSCFilePtr sequence = Entry(kSettings, "sequencer.tsc");
  const int last = GetTSCWholeNumberKey(sequence, S("Sequence"), S("LastLevel"), 0);
  for (int index = 1; index <= last; ++index) {
    const String group = S("Sequence::Level") + FromInt(index);
    if (GetTSCWholeNumberKey(sequence, group, S("Type"), 0) == 1)
      names.push_back(ToUtf8(GetTSCStringKey(sequence, group, S("FileName"), 0)));
  }
  for (const char* list : {"timedLevels.tsc", "endlessLevels.tsc"}) {
    const TSCFilePtr tsc = Entry(kSettings, list);
    const TListPtr<TSCGroupPtr> groups = GetTSCGroupList(tsc, String());
    for (const TSCGroupPtr& group : *groups)
      names.push_back(ToUtf8(GetTSCStringKey(tsc, GroupFullPath(*group), S("FileName"), 0)));
  }
  return names;
}

TEST(BoardBackground, EveryShippedLevelsPictureLiesUnderEveryCellOfItsBoard) {
  test_support::OpenScreen();
  board = std::make_shared<TBoardManager>();
  level = std::make_shared<TLevelManager>();
  const std::vector<std::string> names = ShippedBoardLevels();
  EXPECT_EQ(names.size(), 40u) << "twenty quest levels, ten time-attack and ten endless ones";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const TSCFilePtr tsc = Entry(kLevels, name);
    board->loadBoard(tsc);
    level->levelNumber = GetTSCWholeNumberKey(tsc, S("Settings::Level"), S("Number"), 0);
    // The game's own choice of cell size, centring and picture.
    board->createBoardImage(1);
    ASSERT_TRUE(board->boardImage) << board->backgroundPath;
    const PixmapPtr picture = LoadPixmap(board->backgroundPath);
    ASSERT_TRUE(picture) << board->backgroundPath;
    const int covered = ImageWidth(board->boardImage);
    EXPECT_EQ(ImageHeight(board->boardImage), covered);
    int cells = 0;
    for (int x = 0; x < kBoardCells; ++x)
      for (int y = 0; y < kBoardCells; ++y) {
        if (board->usable[static_cast<size_t>(x)][static_cast<size_t>(y)] == 0) continue;
        ++cells;
        const int right = (x + 1) * board->cellSize, bottom = (y + 1) * board->cellSize;
        EXPECT_TRUE(right <= covered && bottom <= covered)
            << "cell " << x << "," << y << " at " << board->cellSize << " pixels a cell lies past "
            << "the board picture's " << covered << " pixels";
        EXPECT_TRUE(right <= picture->width && bottom <= picture->height)
            << "cell " << x << "," << y << " lies past " << board->backgroundPath << " ("
            << picture->width << " x " << picture->height << ")";
      }
    EXPECT_GT(cells, 0);
  }
}

bool Usable(int x, int y) {
  return x >= 0 && y >= 0 && x < kBoardCells && y < kBoardCells &&
         board->usable[static_cast<size_t>(x)][static_cast<size_t>(y)] > 0;
}

// Lays the frame out from the board's shape and answers the empty cells around the board that
// no piece covers, as "column,row" one after another.
std::string BareCells() {
  board->frameList = CreateList<FrameElementPtr>();
  board->buildFrame();
  std::set<std::pair<int, int>> framed;
  for (const FrameElementPtr& piece : *board->frameList) {
    // Left and right sides run down their column, top and bottom ones along their row; a corner
    // takes one cell.
    const int length = piece->kind >= 4 ? 1 : piece->size;
    for (int k = 0; k < length; ++k)
      framed.insert(piece->kind <= 1 ? std::pair{piece->x, piece->y + k}
                                     : std::pair{piece->x + k, piece->y});
  }
  std::string bare;
  for (int x = -1; x <= kBoardCells; ++x)
    for (int y = -1; y <= kBoardCells; ++y) {
      if (Usable(x, y)) continue;
      bool touches = false;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) touches = touches || Usable(x + dx, y + dy);
      if (touches && framed.count({x, y}) == 0)
        bare += (bare.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
    }
  return bare;
}

TEST(BoardBackground, EveryShippedBoardAndSceneBoardIsFramedAllRound) {
  board = std::make_shared<TBoardManager>();
  const std::vector<std::string> names = ShippedBoardLevels();
  EXPECT_EQ(names.size(), 40u);
  for (const std::string& name : names) {
    board->loadBoard(Entry(kLevels, name));
    EXPECT_EQ(BareCells(), "") << name << ": cells beside the board with no frame";
  }
  const std::pair<const char*, const test_support::BoardShape*> scenes[] = {
      {"board-play", &test_support::kBoardPlayShape},
      {"spell-emitters", &test_support::kSpellEmittersShape},
  };
  for (const auto& [scene, shape] : scenes) {
    test_support::LayShape(*shape);
    EXPECT_EQ(BareCells(), "") << scene << ": cells beside the board with no frame";
  }
}

// What the check above catches: a hole or a slot one cell across and a notch one cell wide are
// left bare; a hole of two by two cells and a notch two cells wide are framed.
TEST(BoardBackground, OnlyHolesOneCellAcrossAreLeftBare) {
  board = std::make_shared<TBoardManager>();
  const struct {
    const char* what;
    test_support::BoardShape shape;
    const char* bare;
  } cases[] = {
      {"a rectangle", {"1111", "1111", "1111"}, ""},
      {"a single hole", {"11111", "11011", "11111"}, "2,1"},
      {"a slot one cell high", {"111111", "100001", "111111"}, "1,1 2,1 3,1 4,1"},
      {"a notch of one cell", {"11011", "11111"}, "2,-1 2,0"},
      {"a hole of two by two", {"1111", "1001", "1001", "1111"}, ""},
      {"a notch two cells wide", {"110011", "111111"}, ""},
  };
  for (const auto& c : cases) {
    test_support::LayShape(c.shape);
    EXPECT_EQ(BareCells(), c.bare) << c.what;
  }
}

}  // namespace
