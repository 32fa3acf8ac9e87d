// The notices about the player's files (a save that failed, a profile kept aside), shown as the
// game's information popups: the parchment panel, black text, the OK button, over the picture
// the screen showed last. The screens call ShowWaitingNotices where the game stops anyway: the
// title menu, before the world map. Every notice waiting is shown in one popup, one after the
// other; a text longer than the panel scrolls.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/common/text.h"
#include "screens/popups/popup.h"

// The lines shown at once, and the widest a line may be, on the notice's panel; narrower in a
// text that scrolls, so that its lines keep clear of the arrows right of them.
inline constexpr int32_t kNoticeShownLines = 10;
inline constexpr int32_t kNoticeTextWidth = 320;
inline constexpr int32_t kNoticeScrolledTextWidth = 300;

// A popup of the given lines on the large panel, centred on the screen, its text and button
// placed to leave room for kNoticeShownLines lines.
PopupPtr CreateNoticePopup(const std::vector<String>& lines);
// The notices as the lines of one text, a blank line between two, every line broken at its
// spaces (or at a "/", or anywhere in a word that is wider on its own) to `width` pixels of the
// image font selected now.
std::vector<String> NoticeText(const std::vector<std::vector<String>>& notices, int32_t width);
// Shows every waiting notice in one popup until its OK, over the last picture shown, scrolled
// by the mouse wheel and the arrows beside the text when it is longer than the panel; nothing
// when none waits. Without the popup manager's button and font (before the loading screen has
// loaded them) they go to one message box instead. A close request ends the program.
void ShowWaitingNotices();
// Notices together in one message box, a blank line between two (nothing when there are none).
void NotifyNotices(const std::vector<std::vector<String>>& notices);
// The notices still waiting, together in one message box: at the end of the program, when the
// window is about to go.
void NotifyWaitingNotices();
