// What the process's sources (the ending, the message boxes, the clock and end hooks) offer the
// rest of the platform.
#pragma once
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
// ending.cpp: nothing asks the display anything once it has gone, or while the watch ends the
// program (the main thread may be stuck inside a call to it).
bool DisplayOffLimits();
// ending.cpp: the main thread takes the game back before it runs the end hooks.
void TakeTheGameBackToEnd();
// ending.cpp: the main thread has run the end hooks and their saves are on disk; all that is left
// is the exit with `status` (the library's teardown).
void NoteEndRoutineDone(int status);
// ending.cpp: the main thread waits on a message box (the watch closes it at a signal).
void NoteMessageBoxShown(bool shown);
// ending.cpp: says on standard error, without waiting, "Mirethorn " and `what`, then how each
// file handed over to the saver stands; the status of an ending that asked for `status`: 0 only
// when it asked for 0 and every file reached the disk, else the failure status.
int SayHowTheSavesStand(const char* what, int status);
// message_box.cpp: notes the processes the game has started before a box shows: the box's is
// the one made after them.
void NoteProcessesBeforeBox();
// message_box.cpp: ends the process of the message box that shows, and only it.
void CloseMessageBoxes();
// system.cpp: true once the end hooks have begun to run.
bool EndHooksRunning();

}  // namespace platform_internal
