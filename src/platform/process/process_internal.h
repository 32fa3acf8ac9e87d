// What the process's sources (the ending, the message boxes, the clock and end hooks) share, and
// no other room includes. (What the ending tells the other rooms: common/program_ending.h; its last
// words: last_words.h.)
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform_internal {

// x11_message_box.cpp: asks the X11 window manager to keep the message box that the process
// `boxProcess` shows, titled `title`, above the other windows and to give it the focus, once its
// window is there. Looks for it until `boxGone` says the box has gone (or for 30 s); returns at
// once without a window manager, or when SDL's video is not on X11. X calls made before the box's
// process exists would leave that process a lock of Xlib's that nobody releases.
void KeepMessageBoxInSight(const std::string& title, long boxProcess,
                           const std::function<bool()>& boxGone);

// ending.cpp: catches the signals that end the program and starts the watch (PlatformStartup).
void StartEnding();
// ending.cpp: a signal that asked the program to end becomes a close request at each poll of the
// system's events, and ends the program itself where no screen answers it.
void AnswerEndingSignal();
// ending.cpp: the main thread takes the game back before it runs the end hooks.
void TakeTheGameBackToEnd();
// ending.cpp: the main thread has run the end hooks and their saves are on disk; all that is left
// is the exit with `status` (the library's teardown).
void NoteEndRoutineDone(int status);
// ending.cpp: the main thread waits on a message box (the watch closes it at a signal). One shown
// once the game was told to end, by anything but a signal, waits on the player: the bound does
// not count the time it shows, up to kEndingBoxMs.
void NoteMessageBoxShown(bool shown);
// The longest a box the program shows as it ends waits for someone to close it.
constexpr int32_t kEndingBoxMs = 60000;
// ending.cpp: the poll of the system's events found a close request (the window closed): the
// bound counts from here, wherever the game is, its loading screens too.
void NoteCloseAsked();
// message_box.cpp: notes the processes the game has started before a box shows: the box's is
// the one made after them.
void NoteProcessesBeforeBox();
// message_box.cpp: ends the process of the message box that shows, and only it.
void CloseMessageBoxes();
// system.cpp: true once the end hooks have begun to run.
bool EndHooksRunning();

}  // namespace platform_internal
