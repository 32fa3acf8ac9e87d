// The end-of-level summary as the game shows it at the end of a level played by the scripted
// player: the quest's second level, won when its sphere fills, and an endless level, over when
// its board is taken for full. The bonus count sparkling on the free cells of the level's own
// board, the doors closing, and the scroll open with its texts.
#include <functional>
#include <string>

#include "game/quest_flow.h"
#include "game/board/board_manager.h"
#include "game/levels/level_manager.h"
#include "game/levels/level_sequencer.h"
#include "game/levels/points_manager.h"
#include "game/spells/magic_sphere.h"
#include "play/game_modes.h"
#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "platform/video/graphics.h"
#include "scenario.h"
#include "support/board_game.h"
#include "support/scripted_player.h"

namespace {

// Frames the player places blocks before the level ends, and the last of them it rests, so
// that the captions of its last clearings fade.
constexpr int kPlayFrames = 150;
constexpr int kRestFrames = 40;
// The summary's phases shot: the bonus count, the doors closing, the scroll open and waiting for
// the click that ends it.
constexpr int32_t kCountPhase = 1;
constexpr int32_t kDoorsPhase = 2;
constexpr int32_t kScrollPhase = 7;
constexpr int32_t kWaitPhase = 8;

// Plays the level that `run` starts; after kPlayFrames frames `endLevel` ends it, and the game's
// own summary runs. Writes `prefix`-count.png during the bonus count, -doors.png with the doors
// half closed and -scroll.png with the scroll open while the bonus is counted over into the
// total; the endless summary also -newbest.png with the new-best caption fully shown. The
// summary is clicked away once it waits, and the window is then asked to close.
void PlayToTheSummary(screenshot::Context& ctx, const std::string& prefix, bool quest,
                      const std::function<void()>& endLevel, const std::function<void()>& run) {
  const int first = headless::FrameNumber();
  test_support::ScriptedPlayer player(false);
  bool ended = false, clicked = false, closed = false;
  bool countShot = false, doorsShot = false, scrollShot = false, newBestShot = false;
  player.onFrame = [&](int frame) {
    if (!ended && frame >= first + kPlayFrames) {
      endLevel();
      ended = true;
    }
    return frame < first + kPlayFrames - kRestFrames;
  };
  ctx.onFrame([&](int frame) {
    player.Step(frame);
    if (!ended || !level) return;
    const int32_t phase = level->summaryPhase;
    if (!countShot && phase == kCountPhase && level->bonusPoints >= 100)
      countShot = ctx.capture(prefix + "-count.png");
    if (!doorsShot && phase == kDoorsPhase && level->doorsOffset >= 200.0f)
      doorsShot = ctx.capture(prefix + "-doors.png");
    if (!scrollShot && phase == kScrollPhase && level->tickCounter == 3)
      scrollShot = ctx.capture(prefix + "-scroll.png");
    // The endless summary waits for its new-best caption to show fully before the click.
    const bool captionDone = quest || level->newBestCountdown == 0;
    if (!newBestShot && !quest && phase == kWaitPhase && captionDone)
      newBestShot = ctx.capture(prefix + "-newbest.png");
    if (!clicked && phase == kWaitPhase && captionDone) {
      headless::MouseClickAt(frame + 1, 1);
      clicked = true;
    }
    if (!closed && level->summaryDone != 0) {
      headless::CloseRequestAt(frame + 1);
      closed = true;
    }
  });
  run();
}

bool Prepare() {
  if (!Graphics(800, 600, 0, 60, 0)) return false;
  test_support::MakeBoardGame("Morwen");
  return true;
}

}  // namespace

SCENARIO("summary-quest", "the quest's end-of-level summary over level 2 won: bonus count, "
                          "doors, open scroll") {
  if (!Prepare()) return;
  gameState = 1;
  sequencer->Start(2);
  sequencer->setupLevel();
  points->totalPoints = 48250;
  // The last clearings fill the sphere: the level is won.
  auto fillTheSphere = [] {
    for (size_t slot = 0; slot < magicSphere->fills.size(); ++slot)
      magicSphere->fills[slot] = magicSphere->capacities[slot];
  };
  PlayToTheSummary(ctx, "summary-quest", true, fillTheSphere, [] { goGlyphor(0); });
}

SCENARIO("summary-endless", "the endless summary over its board: bonus count, doors, the open "
                            "scroll with the new-best caption") {
  if (!Prepare()) return;
  PlayToTheSummary(ctx, "summary-endless", false, [] { board->gameOver = 1; },
                   [] { goEndless(S("level_endless_02.tsc")); });
}
