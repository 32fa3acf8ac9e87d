// What the input takes in from the other rooms of the platform: the system's events, as the poll
// of the system's events hands them over (process/system.cpp), and events in screen terms, as a
// headless run's input script or the ending's close request feeds them.
#pragma once
#include <SDL.h>

namespace input_events {

// An event of the system's, its window coordinates turned into screen ones.
void HandleEvent(const SDL_Event& event);
// Called by PollSystem before it takes the system's events: a release held back by the
// previous poll takes effect now (see HandleEvent).
void BeginEventPoll();
// Called by PollSystem after it took the system's events: while the window is minimised or
// hidden the game draws nothing, so the poll waits for events instead of returning, until the
// window shows again, a close is asked for or `endingAsked` says the program ends (a signal, a
// window the ending took off the screen).
// The first few polls after the window went return at once, for the screen to answer the focus
// loss (see input.cpp).
void RestWhileUnseen(bool (*endingAsked)());

}  // namespace input_events

namespace platform_core {

// Events in screen terms: a key or button (1 left, 2 right, 3 middle) down or up, the pointer
// moved, the wheel turned, a character typed (a code unit), the window asked to close, the
// focus gained or lost.
void InputKey(int key, bool down);
void InputButton(int button, bool down);
void InputMove(int x, int y);
void InputWheel(int notches);
void InputChar(int unit);
void InputClose();
// True while a close request waits to be read (AppTerminate reads it).
bool CloseAsked();
void InputFocus(bool focused);
// Every key and button up, no hits, no typed characters, the pointer at (0, 0), the wheel at 0,
// no close request, not suspended: the input of a process just started (headless::Restart).
void RestartInput();

}  // namespace platform_core
