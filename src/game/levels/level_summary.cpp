/*
 * Runs the end-of-level summary as a phase machine: startSummary resets it, then updateSummary
 * runs once per frame. The phases are a one-second wait, a bonus count that scans the board cell
 * by cell, the doors closing, the scroll fading in and opening, the bonus moving into the shown
 * total, and the scroll closing before a fade to black that sets summaryDone. Each phase keeps its
 * start in summaryStart and moves on after elapsed time or a left click. doShortSummary skips the
 * count, and drawDoors places the door tiles at doorsOffset.
 */
#include "game/levels/level_summary.h"

#include <array>
#include <string>

#include "datafiles/tsc_file.h"
#include "services/data_folders.h"
#include "services/delta_time.h"
#include "services/mouse.h"
#include "services/options.h"
#include "services/sfx.h"
#include "services/song_manager.h"
#include "game/board/board_manager.h"
#include "game/levels/level_sequencer.h"
#include "game/levels/points_manager.h"
#include "platform/numbers/random_numbers.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "toolkit/spark.h"

namespace {

// The last index in either direction; the scan moves along a row in cursor[0] first, then steps
// rows in cursor[1].
constexpr int32_t kLastCell = kBoardCells - 1;
constexpr float kDoorsClosed = 400.0f;
constexpr float kScrollOpen = 155.0f;
// summaryTime lies this far after the summary's start.
constexpr int32_t kSummaryTimeLeadMs = 250;

// The next cell in scan order.
void StepCursor(std::array<int32_t, 2>& cursor) {
  // Past the last cell, cursor[1] becomes kBoardCells, which callers test as the end of the scan.
  cursor[0] += 1;
  if (cursor[0] > kLastCell) {
    cursor[0] = 0;
    cursor[1] += 1;
  }
}

// Four sparks over a free cell while the count rests on it.
void CellSparks(int32_t column, int32_t row) {
  // Each spark lands within -3..17 pixels of the cell's top-left corner.
  for (int i = 0; i < 4; ++i) {
    const int32_t x = board->originX + column * board->cellSize + Rand(-3, 17);
    const int32_t y = board->originY + row * board->cellSize + Rand(-3, 17);
    const int32_t life = Rand(10, 40);
    const int32_t red = Rand(100, 200);
    const int32_t green = Rand(100, 200);
    const int32_t blue = Rand(100, 200);
    TSpark::Create(sparkImages[0], x, y, 0.8f, life, red, green, blue, 1, 0);
  }
}

// One spark along the upper edge of the opening scroll.
void ScrollEdgeSpark(float opening) {
  // The spark band rises with the opening; at the full opening of 155, sparks appear between y 125
  // and 135.
  const int32_t edge = static_cast<int32_t>(opening);
  const int32_t x = Rand(250, 550);
  const int32_t y = Rand(280 - edge, 290 - edge);
  const float scale = static_cast<float>(Rnd(0.4, 0.7));
  const int32_t life = Rand(30, 50);
  SparkPtr spark = TSpark::Create(sparkImages[1], x, y, scale, life, 255, 200, 100, 1, 0);
  const float vx = static_cast<float>(Rnd(-1.0, 1.0));
  const float vy = static_cast<float>(Rnd(0.0, 1.5));
  spark->setVelocity(vx, vy);
}

// The voice clip that praises the level: one of the interface sounds 8..12, picked by the
// quest level so that a level always says the same and five in a row say all five.
void PlayVoiceClip() {
  if (!globalSnd) return;
  // Without a sequencer the clip for index 0 plays, which is (0+2)%5 = 2, clip 10.
  const int32_t levelIndex = sequencer ? sequencer->currentLevel : 0;
  globalSnd->play(LevelVoiceClip(levelIndex));
}

bool LeftClicked() { return mouse && mouse->hit1 != 0; }

// Closes the count: the score receives the bonus, the doors are next.
void EndCount(TLevelManager& lv, int32_t now) {
  // The jingle's channel is released without stopping it. totalShown is read before add, so it
  // holds the old score, and TransferStep counts the bonus up onto it.
  playSound2(lv.endHitSound);
  stopSound(lv.endLoopChannel);
  lv.endMusicChannel = nullptr;
  lv.endLoopChannel = nullptr;
  lv.summaryPhase = 2;
  lv.summaryStart = now;
  if (points) {
    lv.totalShown = points->shownScore();
    points->add(lv.bonusPoints);
  }
  playSound2(lv.countShowSound);
}

// One update of the bonus count. Returns true when the count ended in it.
bool CountStep(TLevelManager& lv, int32_t now) {
  // The "level complete" picture fades in fully over ten updates.
  lv.levelCompleteAlpha += 0.1f;
  if (lv.levelCompleteAlpha > 1.0f) lv.levelCompleteAlpha = 1.0f;

  std::array<int32_t, 2>& cursor = lv.summaryCursor;
  if (board && CellOnBoard(cursor[0], cursor[1]) && board->usable[cursor[0]][cursor[1]] > 0 &&
      board->runeIds[cursor[0]][cursor[1]] == 0) {
    CellSparks(cursor[0], cursor[1]);
  }

  // The cursor moves only every second update, so the count rests on each free cell for two
  // frames. The cell is credited kSummaryCellBonus, then the cursor skips past every cell that is
  // not free.
  if (lv.scanFrame % 2 == 0) {
    if (summaryCellFree(cursor[0], cursor[1])) lv.bonusPoints += kSummaryCellBonus;
    do {
      StepCursor(cursor);
    } while (cursor[1] <= kLastCell && !summaryCellFree(cursor[0], cursor[1]));
    // A row index past kLastCell means every cell was scanned.
    if (cursor[1] > kLastCell) {
      EndCount(lv, now);
      return true;
    }
  }

  // The level music is held near silence, and the jingle starts only once because its channel is
  // kept.
  if (lv.music) setStreamVolume(lv.music, 0.001f);
  if (!lv.endMusicChannel) lv.endMusicChannel = playMusic(lv.endMusic, nullptr, 1.0f);
  lv.scanFrame += 1;
  return false;
}

void DoorsStep(TLevelManager& lv, int32_t now) {
  // The doors stay still for 300 ms, then move by (t-300)/50 whole pixels each update, a step that
  // grows as t grows; at t = 800 an update adds 10. Past 400 they are clamped closed and phase 3
  // starts the help music.
  const int32_t t = ElapsedMs(now, lv.summaryStart);
  if (t > 300) lv.doorsOffset += static_cast<float>((t - 300) / 50);
  if (lv.doorsOffset > kDoorsClosed) {
    lv.doorsOffset = kDoorsClosed;
    lv.summaryPhase = 3;
    lv.summaryStart = now;
    lv.summaryMusic = playMusicStream(bundleDir + "sfx/glyphor-help.ogg", 1, 1.0f);
  }
}

void ScrollOpenStep(TLevelManager& lv, int32_t now) {
  // summaryStart is not reset here, so each update adds the whole elapsed time /50; after 500 ms
  // every update opens the scroll 10 more.
  lv.scrollOpening += static_cast<float>(ElapsedMs(now, lv.summaryStart) / 50);
  ScrollEdgeSpark(lv.scrollOpening);
  if (lv.scrollOpening > kScrollOpen) {
    lv.scrollOpening = kScrollOpen;
    lv.summaryPhase = 6;
    lv.levelCompleteAlpha = 0.0f;
    lv.summaryStart = now;
    PlayVoiceClip();
  }
}

void TransferStep(TLevelManager& lv, int32_t now) {
  // Every 25 ms one cell's bonus moves into the shown total; the tick sound plays on four ticks
  // out of five.
  if (ElapsedMs(now, lv.summaryStart) > 25) {
    lv.summaryStart = now;
    lv.totalShown = SaturatedSum(lv.totalShown, kSummaryCellBonus);
    lv.bonusPoints -= kSummaryCellBonus;
    if (lv.tickCounter % 5 != 0) playSound2(lv.countSound);
    lv.tickCounter += 1;
  }
  // When the bonus runs out, the summary waits in phase 8 for a click. A click still in phase 7
  // moves the whole remaining bonus at once and goes straight to closing.
  if (lv.bonusPoints <= 0) lv.summaryPhase = 8;
  if (LeftClicked() && lv.summaryPhase == 7) {
    playSound2(lv.countOutSound);
    lv.summaryPhase = 9;
    lv.summaryStart = now;
    lv.totalShown = SaturatedSum(lv.totalShown, lv.bonusPoints);
    lv.bonusPoints = 0;
  }
}

void GlowPulse(TLevelManager& lv) {
  // The step scales with the frame delta; the glow bounces between 0 and 1, and a glowRising other
  // than 0 or 1 freezes it.
  const float step = static_cast<float>(0.01 * delta);
  if (lv.glowRising == 1) {
    lv.glowAlpha += step;
  } else if (lv.glowRising == 0) {
    lv.glowAlpha -= step;
  }
  if (lv.glowAlpha > 1.0f) {
    lv.glowAlpha = 1.0f;
    lv.glowRising = 0;
  } else if (lv.glowAlpha < 0.0f) {
    lv.glowAlpha = 0.0f;
    lv.glowRising = 1;
  }
}

}  // namespace

