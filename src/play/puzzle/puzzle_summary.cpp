// The picture puzzle's summary: a scroll fades in and unrolls over the solved picture, lists
// pieces, hints, clicks, time and points, counts the pieces in and the hints out, and rolls up
// again on a click. The score is banked as the summary begins (not in a gallery replay).
#include "datafiles/tsc_file.h"
#include "services/mouse.h"
#include "services/sfx.h"
#include "game/levels/level_sequencer.h"
#include "game/levels/points_manager.h"
#include "play/puzzle/puzzle_manager.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "toolkit/container.h"
#include "toolkit/drawing.h"
#include "play/scroll_spark.h"
#include "toolkit/spark.h"
#include "toolkit/string_utils.h"

namespace {

// Phases of the summary (there is no phase 8).
enum Phase : int32_t {
  kFadeIn = 0,
  kUnroll = 1,
  kPauseBeforeCount = 2,
  kCountPieces = 3,
  kPauseBeforeHints = 4,
  kCountHints = 5,
  kWaitForClick = 6,
  kRollUp = 7,
  kFadeOut = 9,
  kDone = 10,
};

constexpr int32_t kFullyOpen = 155;  // half height of the unrolled sheet
constexpr int32_t kSpeedDivisor = 50;  // unroll and roll-up: (ms since the phase began) / 50
// The pause after the sheet is fully open before the pieces count starts, measured from the
// markTime set when halfOpen reached kFullyOpen.
constexpr int32_t kOpenPauseMs = 500;
// The pause before the hints count is measured from the markTime of the last piece tick, or from
// the opening when there were no pieces to count.
constexpr int32_t kHintsPauseMs = 300;
// One piece or hint is counted per tick once more than 50 ms have passed since markTime, so 20
// pieces take a little over a second.
constexpr int32_t kTickMs = 50;
// rollerAlpha moves by 0.1 per frame, so each fade lasts about ten frames.
constexpr float kRollerStep = 0.1f;
constexpr int kTopRollerId = 2001, kSheetId = 2002, kBottomRollerId = 2003, kHintFontId = 4005;
constexpr int kPuzzleLabelX = 320, kPuzzleValueX = 420;

// markTime is the start that since() measures from and is reset at phase steps and ticks; endTime
// is fixed when the summary begins, so the Time row stops running.
struct SummaryState {
  int32_t phase = kFadeIn;
  int32_t halfOpen = 0;
  float rollerAlpha = 0.0f;
  // Starts at the total before banking and counts toward the banked total; in a replay or without
  // points it counts from 0.
  int32_t shownPoints = 0;
  int32_t piecesLeft = 0;
  int32_t hintsLeft = 0;
  int32_t markTime = 0;
  int32_t endTime = 0;
};

// The points of `pieces` placed pieces less `hints` hints, exact in 64 bits: the total they are
// added to may stand at either end of the int range (a damaged profile).
int64_t PiecePoints(int32_t pieces, int32_t hints) {
  return int64_t{TPuzzleManager::kPointsPerPiece} * pieces -
         int64_t{TPuzzleManager::kPointsPerHint} * hints;
}

// Label and value share the baseline y, at x 320 and 420.
void Row(const String& label, const String& value, int32_t y) {
  DrawText(label, kPuzzleLabelX, static_cast<float>(y));
  DrawText(value, kPuzzleValueX, static_cast<float>(y));
}

// Centres the text on x 400, the sheet's middle.
void Centred(const String& text, int32_t y) {
  DrawText(text, static_cast<float>(400 - TextWidth(text) / 2), static_cast<float>(y));
}

}  // namespace

