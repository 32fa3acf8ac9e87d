// The one way the program's words reach standard output and standard error, during play and as
// it ends: whatever the stream is (a terminal, stopped or not, in the foreground or not; a pipe
// that nobody reads; a file on a disk that stops answering; a socket; closed), a word never holds
// the thread that says it for longer than a moment, and never stops the program.
//
// The thread that says a word makes no call that may wait on a disk, and no lock is held across
// one: a file's fstat and its write can both stay for ever on a mount whose server stopped
// answering. What the writer needs to know of a stream (what it is) is learned by a thread of
// the stream's own, once, and again only when the stream comes to name another file (a dup2
// onto it), which the caller sees by the stream's name in the process's own table of
// descriptors. A stream not yet learned has its words written by that thread.
//
// A word is written at once where that cannot wait: a pipe, a terminal or the null device through
// an open file description of the stream's own that never waits, a socket sent to without
// waiting. What they do not take at once, and every word for a stream that may hold a write (a
// file, whose disk may not answer), is written by the stream's thread, in order, from room kept
// for it; the caller waits for it a moment at most (see Say), and words that find no room left
// are dropped. Where no thread can be made, the system's asynchronous write carries them instead
// (and where it cannot either, they wait for a later word). A terminal in whose background the
// game runs while it asks background jobs to stop before they write (`stty tostop`) is given no
// word: the game never stops for one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace words_out {

enum Stream : int { kOutput = 1, kError = 2 };

// How long a word said while the game plays waits, at most, on a write that does not come back.
constexpr int32_t kWaitMs = 100;
// How long it waits in all for the stream's thread to write it (a machine loaded far past its
// processors may not run the thread at once); never longer once a write has not come back.
constexpr int32_t kTurnMs = 2000;

// Says `size` bytes of `text` on `stream`, as they are: the caller ends its lines. Returns once
// they are written, or once a write (or look) of the stream has not come back for `waitMs`, or
// after `allMs` in all; a stream whose write has not come back since an earlier word gave up on
// it is not waited on at all. Never allocates, never calls what may wait on a disk, and the lock
// it takes is never held across a call that may wait. Safe on any thread, Xlib's handlers
// included; not in a signal handler.
void Say(Stream stream, const char* text, size_t size, int32_t waitMs = kWaitMs,
         int32_t allMs = kTurnMs);
// `text` and a line's end, as one word.
void SayLine(Stream stream, const std::string& text);
// The last words of the program, which ends after them: waited for at most `ms` in all, counted
// from the call; nothing a hung call holds stands before them.
void SayLast(const char* text, size_t size, int32_t ms);

// Makes ready, while the game runs, what words said later need: each stream's thread, so that
// words said where no thread can be made any more (a process limit, no memory left) still go out,
// and what each stream is, learned by its thread while its disk still answers.
void MakeReady();

}  // namespace words_out