// A cell is free when it is usable and holds no rune id above 0; with no board, or off the board,
// it is not free.
bool summaryCellFree(int32_t column, int32_t row) {
  if (!board || !CellOnBoard(column, row)) return false;
  return board->usable[column][row] != 0 && board->runeIds[column][row] <= 0;
}

// Counts the free cells from the given cell to the end, in scan order.
int32_t summaryFreeCellsFrom(int32_t column, int32_t row) {
  int32_t count = 0;
  std::array<int32_t, 2> cell{column, row};
  // A negative column starts at that row's first cell; a negative row starts from the board's
  // first cell.
  if (cell[0] < 0) cell[0] = 0;
  if (cell[1] < 0) cell = {0, 0};
  while (cell[1] <= kLastCell) {
    if (summaryCellFree(cell[0], cell[1])) ++count;
    StepCursor(cell);
  }
  return count;
}

void TLevelManager::startSummary() {
  summaryPhase = 0;
  summaryStart = MilliSecs();
  summaryTime = summaryStart + kSummaryTimeLeadMs;
  summaryDone = 0;
  summaryCursor = {0, 0};
  scanFrame = 0;
  bonusPoints = 0;
  tickCounter = 0;
  doorsOffset = 0.0f;
  levelCompleteAlpha = 0.0f;
  scrollAlpha = 0.0f;
  scrollOpening = 0.0f;
  blackoutAlpha = 0.0f;
  glowAlpha = 0.0f;
  glowRising = 1;
  newBestCountdown = 82;
  summarySparkCounter = 0;
  if (board) {
    // The anchor is the board's middle in screen coordinates, set only when a board exists.
    summaryAnchor = {board->originX + board->GetMiddleX(), board->originY + board->GetMiddleY()};
  }
}

