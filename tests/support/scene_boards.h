// The shaped boards of the screenshot scenes (a board in play, spell particles over a board),
// kept here so that the content tests hold them to the same rules as the shipped levels.
#pragma once
#include <string>
#include <vector>

#include "game/board/board_manager.h"

namespace test_support {

// Rows from the top, one character a column from the left: '1' a cell, '0' a hole.
using BoardShape = std::vector<std::string>;

// Eleven rows of twelve columns with the corners cut and a notch two cells wide in the top edge.
inline const BoardShape kBoardPlayShape = {
    "001111001110", "111111111111", "111111111111", "111111111111",
    "111111111111", "111111111111", "111111111111", "111111111111",
    "111111111111", "111111111111", "011111111110",
};

// Twelve rows of twelve columns with a hole of two by two cells near the top right.
inline const BoardShape kSpellEmittersShape = {
    "111111111111", "111111111111", "111111111001", "111111111001",
    "111111111111", "111111111111", "111111111111", "111111111111",
    "111111111111", "111111111111", "111111111111", "111111111111",
};

// Makes `shape` the board's usable cells; every cell outside it is a hole.
inline void LayShape(const BoardShape& shape) {
  for (auto& column : board->usable) column.fill(0);
  for (size_t y = 0; y < shape.size() && y < kBoardCells; ++y)
    for (size_t x = 0; x < shape[y].size() && x < kBoardCells; ++x)
      board->usable[x][y] = shape[y][x] == '1' ? 1 : 0;
}

}  // namespace test_support
