// What the input's source offers the rest of the platform: the system's events taken in, the
// headless script's events fed in screen terms.
#pragma once
#include <SDL.h>

namespace platform_internal {

// input.cpp
void HandleEvent(const SDL_Event& event);
void ClearInput();
// Called by PollSystem before it takes the system's events: a release held back by the
// previous poll takes effect now (see HandleEvent).
void BeginEventPoll();
// Called by PollSystem after it took the system's events: while the window is minimised or
// hidden the game draws nothing, so the poll waits for events instead of returning, until the
// window shows again, a close is asked for or `endingAsked` says a signal ended the program.
// The first few polls after the window went return at once, for the screen to answer the focus
// loss (see input.cpp).
void RestWhileUnseen(bool (*endingAsked)());

}  // namespace platform_internal

namespace platform_core {

// input.cpp: the headless input script feeds events in screen terms.
void InputKey(int key, bool down);
void InputButton(int button, bool down);
void InputMove(int x, int y);
void InputWheel(int notches);
void InputChar(int unit);
void InputClose();
void InputFocus(bool focused);

}  // namespace platform_core
