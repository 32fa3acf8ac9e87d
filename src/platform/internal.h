// Shared between the platform's own sources only; game code never includes this.
#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "platform/unzeroed_allocator.h"

namespace platform_internal {

// graphics.cpp
SDL_Window* Window();
SDL_Renderer* Renderer();
// Window pixels -> 800 x 600 screen coordinates (letterboxing undone).
void WindowToScreen(int wx, int wy, int& sx, int& sy);
void EnsureVideo();  // SDL video initialised (dummy driver in headless runs)
// True once the X server has gone: nothing may ask it anything any more.
bool DisplayLost();
// True once DisplayProblem found the display open but with no screen switched on: a message box
// shown on it would wait for its bound, unseen.
bool DisplayDark();
// True once another program destroyed the window (the X server told of it through an error):
// a close request, as a closed window is, latched again on every poll.
bool WindowGone();
// sdl_memory.cpp: SDL's large blocks kept for reuse (before SDL's first call; once is enough).
void PoolSdlMemory();
// sdl_memory.cpp: makes the whole pages of a large block, about to be written, the process's own
// at once. A page first written one at a time is a fault of its own, and on a virtual machine
// that costs ten to fifty times what the same page costs when the system maps a run of them in
// one call. The block's bytes are left as they are; a small block, or a system without the call,
// is left alone.
void PopulateForWriting(void* block, size_t bytes);
// Makes `items` hold at least `count` elements' room, growing as the vector itself grows (to at
// least twice its room), into pages made ready at once.
template <typename T, typename Allocator>
void ReservePopulated(std::vector<T, Allocator>& items, size_t count) {
  if (count <= items.capacity()) return;
  std::vector<T, Allocator> grown;
  grown.reserve(std::max(count, items.capacity() * 2));
  PopulateForWriting(grown.data(), grown.capacity() * sizeof(T));
  grown.assign(items.begin(), items.end());
  items.swap(grown);
}
// The allocator that leaves the elements resize() adds unzeroed (unzeroed_allocator.h).
using ::UnzeroedAllocator;
// x11_window.cpp: the X window SDL made for `window`; 0 when it is not on X11.
unsigned long X11WindowId(SDL_Window* window);
// x11_window.cpp: asks X to make `window` `width` x `height`, and to put it at (`x`, `y`) of
// its parent when `move`, and waits until it has (SDL learns the new size from X's answer, with
// the next events taken); false when it is not on X11.
bool PlaceX11Window(SDL_Window* window, int x, int y, int width, int height, bool move);
// graphics.cpp: takes in the window's events, and makes a window that another program made larger
// than the largest display no larger than it, and places it on a display, before the driver sizes
// its buffers by it: called wherever events are taken in while the game may draw next.
void KeepWindowWithinDisplays();
// x11_window.cpp: the size the X server gives `window` now. While the game holds the window's
// resizes that is the size it last told, without asking; otherwise it is asked of it (a round
// trip: another program may have resized it after the last event the game has read) when
// `mayAsk`, and false is returned when not. A window whose notices the game follows is asked
// only after a notice of its size or place came, or a quarter second after the last ask. `placed` is true when (`x`, `y`) is the window's
// place on the desktop (no window manager frames it). False when not on X11.
bool X11WindowPlace(SDL_Window* window, bool mayAsk, int& x, int& y, int& width, int& height,
                    bool& placed);
// x11_window.cpp: from now on, while no window manager runs, a resize of `window` that another
// program asks is given by the game, made to fit (and placed) by `fit`; the window never takes
// another size first. False when not on X11. A null `window` lets go of the window before it is
// destroyed.
using PlaceFitter = bool (*)(int& x, int& y, int& width, int& height);
bool TakeOverX11Resizes(SDL_Window* window, PlaceFitter fit);
// x11_window.cpp: takes the resizes over, or leaves them to a window manager, as one runs now.
void LookAgainForAWindowManager();
// x11_window.cpp: true once after a window manager has come to the display where none ran
// since the game took the window's resizes over: it is to frame the window.
bool TakeWindowManagerArrival();
// x11_window.cpp: the name of the X display `window` is on ("" when not on X11).
std::string X11DisplayName(SDL_Window* window);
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
// message_box.cpp: notes the processes the game has started before a box shows: the box's is
// the one made after them.
void NoteProcessesBeforeBox();
// message_box.cpp: ends the process of the message box that shows, and only it.
void CloseMessageBoxes();
// system.cpp: true once the end hooks have begun to run.
bool EndHooksRunning();

// input.cpp / system.cpp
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
// Called by Flip after presenting: advances the virtual clock, counts the frame, runs the
// frame callback, enforces the frame cap.
void AfterFlip();
// Real-time pacing target for Flip (ms of MilliSecs); headless runs do not wait.
bool Headless();

// sound.cpp: an Ogg Vorbis file decoded whole into the mixer's format, as a short sound is at
// loading (the samples a long one's channels decode as it plays); false when it is not one or
// holds no sound.
bool DecodeWholeVorbis(const std::vector<uint8_t>& bytes, bool loop, std::vector<int16_t>& out);
// The largest sound file kept in memory; a larger one is read where it lies as it plays. Tests
// lower it to have a short sound read from its file.
void SetMostSoundBytesInMemory(int64_t bytes);
// One pass of the audio device's kind over `frames` frames (at most a few thousand), as the
// device's callback runs it: it never waits for a sound read from its file.
void MixDevicePass(int16_t* out, int frames);
// True on a thread while it runs a mixing pass.
bool InMixingPass();

// media_file.cpp, for the tests of the mixer: the reads of media files made by a thread in a
// mixing pass (none are), and a wait before every read, as a slow disk would make it.
int64_t MediaReadsWhileMixing();
void SetMediaReadDelay(int32_t ms);
// A disk that stops answering at byte `from` of every media file (-1: it answers again): the
// bytes of a read before it come, a read from it on waits. The reads waiting now, and the lowest
// place read since the stall ended (the largest int64_t before any).
void StallMediaReads(int64_t from);
int MediaReadsStalled();
int64_t LowestMediaReadAfterStall();

// Headless runs pull no samples from a device: their channels move on by the virtual clock's
// steps instead (`ms` of sound each), so that sounds end, and leave the mixer, as they would
// with a sound card.
void AdvanceChannels(int32_t ms);
// The sound device held still (`held`) or playing again: a game at rest (RestWhileUnseen) plays
// on where it stopped once its window is back.
void HoldSound(bool held);

}  // namespace platform_internal

// Between the headless runs (headless.cpp), polled input (input.cpp) and the clock (system.cpp).
namespace platform_core {

// input.cpp: the headless input script feeds events in screen terms.
void InputKey(int key, bool down);
void InputButton(int button, bool down);
void InputMove(int x, int y);
void InputWheel(int notches);
void InputChar(int unit);
void InputClose();
void InputFocus(bool focused);

// headless.cpp, for system.cpp
int32_t VirtualClock();
void AdvanceVirtualClock(int32_t ms);
void RunInputScript(int frame);
void RecordMessageBox(const String& text, bool serious);

}  // namespace platform_core
