// The board emptied into the magic sphere at once: every rune flies to its vial.
#include "game/board/board_manager.h"
#include "game/levels/level_manager.h"
#include "game/pieces/rune_manager.h"
#include "game/spells/volcano_emiter.h"
#include "platform/process/system.h"

// Only cells that are usable and hold a rune are sent. Each one spawns a sphere emitter at its
// cell centre in a jittered spark tint of its colour, carrying its column, row and colour.
void TLevelManager::BigBoom() {
  if (!board) return;
  for (int32_t column = 0; column < kBoardCells; ++column) {
    for (int32_t row = 0; row < kBoardCells; ++row) {
      if (board->usable[column][row] == 0 || board->runeIds[column][row] == 0) continue;
      const int32_t colour = board->colours[column][row];
      const SparkRGB rgb = JitteredSparkColour(colour);
      TToSphereEmiter::add(static_cast<float>(CellCentreX(column)),
                           static_cast<float>(CellCentreY(row)), rgb.red, rgb.green, rgb.blue,
                           column, row, colour);
      // Only the rune id is cleared; the colour layer keeps its value.
      board->runeIds[column][row] = 0;
    }
  }
}
