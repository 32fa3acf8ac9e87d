// The board levels whose backgrounds show a moon, a planet, a mill or a lighthouse, each at the
// start of play: the panels and the framed board over the level's slide.
#include <string>

#include "platform/video/graphics.h"
#include "scenario.h"
#include "scene_setups.h"
#include "support/board_game.h"

SCENARIO("level-backgrounds",
         "quest levels 1, 2, 7, 10, 12 (a boss), 14, 19, 21 and 27, time attack 06 and endless 01 at "
         "their start: the sky and land round the panels and the board") {
  if (!Graphics(800, 600, 0, 60, 0)) return;
  test_support::MakeBoardGame("Morwen");
  struct Shown {
    const char* file;
    bool quest;
    const char* picture;
  };
  static const Shown kLevels[] = {
      {"level_01.tsc", true, "quest-01.png"},
      {"level_02.tsc", true, "quest-02.png"},
      {"level_07.tsc", true, "quest-07.png"},
      {"level_06.tsc", true, "quest-10.png"},
      {"level_08.tsc", true, "quest-12-boss.png"},
      {"level_10.tsc", true, "quest-14.png"},
      {"level_13.tsc", true, "quest-19.png"},
      {"level_14.tsc", true, "quest-21.png"},
      {"level_18.tsc", true, "quest-27.png"},
      {"level_timed_06.tsc", false, "time-attack-06.png"},
      {"level_endless_01.tsc", false, "endless-01.png"},
  };
  for (const Shown& shown : kLevels) {
    screenshot::SetUpBoardLevel(shown.file, shown.quest);
    Cls();
    screenshot::DrawBoardLevel();
    ctx.capture(std::string("level-backgrounds-") + shown.picture);
    Flip(-1);
  }
}
