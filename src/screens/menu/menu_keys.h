// The keys of the menu window's buttons: the screen that adds a button files it under its key,
// and the title acts on the key clicked.
#pragma once
#include <cstdint>

namespace menu_keys {

enum MenuKey : int32_t {
  kContinue = 1,           // continue or new game: continue
  kNewGame = 2,            // continue or new game: new game
  kBackFromContinue = 3,   // continue or new game: main menu
  kGameModes = 10,         // main menu
  kExit = 11,              // main menu
  kHiscores = 12,          // options in the title
  kCredits = 13,           // options in the title
  kGallery = 14,           // main menu
  kOptions = 15,           // main menu
  kPauseResume = 20,       // pause menus
  kPauseRestart = 21,      // pause menu of the board games only
  kPauseOptions = 22,
  kPauseMainMenu = 23,
  kPauseQuit = 24,         // present under its key, but never shown nor reported
  kPauseHelp = 25,         // pause menu of the board games only
  kMusicDown = 40,         // options, in the title and in a game
  kMusicUp = 41,
  kSoundDown = 42,
  kSoundUp = 43,
  kTickedBox = 44,         // shown while full screen: a click goes to a window
  kEmptyBox = 45,          // shown while in a window: a click goes full screen
  kBackFromOptions = 46,
  kEasy = 51,              // level of difficulty
  kNormal = 52,
  kHard = 53,
  kBackFromModes = 54,     // game modes and level selector: main menu
  kPlayQuest = 61,         // main menu
  kTimeAttack = 62,        // game modes
  kEndless = 63,           // game modes
  kPlay = 71,              // level selector
  kNextLevel = 72,
  kPreviousLevel = 73,
  kQuestLevels = 74,
  kTimedLevels = 75,
  kEndlessLevels = 76,
  kChangeProfile = 81,     // main menu
  kExitYes = 90,
  kExitNo = 91,
  kNewGameYes = 92,
  kNewGameNo = 93,
};

}  // namespace menu_keys