// Returns 0 once the scroll has rolled up and faded, or 1 on a close request.
int32_t TPuzzleManager::summary(const ImagePtr& background, const ImageFontPtr& rowFont,
                                const ImageFontPtr& titleFont, int32_t replay) {
  SummaryState s;
  const int32_t pieces = grid->pieceCount;
  // Banked once, before any frame, so the count below only animates a score that is already
  // stored.
  if (replay == 0 && points) {
    s.shownPoints = points->totalPoints;
    points->totalPoints =
        SaturatedSum(points->totalPoints, PiecePoints(pieces, hintsUsed));
  }
  s.markTime = s.endTime = MilliSecs();
  s.piecesLeft = pieces;
  s.hintsLeft = hintsUsed;
  // Clears old sparks, so only the unroll's sparks show.
  TSpark::destroyAll();

  for (;;) {
    if (music) music->update();
    if (mouse) mouse->fetchState();
    // The same click value serves every phase test of this frame. The ifs run in order, so one
    // frame can pass through several phases.
    const bool click = mouse && mouse->hit1 != 0;
    auto since = [&s] { return ElapsedMs(MilliSecs(), s.markTime); };

    if (s.phase == kFadeIn) {
      s.rollerAlpha += kRollerStep;
      if (s.rollerAlpha >= 1.0f) {
        s.markTime = MilliSecs();
        s.phase = kUnroll;
      }
    }
    if (s.phase == kUnroll) {
      // since() counts from the phase start, not from the last frame, so the unroll speeds up. A
      // frame at 100 ms adds 2 and one at 1000 ms adds 20; nothing moves in the first 50 ms.
      s.halfOpen += since() / kSpeedDivisor;
      UnrollSpark(s.halfOpen);
      if (s.halfOpen > kFullyOpen) {
        s.halfOpen = kFullyOpen;
        s.markTime = MilliSecs();
        if (globalSnd && sequencer) globalSnd->play(LevelVoiceClip(sequencer->currentLevel));
        s.phase = kPauseBeforeCount;
      }
    }
    if (s.phase == kPauseBeforeCount && since() > kOpenPauseMs) s.phase = kCountPieces;
    if (s.phase == kCountPieces) {
      if (s.piecesLeft <= 0) {
        s.phase = kPauseBeforeHints;
      } else if (since() > kTickMs) {
        --s.piecesLeft;
        s.shownPoints = SaturatedSum(s.shownPoints, PiecePoints(1, 0));
        s.markTime = MilliSecs();
        if (click) {
          // The rest of the pieces less all remaining hints is added in one step, so shownPoints
          // ends at the same value as a full count.
          s.shownPoints = SaturatedSum(s.shownPoints, PiecePoints(s.piecesLeft, s.hintsLeft));
          s.piecesLeft = s.hintsLeft = 0;
          playSound2(countSound);
          s.phase = kRollUp;
        }
      }
    }
    if (s.phase == kPauseBeforeHints && since() > kHintsPauseMs) s.phase = kCountHints;
    if (s.phase == kCountHints) {
      if (s.hintsLeft <= 0) {
        s.phase = kWaitForClick;
      } else if (since() > kTickMs) {
        --s.hintsLeft;
        // PiecePoints(0, 1) is negative, so each hint takes its cost off the shown points.
        s.shownPoints = SaturatedSum(s.shownPoints, PiecePoints(0, 1));
        s.markTime = MilliSecs();
        if (click) {
          s.shownPoints = SaturatedSum(s.shownPoints, PiecePoints(0, s.hintsLeft));
          s.hintsLeft = 0;
          playSound2(countSound);
          s.phase = kRollUp;
        }
      }
    }
    if (s.phase == kWaitForClick && click) {
      // Resetting markTime makes the roll-up start at speed zero and speed up the way the unroll
      // did.
      s.markTime = MilliSecs();
      playSound2(countSound);
      s.phase = kRollUp;
    }
    if (s.phase == kRollUp) {
      s.halfOpen -= since() / kSpeedDivisor;
      if (s.halfOpen < 0) {
        s.halfOpen = 0;
        s.phase = kFadeOut;
      }
    }
    if (s.phase == kFadeOut) {
      s.rollerAlpha -= kRollerStep;
      if (s.rollerAlpha < 0.0f) {
        s.rollerAlpha = 0.0f;
        s.markTime = MilliSecs();
        s.phase = kDone;
      }
    }

    Cls();
    if (background) DrawImage(background, 0, 0, 0);
    grid->Draw();
    SetColor(255, 255, 255);
    SetTransform(0.0f, 1.0f, 1.0f);
    // The sheet shows only in the band from 300 - halfOpen, 2 * halfOpen tall, so it opens from
    // the middle outward.
    if (data)
      drawInViewPort(data->GetImage(kSheetId), 400, 300, 0, 300 - s.halfOpen, 800, 2 * s.halfOpen);
    SetColor(0, 0, 0);
    const int32_t top = 300 - s.halfOpen, tall = 2 * s.halfOpen;
    // A line shows only once halfOpen passes its own threshold and the line lies inside the band.
    // The Points row needs halfOpen above 70.
    auto shown = [&](int32_t y, int32_t opening) {
      return s.halfOpen > opening && isTextInViewport(y, top, tall) == 1;
    };
    SetImageFont(titleFont);
    if (shown(180, 70)) Centred(S("Well done!"), 180);
    SetImageFont(rowFont);
    if (shown(240, 10)) Row(S("Puzzles:"), FromInt(s.piecesLeft), 240);
    Row(S("Hints:"), FromInt(s.hintsLeft), 275);  // inside the band even while it is shut
    if (shown(310, 0)) Row(S("Clicks:"), FromInt(clicks), 310);
    if (shown(345, 35))
      Row(S("Time:"), SecToTime(ElapsedMs(s.endTime, startTime) / 1000), 345);
    if (shown(380, 70)) Row(S("Points:"), FromInt(s.shownPoints), 380);
    if (data) SetImageFont(data->GetTTFont(kHintFontId));
    if (shown(430, 120)) Centred(S("Click to continue"), 430);
    SetColor(255, 255, 255);
    SetAlpha(s.rollerAlpha);
    if (data) {
      DrawImage(data->GetImage(kTopRollerId), 400, static_cast<float>(300 - s.halfOpen));
      // The rollers sit at the band's top and bottom edges and fade with rollerAlpha.
      DrawImage(data->GetImage(kBottomRollerId), 400, static_cast<float>(299 + s.halfOpen));
    }
    // The sparks are updated while the rollers' alpha is still set.
    TSpark::UpdateAll();
    SetAlpha(1.0f);
    if (mouse) mouse->Draw();
    PollSystem();
    Flip(-1);
    // The kDone frame is drawn and flipped before the return.
    if (s.phase == kDone) return 0;
    if (AppTerminate() != 0) return 1;
  }
}