void TLevelManager::updateSummary() {
  // One clock reading for the whole update: a phase entered in it starts at this reading, so
  // its first step sees t = 0, never a negative time.
  const int32_t now = MilliSecs();
  auto t = [this, now] { return ElapsedMs(now, summaryStart); };

  // Phase 0 is a one-second pause, after which the count's loop sound starts.
  if (summaryPhase == 0 && t() > 1000) {
    summaryPhase = 1;
    endLoopChannel = playSound2(endLoopSound);
    summaryStart = now;
  }
  // When the count ends, the update returns at once, so this frame skips the glow and the music
  // update.
  if (summaryPhase == 1 && CountStep(*this, now)) return;
  if (summaryPhase == 2) DoorsStep(*this, now);
  if (summaryPhase == 3 && t() > 500) {
    summaryStart = now;
    summaryPhase = 4;
  }
  if (summaryPhase == 4) {
    // The scroll fades in over 100 ms; at t = 50 its alpha is 0.5.
    scrollAlpha = static_cast<float>(t()) / 100.0f;
    if (scrollAlpha > 1.0f) scrollAlpha = 1.0f;
    if (t() > 100) {
      summaryStart = now;
      summaryPhase = 5;
    }
  }
  if (summaryPhase == 5) ScrollOpenStep(*this, now);
  if (summaryPhase == 6 && t() > 200) {
    summaryStart = now;
    summaryPhase = 7;
  }
  if (summaryPhase == 7) TransferStep(*this, now);
  if (summaryPhase == 8) {
    if (LeftClicked()) {
      summaryPhase = 9;
      playSound2(countOutSound);
    }
    // summaryStart follows the clock while waiting, so phase 9 begins from a t near 0.
    summaryStart = now;
  }
  if (summaryPhase == 9) {
    // The scroll closes by t/50 each update, mirroring the opening.
    scrollOpening -= static_cast<float>(t() / 50);
    if (scrollOpening < 0.0f) {
      scrollOpening = 0.0f;
      summaryPhase = 10;
      summaryStart = now;
    }
  }
  if (summaryPhase == 10) {
    scrollAlpha = 1.0f - static_cast<float>(t()) / 100.0f;
    if (scrollAlpha < 0.0f) scrollAlpha = 0.0f;
    if (t() > 100) {
      summaryPhase = 11;
      summaryStart = now;
    }
  }
  if (summaryPhase == 11) {
    // The help music fades over 250 ms, scaled by the option volume, while blackoutAlpha rises.
    // Phase 12 begins after 200 ms, when volume is about 0.2 and blackout about 0.8.
    float volume = 1.0f - static_cast<float>(t()) / 250.0f;
    if (volume < 0.0f) volume = 0.0f;
    setStreamVolume(summaryMusic, volume * (options ? options->musicVol : 1.0f));
    blackoutAlpha = 1.0f - volume;
    if (t() > 200) {
      summaryStart = now;
      summaryPhase = 12;
      summaryDone = 1;
      if (summaryMusic) {
        summaryMusic->stop();
        summaryMusic->free();
      }
    }
  }

  GlowPulse(*this);
  // The help music stream is updated only in the phases where it plays.
  if (summaryPhase >= 3 && summaryPhase <= 11 && summaryMusic) summaryMusic->update();
}

