/*
 * The summary is drawn back to front each frame. DrawUpToRollers lays the level-complete picture,
 * the doors, the parchment band clipped to y 300 ± scrollOpening, the rows that summaryRowShown
 * lets through, and the two rollers on the band's edges. Each entry point then adds the door
 * pictures, and the black fade comes last so it covers the whole frame. The quest drops a spark
 * every 40 frames once the scroll is shown. The endless summary counts newBestCountdown down by 2
 * a frame, with two sparks each frame, and fades in the new-best caption as the count goes below
 * 40.
 */
#include "game/levels/summary_screens.h"

#include "game/levels/level_summary.h"
#include "game/levels/level_timer.h"
#include "game/levels/points_manager.h"
#include "platform/numbers/random_numbers.h"
#include "platform/video/graphics.h"
#include "platform/video/drawing/image_font.h"
#include "toolkit/container.h"
#include "toolkit/drawing.h"
#include "toolkit/spark.h"
#include "toolkit/string_utils.h"

namespace {

// Label and value columns of the non-centred rows, both drawn left-aligned from these x positions.
constexpr float kLabelX = 290.0f;
constexpr float kValueX = 445.0f;
constexpr int32_t kCentreX = 400;

// Heading and footer carry an empty value and are centred on kCentreX instead.
SummaryRow Heading() { return {175, kSummaryHeadingFont, S("Well done!"), String(), true}; }
SummaryRow Footer() { return {430, kSummaryFooterFont, S("Click to continue"), String(), true}; }
SummaryRow Row(int32_t y, const char* label, const String& value) {
  return {y, kSummaryRowFont, S(label), value, false};
}

// Without the shared store, the parchment and rollers get a null image.
ImagePtr SharedImage(int id) { return data ? data->GetImage(id) : nullptr; }

// Everything up to the rollers: the level-complete picture, the doors, the scroll's band with
// the rows that lie near it, and the rollers on its edges. Returns whether the scroll is shown.
bool DrawUpToRollers(TLevelManager& lv, const std::array<SummaryRow, 8>& rows) {
  SetBlend(ALPHABLEND);
  SetScale(1.0f, 1.0f);
  SetColor(255, 255, 255);
  SetAlpha(lv.levelCompleteAlpha);
  DrawImage(lv.levelCompleteImage, static_cast<float>(lv.summaryAnchor[0]),
            static_cast<float>(lv.summaryAnchor[1]), 0);
  SetAlpha(1.0f);

  // Doors appear from phase 2, and only while they are still open (doorsOffset above 0).
  if (lv.summaryPhase > 1 && lv.doorsOffset > 0.0f) lv.drawDoors(-1);
  // Up to phase 3 there is no scroll, and the false return keeps the quest's spark counter still.
  if (lv.summaryPhase <= 3) return false;

  // Example: an opening of 50 gives bandTop 250 and bandHeight 100, so the parchment shows from y
  // 250 to 350.
  const float v = lv.scrollOpening;
  const int32_t bandTop = static_cast<int32_t>(300.0f - v);
  const int32_t bandHeight = static_cast<int32_t>(2.0f * v);
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
  drawInViewPort(SharedImage(kScrollParchment), 400, 300, 0, bandTop, 800, bandHeight);

  // From phase 10 the rows are drawn with alpha 0, so only the parchment and rollers stay visible.
  if (lv.summaryPhase > 9) SetAlpha(0.0f);
  SetColor(0, 0, 0);
  for (const SummaryRow& row : rows) {
    if (!summaryRowShown(row.y, v)) continue;
    SetImageFont(data ? data->GetTTFont(row.fontId) : nullptr);
    const float y = static_cast<float>(row.y);
    if (row.centred) {
      // Example: a heading 120 pixels wide starts at x 400 - 60 = 340.
      DrawText(row.label, static_cast<float>(kCentreX - TextWidth(row.label) / 2), y);
    } else {
      DrawText(row.label, kLabelX, y);
      DrawText(row.value, kValueX, y);
    }
  }

  SetColor(255, 255, 255);
  SetAlpha(lv.scrollAlpha);
  DrawImage(SharedImage(kScrollTopRoller), 400.0f, 300.0f - v, 0);
  // The bottom roller sits at 300 + v - 1, the band's last pixel row (bandTop + bandHeight - 1
  // when v is whole).
  DrawImage(SharedImage(kScrollBottomRoller), 400.0f, 300.0f + v - 1.0f, 0);
  return true;
}

// The door picture and its glow, riding on the left door.
void DrawDoorPictures(TLevelManager& lv) {
  // The door pictures follow doorsOffset, so they slide with the left door from phase 2 onward.
  if (lv.summaryPhase <= 1) return;
  SetAlpha(1.0f);
  DrawImage(lv.summaryImages[0], lv.doorsOffset - 360.0f, 138.0f, 0);
  SetAlpha(lv.glowAlpha);
  DrawImage(lv.summaryImages[1], lv.doorsOffset - 243.0f, 383.0f, 0);
}

void DrawBlackout(const TLevelManager& lv) {
  SetAlpha(lv.blackoutAlpha);
  SetColor(0, 0, 0);
  // The whole 800 x 600 screen is covered, and the colour is reset to white so later drawing is
  // not tinted black.
  DrawRect(0.0f, 0.0f, 800.0f, 600.0f);
  SetColor(255, 255, 255);
}

// Two sparks rising from under the new-best caption.
void NewBestSparks() {
  for (int i = 0; i < 2; ++i) {
    const int32_t x = Rand(175, 500);
    const int32_t y = Rand(475, 525);
    const float scale = static_cast<float>(Rand(2, 4));
    const int32_t life = Rand(50, 100);
    const int32_t red = Rand(150, 200);
    const int32_t green = Rand(100, 200);
    const int32_t blue = Rand(100, 200);
    SparkPtr spark = TSpark::Create(sparkImages[0], x, y, scale, life, red, green, blue, 1, 0);
    // The first spark rises at a random speed between 1 and 2.5 pixels a frame, the second at a
    // steady 1.
    const float vy = i == 0 ? static_cast<float>(Rnd(-2.5, -1.0)) : -1.0f;
    spark->setVelocity(0.0f, vy);
  }
}

}  // namespace

