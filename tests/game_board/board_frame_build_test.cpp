// The frame laid out from the board's shape: side tags, corner rules, runs split 3/2/1.
#include "board_play_fixtures.h"

using namespace play;

namespace {

// A frame element's kind, cell position and size. The id is left out because Build checks it only
// by range.
struct Piece {
  int kind, x, y, size;
  bool operator==(const Piece&) const = default;
  friend void PrintTo(const Piece& p, std::ostream* os) {
    *os << "{kind " << p.kind << " at " << p.x << "," << p.y << " size " << p.size << "}";
  }
};

// Usable cells in columns c0..c1 of rows r0..r1; everything else a hole.
void Shape(std::initializer_list<std::array<int, 4>> blocksOfCells) {
  // Clears the whole grid first, so that the full board MakePlay lays out does not leak in. Each
  // block is an inclusive column range followed by a row range.
  for (auto& column : board->usable) column.fill(0);
  for (const auto& b : blocksOfCells)
    for (int x = b[0]; x <= b[1]; ++x)
      for (int y = b[2]; y <= b[3]; ++y) board->usable[x][y] = 1;
}

std::vector<Piece> Build() {
  board->buildFrame();
  std::vector<Piece> out;
  for (const FrameElementPtr& e : *board->frameList) {
    const int most = (e->kind >= 4 || e->size == 3) ? 2 : 1;
    EXPECT_GE(e->id, 0);
    EXPECT_LE(e->id, most);
    if (e->kind >= 4) {
      EXPECT_EQ(e->size, e->kind - 4);
    }
    out.push_back({e->kind, e->x, e->y, e->size});
  }
  return out;
}

class BoardFrameBuild : public testing::Test {
 protected:
  void SetUp() override { MakePlay(); }
};

// The walk order is: upper-left corner, the left side downward, lower-left corner, upper-right
// corner, right side, lower-right corner, then the top runs and the bottom runs. That is 4 corners
// and 5 runs of three per side, 24 pieces in all.
TEST_F(BoardFrameBuild, FullBoardIsEdgedByTwentyFourPiecesInWalkOrder) {
  std::vector<Piece> expected = {{4, -1, -1, 0}};
  for (int y = 0; y < 15; y += 3) expected.push_back({0, -1, y, 3});
  expected.push_back({6, -1, 15, 2});
  expected.push_back({5, 15, -1, 1});
  for (int y = 0; y < 15; y += 3) expected.push_back({1, 15, y, 3});
  expected.push_back({7, 15, 15, 3});
  for (int x = 0; x < 15; x += 3) expected.push_back({2, x, -1, 3});
  for (int x = 0; x < 15; x += 3) expected.push_back({3, x, 15, 3});
  EXPECT_EQ(Build(), expected);
}

// Columns 1..3 over rows 1..4: each four-cell side becomes a run of 3 then a run of 1, and the
// three-cell top and bottom become one run of 3 each.
TEST_F(BoardFrameBuild, RectangleRunsSplitGreedilyIntoThreesThenTheRest) {
  Shape({{1, 3, 1, 4}});
  EXPECT_EQ(Build(), (std::vector<Piece>{{4, 0, 0, 0},
                                         {0, 0, 1, 3},
                                         {0, 0, 4, 1},
                                         {6, 0, 5, 2},
                                         {5, 4, 0, 1},
                                         {1, 4, 1, 3},
                                         {1, 4, 4, 1},
                                         {7, 4, 5, 3},
                                         {2, 1, 0, 3},
                                         {3, 1, 5, 3}}));
  // Runs of 5, 7 and 2 cells: 3 + 2, 3 + 3 + 1, 2.
  Shape({{0, 6, 3, 7}});
  // Keeps only the left (kind 0) and top (kind 2) pieces.
  std::vector<Piece> left;
  for (const Piece& p : Build())
    if (p.kind == 0 || p.kind == 2) left.push_back(p);
  EXPECT_EQ(left, (std::vector<Piece>{
                      {0, -1, 3, 3}, {0, -1, 6, 2}, {2, 0, 2, 3}, {2, 3, 2, 3}, {2, 6, 2, 1}}));
  // A two-cell, one-row shape: element 1, right after the upper-left corner, is its one-cell left
  // run.
  Shape({{4, 5, 4, 4}});
  EXPECT_EQ(Build()[1], (Piece{0, 3, 4, 1}));
}

TEST_F(BoardFrameBuild, OneCellStepGetsAnInnerCornerAndTwoCornersBesideIt) {
  // Row 1 spans columns 2..4 while rows 2..3 start at column 1, so column 1 steps down one row at
  // (1,1).
  Shape({{2, 4, 1, 1}, {1, 4, 2, 3}});
  const std::vector<Piece> pieces = Build();
  auto has = [&](const Piece& p) {
    return std::find(pieces.begin(), pieces.end(), p) != pieces.end();
  };
  EXPECT_TRUE(has({7, 1, 1, 3}));  // the bend: usable to its right and below
  EXPECT_TRUE(has({4, 1, 0, 0}));
  EXPECT_TRUE(has({4, 0, 1, 0}));
  EXPECT_TRUE(has({2, 2, 0, 3}));  // the top run of row 0 starts at column 2
  EXPECT_FALSE(has({2, 1, 0, 1}));
}

// The shape is seven columns wide, so the top splits 3 + 3 + 1. An enclosed hole gets no piece,
// while a notch open to the top cuts the top run into two runs of three.
TEST_F(BoardFrameBuild, SlotsNotchesAndEnclosedHolesLeaveGapsInTheFrame) {
  // Rows 2..4 of columns 2..8 with an enclosed hole at (5, 3), then a notch at (5, 2).
  Shape({{2, 8, 2, 4}});
  board->usable[5][3] = 0;
  std::vector<Piece> pieces = Build();
  std::vector<Piece> top;
  for (const Piece& p : pieces)
    if (p.kind == 2) top.push_back(p);
  EXPECT_EQ(top, (std::vector<Piece>{{2, 2, 1, 3}, {2, 5, 1, 3}, {2, 8, 1, 1}}));
  for (const Piece& p : pieces) EXPECT_FALSE(p.x == 5 && p.y == 3) << "the enclosed hole";

  board->usable[5][3] = 1;
  board->usable[5][2] = 0;  // a notch: usable on three sides
  top.clear();
  for (const Piece& p : Build())
    if (p.kind == 2) top.push_back(p);
  EXPECT_EQ(top, (std::vector<Piece>{{2, 2, 1, 3}, {2, 6, 1, 3}}));
}

// A stale element is put in first, to show that building replaces the list rather than appending
// to it. A 3x3 square gives 8 pieces: 4 corners and one run of three per side.
TEST_F(BoardFrameBuild, NoUsableCellGivesNoPieceAndBuildingReplacesTheLevelsPieces) {
  board->frameList = CreateList<FrameElementPtr>();
  board->frameList->AddLast(std::make_shared<TFrameElement>());
  Shape({});
  EXPECT_TRUE(Build().empty());
  Shape({{3, 5, 3, 5}});
  const std::vector<Piece> first = Build();
  EXPECT_EQ(Build(), first);
  EXPECT_EQ(first.size(), 8u);
}

}  // namespace
