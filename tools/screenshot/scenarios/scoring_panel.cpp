// The score panel of quest level 5 in play, the level's picture, sphere, hourglass and board
// round it, with the captions of a clearing rising over the board.
#include <memory>
#include <string>

#include "services/mouse.h"
#include "game/levels/captions.h"
#include "game/levels/points_manager.h"
#include "platform/video/graphics.h"
#include "scenario.h"
#include "scene_setups.h"
#include "support/board_game.h"

SCENARIO("scoring-panel", "the score panel with points, the menu button lit, and captions rising") {
  if (!Graphics(800, 600, 0, 60, 0)) return;
  test_support::MakeBoardGame("Morwen");
  screenshot::SetUpBoardLevel("level_04.tsc", true);
  mouse->x = 100;
  mouse->y = 555;  // over the menu button

  points->totalPoints = 48250;
  points->add(875);
  // A clearing of six runes in two colours: the points, the rune count and the combo banner.
  TCaptions::addCaption(1, 875, 420, 230, 1.2f, 0, 0, nullptr);
  TCaptions::addCaption(3, 6, 420, 270, 1.2f, 0, 0, nullptr);
  TCaptions::addCaption(2, 2, 520, 330, 1.2f, 0, 0, nullptr);
  // A smaller clearing a moment later.
  TCaptions::addCaption(1, 250, 300, 420, 1.0f, 0, 300, nullptr);
  TCaptions::addCaption(3, 3, 300, 460, 1.0f, 0, 300, nullptr);

  ctx.capture(45, "scoring-panel.png");
  ctx.capture(100, "scoring-panel-fading.png");
  for (int frame = 0; frame < 100; ++frame) {
    Cls();
    screenshot::DrawBoardLevel();
    TCaptions::updateAll();
    Flip(-1);
  }
  TCaptions::destroyAll();
}