// The band's top and height are truncated the same way DrawUpToRollers truncates them, so a row is
// shown exactly while the band drawn that frame reaches it.
bool summaryRowShown(int32_t y, float opening) {
  return isTextInViewport(y, static_cast<int32_t>(300.0f - opening),
                          static_cast<int32_t>(2.0f * opening)) != 0;
}

std::array<SummaryRow, 8> questSummaryRows(const TLevelManager& lv, int32_t seconds) {
  return {Heading(),
          Row(225, "Matches:", FromInt(lv.matches)),
          Row(258, "Combos:", FromInt(lv.combos)),
          Row(291, "Spells cast:", FromInt(lv.spellsCast)),
          Row(324, "Time:", SecToTime(seconds)),
          Row(357, "Bonus points:", FromInt(lv.bonusPoints)),
          Row(390, "Total points:", FromInt(lv.totalShown)),
          Footer()};
}

std::array<SummaryRow, 8> endlessSummaryRows(const TLevelManager& lv, int32_t seconds,
                                             int32_t usedBlocks, int32_t best) {
  return {Heading(),
          Row(225, "Received spells:", FromInt(lv.receivedSpells)),
          Row(258, "Used blocks", FromInt(usedBlocks)),
          Row(291, "Time:", SecToTime(seconds)),
          Row(324, "Bonus points:", FromInt(lv.bonusPoints)),
          Row(357, "Total points:", FromInt(lv.totalShown)),
          Row(390, "Best result:", FromInt(best)),
          Footer()};
}

void TLevelManager::summaryDisplay() {
  // Whole seconds, truncated: 125400 ms shows as 125. The row shows 0 without a timer.
  const int32_t seconds = timeManager ? timeManager->elapsed / 1000 : 0;
  if (DrawUpToRollers(*this, questSummaryRows(*this, seconds))) {
    // A spark falls on counter values 0, 40, 80 and so on, which are counted only in frames that
    // show the scroll.
    if (summarySparkCounter % 40 == 0) createSpark();
    summarySparkCounter += 1;
  }
  DrawDoorPictures(*this);
  DrawBlackout(*this);
}

void TLevelManager::summaryDisplayET(int32_t time, int32_t usedBlocks, int32_t best,
                                    bool newBestCounts) {
  DrawUpToRollers(*this, endlessSummaryRows(*this, time, usedBlocks, best));
  DrawDoorPictures(*this);
  // The caption needs all of these: the mode counts new bests, the phase is past 6, and the
  // level's points beat the earlier best. Without a points manager there is no caption.
  if (newBestCounts && summaryPhase > 6 && points && points->levelPoints > best) {
    // The countdown drops by 2 each frame, with two sparks, until it reaches 0 or the phase
    // reaches 9.
    if (newBestCountdown != 0 && summaryPhase < 9) {
      newBestCountdown -= 2;
      NewBestSparks();
    }
    if (newBestCountdown < 40) {
      // Example: a countdown of 30 gives alpha 0.25, and 0 gives a fully opaque caption.
      SetAlpha(1.0f - static_cast<float>(newBestCountdown) / 40.0f);
      DrawImage(newHiscoreImage, 400.0f, 540.0f, 0);
    }
  }
  DrawBlackout(*this);
}
