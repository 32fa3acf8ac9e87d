// The board's per-frame update and its drawing: the board picture, the boss help, the runes
// with their shadows and the petrification fade, the frame, the placement preview and the stone
// debris; and the level selector's small preview.
#include "game/board/board_manager.h"
#include "game/board/stone_entity.h"
#include "game/pieces/blocks_manager.h"
#include "game/pieces/rune_manager.h"
#include "game/spells/boss_manager.h"
#include "platform/common/text.h"

// Alpha climbs 0.05 per call up to 1, so the board fades in over twenty calls. The preview is
// recomputed only when blocks flags a new block, and the flag is cleared here so this happens once
// per block.
void TBoardManager::Update(int32_t paused) {
  alpha += 0.05f;
  if (alpha > 1.0f) alpha = 1.0f;
  if (blocks && blocks->newBlock != 0) {
    blocks->newBlock = 0;
    _checkForHighlights();
  }
  _checkForPetrify(paused);
}

// Drawn back to front: the board picture, the boss help, the runes, the frame, then the
// highlights. The stone entities are updated last.
void TBoardManager::Draw(int32_t small) {
  SetBlend(ALPHABLEND);
  SetAlpha(alpha);
  DrawImage(boardImage, static_cast<float>(originX), static_cast<float>(originY), 0);
  SetBlend(ALPHABLEND);
  if (bossManager) bossManager->DrawHelp();
  _drawRunes();
  if (small == 0) {
    _drawFrame();
  } else {
    _drawSmallFrame();
  }
  _drawHighlights();
  TStoneEntity::UpdateAll();
}

// Unlike Draw, this sets the scale before the board picture and leaves out the boss help and the
// stone entities. It always uses the 32-pixel frame set.
void TBoardManager::DrawSmall() {
  SetBlend(ALPHABLEND);
  SetAlpha(alpha);
  SetScale(scale, scale);
  DrawImage(boardImage, static_cast<float>(originX), static_cast<float>(originY), 0);
  SetBlend(ALPHABLEND);
  _drawRunes();
  _drawSmallFrame();
  _drawHighlights();
}

// Rows are the outer loop and columns the inner one. Each occupied cell gets its ghost image,
// offset by (5, 4), and then the rune over it. While petrification runs, a marked cell's stone
// form is drawn on top at alpha × petrifyProgress, so the stone fades in as the progress rises.
void TBoardManager::_drawRunes() {
  SetTransform(0.0f, scale, scale);
  SetColor(255, 255, 255);
  for (int32_t y = 0; y < kBoardCells; ++y) {
    for (int32_t x = 0; x < kBoardCells; ++x) {
      const int32_t id = runeIds[static_cast<size_t>(x)][static_cast<size_t>(y)];
      if (id <= 0) continue;
      const int32_t px = originX + x * cellSize;
      const int32_t py = originY + y * cellSize;
      SetAlpha(alpha);
      DrawImage(ghostImage, static_cast<float>(px + 5), static_cast<float>(py + 4), 0);
      if (!runes) continue;
      runes->Draw(id, static_cast<float>(px), py);
      if (petrifyRunning != 0 &&
          petrifyMarks[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0) {
        const RunePtr rune = runes->_findRuneByID(FromInt(id));
        if (!rune || rune->blockedId.empty()) continue;
        SetAlpha(alpha * petrifyProgress);
        runes->Draw(ToInt(rune->blockedId), static_cast<float>(px), py);
      }
    }
  }
}

namespace {

// Draws every frame piece with the side, top and corner tables of one set, inset by `d`.
void DrawFramePieces(const TBoardManager& b, const FrameImageTable& side,
                     const FrameImageTable& top, const FrameImageTable& corner, float d) {
  SetAlpha(b.alpha);
  if (b.frameList) {
    const float s = b.scale;
    const float inset = d * s;
    for (const FrameElementPtr& piece : *b.frameList) {
      if (!piece || piece->kind < 0 || piece->kind > 7) continue;
      SetScale(s, s);
      const auto x = static_cast<float>(b.originX + piece->x * b.cellSize);
      const auto y = static_cast<float>(b.originY + piece->y * b.cellSize);
      // Kinds 0 and 1 take the side table, 2 and 3 the top table, and 4 to 7 the corner table.
      const FrameImageTable& table = piece->kind <= 1 ? side : piece->kind <= 3 ? top : corner;
      // Pieces naming a cell outside the 4 x 5 table are drawn with no picture.
      ImagePtr image;
      if (piece->size >= 0 && piece->size < 4 && piece->id >= 0 && piece->id < 5)
        image = table[static_cast<size_t>(piece->size)][static_cast<size_t>(piece->id)];
      float px = x;
      float py = y;
      // Kinds 0, 1 and 6 shift left by the inset, 2, 3 and 5 shift up, 4 shifts both ways and 7
      // does not move. With scale 1 and d 7, a kind-0 piece at x 0 with originX 240 lands at 233.
      switch (piece->kind) {
        case 0: case 1: case 6: px = x - inset; break;
        case 2: case 3: case 5: py = y - inset; break;
        case 4: px = x - inset; py = y - inset; break;
        default: break;
      }
      DrawImage(image, px, py, 0);
    }
  }
  SetScale(1.0f, 1.0f);
}

}  // namespace

// Cells of 40 pixels take the 40-pixel set with inset 6; any other size takes the 32-pixel set
// with inset 7.
int32_t TBoardManager::_drawFrame() {
  if (cellSize == 40) {
    DrawFramePieces(*this, frameImages[3], frameImages[4], frameImages[5], 6.0f);
  } else {
    DrawFramePieces(*this, frameImages[0], frameImages[1], frameImages[2], 7.0f);
  }
  return 0;
}

int32_t TBoardManager::_drawSmallFrame() {
  DrawFramePieces(*this, frameImages[0], frameImages[1], frameImages[2], 7.0f);
  return 0;
}