void TLevelManager::doShortSummary() {
  // This only acts before the count has ended; later phases leave the summary as it is.
  if (summaryPhase != 0 && summaryPhase != 1) return;
  // In phase 1 the cells before the cursor are counted into bonusPoints but not yet credited;
  // the cell under the cursor and the later ones are not counted at all.
  const int32_t rest = summaryFreeCellsFrom(summaryCursor[0], summaryCursor[1]);
  const int32_t counted = summaryPhase == 1 ? bonusPoints : 0;
  bonusPoints = counted + rest * kSummaryCellBonus;
  // A row of kBoardCells marks the scan as finished, as StepCursor leaves it.
  summaryCursor = {0, kBoardCells};
  stopSound(endLoopChannel);
  endLoopChannel = nullptr;
  // The jingle plays on; its channel is let go as at the end of the count, or no later summary
  // of the run would start its own.
  endMusicChannel = nullptr;
  summaryPhase = 2;
  summaryStart = MilliSecs();
  if (points) {
    totalShown = points->shownScore();
    points->add(bonusPoints);
  }
}

void TLevelManager::drawDoors(int32_t offset) {
  // An offset of -1 keeps the current doorsOffset.
  if (offset != -1) doorsOffset = static_cast<float>(offset);
  const float d = doorsOffset;
  // At offset 400 the left tiles sit at x 0, 256 and 384, and the right ones at 400, 656 and 784.
  // Pictures are indexed row*3+tile, with rows at y 0 and 512.
  static constexpr std::array<float, 3> kLeftX = {-400.0f, -144.0f, -16.0f};
  static constexpr std::array<float, 3> kRightX = {800.0f, 1056.0f, 1184.0f};
  static constexpr std::array<float, 2> kRowY = {0.0f, 512.0f};
  for (size_t row = 0; row < kRowY.size(); ++row) {
    for (size_t tile = 0; tile < 3; ++tile) {
      DrawImage(doorsImages[0][row * 3 + tile], d + kLeftX[tile], kRowY[row], 0);
    }
  }
  for (size_t row = 0; row < kRowY.size(); ++row) {
    for (size_t tile = 0; tile < 3; ++tile) {
      DrawImage(doorsImages[1][row * 3 + tile], kRightX[tile] - d, kRowY[row], 0);
    }
  }
}

void createSpark() {
  // A spark near (205..208, 433..436) that drifts right and down.
  const int32_t x = 205 + Rand(0, 3);
  const int32_t y = 433 + Rand(0, 3);
  const float scale = static_cast<float>(Rnd(0.4, 0.7));
  const int32_t life = Rand(60, 110);
  const int32_t red = Rand(100, 200);
  const int32_t green = Rand(100, 200);
  const int32_t blue = Rand(100, 200);
  SparkPtr spark = TSpark::Create(sparkImages[1], x, y, scale, life, red, green, blue, 1, 0);
  const float vx = static_cast<float>(Rand(1, 6)) / 10.0f;
  const float vy = static_cast<float>(Rand(2, 4)) / 10.0f;
  spark->setVelocity(vx, vy);
}
