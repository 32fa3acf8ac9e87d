// The process: start-up, the poll of the system's events, message boxes, end hooks and the end
// of the program. (The clock, which the process's callers take from here too: clock/clock.h. What
// the other rooms ask of the ending: common/program_ending.h.)
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "platform/clock/clock.h"
#include "platform/common/text.h"

// Called by main before anything else: descriptors 0, 1 and 2 that are closed are opened on
// /dev/null, so that no file, socket or display connection the program opens later lands on one
// of them and takes its prints.
void KeepStandardStreamsTaken();
// Called first by main after that: catches the signals that end the program (and starts the
// watch that ends it in time), makes the executable's folder the working directory, remembers
// AppFile (common/app_identity.h).
void PlatformStartup(int argc, char** argv);

// Pumps the system's events into the input state.
void PollSystem();
// A modal message box titled AppTitle (common/app_identity.h), recorded instead of shown in
// headless runs. Shown by an end hook, it is bounded as NotifyAtEnd's.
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
