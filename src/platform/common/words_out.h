// The one way the program's words reach standard output and standard error, during play and as
// it ends: whatever the stream is (a terminal, stopped or not, in the foreground or not; a pipe
// that nobody reads; a file on a disk that stops answering; a socket; closed), a word never holds
// the thread that says it for longer than a moment, and never stops the program, as long as a
// thread can be made for the stream.
//
// A word is judged by the description the stream names as it is said, through a descriptor of
// the writer's own for it (a dup2 onto the stream later leaves it as it was), by what the kernel
// knows of it without asking its disk; the word is written to that description and no other.
// The thread that says a word holds no lock across a call that may wait on a disk. A file's
// descriptor is kept for the words to come while the stream names its description: every close
// of one flushes to its disk, which on a home whose server does not answer (NFS, sshfs, any FUSE)
// never comes back, and no word waits on a close.
//
// A word is written at once where that cannot wait: a pipe, a terminal or another character
// device, by a write that asks not to wait (RWF_NOWAIT) or, where the kernel takes none
// there, through an open file description of its own that never waits; a socket sent to without
// waiting; the null device drops it. What they do not take at once, and every word for a stream
// that may hold a write (a file, whose disk may not answer), is written by the stream's thread,
// in order, from room kept for it; the caller waits for it a moment at most (see Say), and words
// that find no room left are dropped. A word said while earlier ones still wait goes where they
// go, after them. A description left not to wait by whoever started the program (standard output
// and error one pipe, full for a moment) is waited on by the stream's thread as one that waits
// would be. Where no thread can be made (a process limit), the thread that says a word writes the
// words waiting, in order, as the stream's thread would: a stream that takes words at once is
// given the moment a caller waits and no longer (a pipe that takes no write asking not to wait,
// and whose own description cannot be opened, is asked for room before each write, in pieces it
// takes whole), and a file holds that thread as long as its disk holds the write, with no lock
// held meanwhile. Words go out through the description's
// own offset, moved on by the kernel as each write lands: with both streams one file
// (`>log 2>&1`), no word is written over another. A terminal in whose background the game runs
// while it asks background jobs to stop before they write (`stty tostop`) is given no word: the
// game never stops for one.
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
// they are written, or once a write of the stream has not come back (or taken nothing) for
// `waitMs`, or after `allMs` in all; a stream whose write has not come back since an earlier word
// gave up on it is not waited on at all. Never allocates, and the lock it takes is never held
// across a call that may wait; where a thread of the stream's own is had, never calls what may
// wait on a disk. Safe on any thread, Xlib's handlers included; not in a signal handler.
void Say(Stream stream, const char* text, size_t size, int32_t waitMs = kWaitMs,
         int32_t allMs = kTurnMs);
// `text` and a line's end, as one word.
void SayLine(Stream stream, const std::string& text);
// The last words of the program, which ends after them: waited for at most `ms` in all, counted
// from the call; nothing a hung call holds stands before them.
void SayLast(const char* text, size_t size, int32_t ms);

// Makes ready, while the game runs, what words said later need: each stream's thread, so that
// words said where no thread can be made any more (a process limit, no memory left) still go out
// without holding the thread that says them.
void MakeReady();

}  // namespace words_out
