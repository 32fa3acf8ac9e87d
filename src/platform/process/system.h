// The process: start-up, the poll of the system's events, message boxes, end hooks and the end
// of the program. (The clock, which the process's callers take from here too: clock/clock.h.)
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "platform/clock/clock.h"
#include "platform/common/text.h"

// The window title and the title of message boxes. Default "Mirethorn".
extern String AppTitle;
// The executable's path (argv[0] made absolute at start-up); "" until known.
extern std::string AppFile;

// Called by main before anything else: descriptors 0, 1 and 2 that are closed are opened on
// /dev/null, so that no file, socket or display connection the program opens later lands on one
// of them and takes its prints.
void KeepStandardStreamsTaken();
// Called first by main after that: catches the signals that end the program (and starts the
// watch that ends it in time), makes the executable's folder the working directory, remembers
// AppFile.
void PlatformStartup(int argc, char** argv);

// True once a signal has asked the program to end (see PlatformStartup). From then on no message
// box is shown: what it would say goes to standard error, and nobody is waited for.
bool EndingBySignal();

// A stretch in which the main thread changes nothing that the end hooks save: it waits on the
// display or a message box, or loads the start-up's pictures and sounds. As one begins, what the
// end hooks would save is made ready (end_saves.h). A signal that ends the program and finds the
// main thread still inside one after the watch's bound, waiting there without working (a display
// that does not answer, a disk that does not), has those files written by the watch, and the
// main thread kept out of the game should it come back; one that works on ends the game itself.
// In a stretch that `endsAtOnce` (the start-up's loads, with no screen to answer a close) the
// main thread's next poll of the system's events ends the program, with the options saved. Only
// the main thread's stretches count; they nest. Nothing happens in headless runs.
class OutsideTheGame {
 public:
  explicit OutsideTheGame(bool endsAtOnce = false);
  ~OutsideTheGame();
  OutsideTheGame(const OutsideTheGame&) = delete;
  OutsideTheGame& operator=(const OutsideTheGame&) = delete;

 private:
  bool counted_ = false;
  bool endsAtOnce_ = false;
};

// Called before each picture, sound or font file is opened: between two steps of the start-up's
// loads (a stretch that `endsAtOnce`), a signal that asked the program to end ends it here, on
// the main thread, with the options saved. Anywhere else it does nothing.
void EndIfAskedWhileLoading();

// Pumps the system's events into the input state.
void PollSystem();
// A modal message box titled AppTitle (recorded instead of shown in headless runs). Shown by an
// end hook, it is bounded as NotifyAtEnd's.
void Notify(const String& text, bool serious = false);
// As Notify, for a program that ends once the box is closed: its words go to standard error as
// it shows, whoever closes it; nobody is waited for for ever (a box left on a screen nobody looks
// at, or on one that is switched off): after a minute the box closes itself. The ending's bound
// does not count the time it shows; a signal closes it at once.
void NotifyAtEnd(const String& text, bool serious = false);
// For a start that cannot go on, before any game: the words go to standard error once (for a
// start from a shell, as bytes: a path keeps its own), and a modal box shows them until it is
// closed; the program ends then.
void RefuseToStart(const std::string& words);

// End hooks run once, in the order registered, by End() or by main's error path.
void OnEnd(std::function<void()> hook);
void RunEndHooks();
namespace end_hooks {
// No end hook registered and none run yet, as in a process just started (headless::Restart).
void ForgetEndHooks();
}  // namespace end_hooks
// Runs the end hooks and exits with the status (throws ProgramEnded with it in headless runs).
[[noreturn]] void End(int status = 0);
