/*
 * Holds the shared board instance and loads a level's shape and pre-placed runes from its file.
 * Each Board or Runes line k is a space-separated row of numbers, written across columns 0 to 14
 * of row k − 1.
 */
#include "game/board/board_manager.h"

#include "services/data_folders.h"
#include "game/pieces/rune_manager.h"
#include "platform/process/system.h"
#include "toolkit/string_utils.h"

BoardManagerPtr board;

// This gives 32 while no board exists, so callers can still size cells.
int32_t BoardCellSize() { return board ? board->cellSize : 32; }

TBoardManager::TBoardManager() : backgroundPath(bundleDir + "gfx/bg/deski/deska-1.png") {}

void TBoardManager::setLine(int32_t row, const String& text) {
  if (row < 0 || row >= kBoardCells) return;
  int32_t column = 0;
  const TListPtr<String> items = splitString(text, S(" "));
  for (const String& item : *items) {
    // The grid has 15 columns: items past the last one are dropped.
    if (column >= kBoardCells) break;
    usable[static_cast<size_t>(column)][static_cast<size_t>(row)] = ToInt(item);
    ++column;
  }
}

void TBoardManager::loadBoard(const TSCFilePtr& tsc) {
  clearBoard();
  for (int32_t k = 1; k <= kBoardCells; ++k)
    setLine(k - 1, GetTSCStringKey(tsc, S("Board"), S("Line") + FromInt(k), 0));
}

void TBoardManager::loadRunes(const TSCFilePtr& tsc) {
  const int32_t now = MilliSecs();
  // Runes are read only when the Runes group's Read value is exactly "1". Every rune read gets the
  // same placing time, now.
  if (GetTSCStringKey(tsc, S("Runes"), S("Read"), 0) != S("1")) return;
  for (int32_t k = 1; k <= kBoardCells; ++k) {
    const auto y = static_cast<size_t>(k - 1);
    size_t x = 0;
    const TListPtr<String> items =
        splitString(GetTSCStringKey(tsc, S("Runes"), S("Line") + FromInt(k), 0), S(" "));
    for (const String& item : *items) {
      if (x >= static_cast<size_t>(kBoardCells)) break;
      const int32_t id = ToInt(item);
      runeIds[x][y] = id;
      colours[x][y] = runes ? runes->getRuneColor(FromInt(id)) : 0;
      placedAt[x][y] = now;
      ++x;
    }
  }
}

int32_t TBoardManager::saveBoard() { return 0; }
