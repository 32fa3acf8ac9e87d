// The notices about the player's files (a save that failed, a profile kept aside), shown as the
// game's information popups: the parchment panel, black text, the OK button, over the picture
// the screen showed last. The screens call ShowWaitingNotices where the game stops anyway: the
// title menu, before the world map.
#pragma once
#include <vector>

#include "platform/text.h"
#include "screens/popups/popup.h"

// A popup of the given lines on the large panel, centred on the screen, its text and button
// placed to leave room for up to ten lines.
PopupPtr CreateNoticePopup(const std::vector<String>& lines);
// Shows each waiting notice in turn, each until its OK, over the last picture shown; nothing
// when none waits. Without the popup manager's button and font (before the loading screen has
// loaded them) the notices go to a message box instead. A close request ends the program.
void ShowWaitingNotices();
// The notices still waiting, each in a message box: at the end of the program, when the window
// is about to go.
void NotifyWaitingNotices();
