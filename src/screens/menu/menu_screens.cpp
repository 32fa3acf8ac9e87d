// The buttons of the title's menu screens (main menu, continue or new game, modes), of the
// gallery's puzzle-size choice and of the two confirmations. The window only reports their keys;
// the hosts act on them.
#include "game/quest_flow.h"
#include "screens/menu/menu_buttons.h"
#include "screens/menu/menu_keys.h"
#include "screens/menu/options_window.h"

namespace {

using menu_buttons::Add;
using menu_buttons::Centre;
using menu_buttons::kDarkened;

// Caption entries (captionImages) of these screens.
constexpr int kCaptionModes = 0;
constexpr int kCaptionExit = 1;
constexpr int kCaptionContinue = 4;
constexpr int kCaptionNewGame = 5;
constexpr int kMenusCaptionMainMenu = 6;
constexpr int kCaptionYes = 12;
constexpr int kCaptionNo = 13;
constexpr int kCaptionGallery = 15;
constexpr int kMenusCaptionOptions = 16;
constexpr int kCaptionEasy = 22;
constexpr int kCaptionNormal = 23;
constexpr int kCaptionHard = 24;
constexpr int kCaptionPlayQuest = 25;
constexpr int kCaptionTimeAttack = 26;
constexpr int kCaptionEndless = 27;
constexpr int kCaptionBack = 37;

// Without a saved game the continue-or-new screen drops its continue button and moves the other
// two up by this much.
constexpr float kNoSavedGameShift = -35.0f;

}  // namespace

void TOptionsWindow::buildMenuScreen() {
  const auto& c = captionImages;
  switch (state) {
    case kMainMenu:
      Add(menu_keys::kPlayQuest, c[kCaptionPlayQuest], 400, 290, 1);
      Add(menu_keys::kGameModes, c[kCaptionModes], 400, 335, 1);
      Add(menu_keys::kGallery, c[kCaptionGallery], 400, 375, 2);
      Add(menu_keys::kOptions, c[kMenusCaptionOptions], 400, 415, 3);
      Add(menu_keys::kExit, c[kCaptionExit], 400, 488, 4);
      // Placed by its top-left corner; no growth, no glow: it darkens under the pointer.
      Add(menu_keys::kChangeProfile, profileChangeImage,
          22, 525, menu_keys::kChangeProfile, kDarkened);
      Centre({menu_keys::kPlayQuest, menu_keys::kGameModes, menu_keys::kExit, menu_keys::kGallery,
              menu_keys::kOptions},
             buttonGlow);
      break;
    case kContinueOrNew: {
      const bool saved = gameState != kGameStateNone;
      const float d = saved ? 0.0f : kNoSavedGameShift;
      Add(menu_keys::kContinue, c[kCaptionContinue], 400, 290, 1);
      Add(menu_keys::kNewGame, c[kCaptionNewGame], 400, 335 + d, 2);
      Add(menu_keys::kBackFromContinue, c[kMenusCaptionMainMenu], 400, 400 + d, 3);
      Centre({menu_keys::kContinue, menu_keys::kNewGame, menu_keys::kBackFromContinue}, buttonGlow);
      if (!saved) menu_buttons::Show(menu_keys::kContinue, false);
      break;
    }
    case kPuzzleSize:
      Add(menu_keys::kEasy, c[kCaptionEasy], 400, 198, 1);
      Add(menu_keys::kNormal, c[kCaptionNormal], 400, 243, 2);
      Add(menu_keys::kHard, c[kCaptionHard], 400, 288, 3);
      Add(menu_keys::kBackFromModes, c[kCaptionBack], 400, 358, 3);
      Centre({menu_keys::kEasy, menu_keys::kNormal, menu_keys::kHard, menu_keys::kBackFromModes},
             buttonGlow);
      break;
    case kModes:
      Add(menu_keys::kTimeAttack, c[kCaptionTimeAttack], 400, 335, 2);
      Add(menu_keys::kEndless, c[kCaptionEndless], 400, 380, 3);
      Add(menu_keys::kBackFromModes, c[kMenusCaptionMainMenu], 400, 470, 3);
      Centre({menu_keys::kTimeAttack, menu_keys::kEndless, menu_keys::kBackFromModes}, buttonGlow);
      break;
    case kExitConfirm:
      Add(menu_keys::kExitYes, c[kCaptionYes], 360, 400, menu_keys::kExitYes);
      Add(menu_keys::kExitNo, c[kCaptionNo], 440, 400, menu_keys::kExitNo);
      Centre({menu_keys::kExitYes, menu_keys::kExitNo}, buttonGlow);
      break;
    case kNewGameConfirm:
      Add(menu_keys::kNewGameYes, c[kCaptionYes], 360, 400, menu_keys::kNewGameYes);
      Add(menu_keys::kNewGameNo, c[kCaptionNo], 440, 400, menu_keys::kNewGameNo);
      Centre({menu_keys::kNewGameYes, menu_keys::kNewGameNo}, buttonGlow);
      break;
    default:
      break;
  }
}
