// The saver: one thread that writes the files the game keeps for the player, so that the frame
// never waits for the disk. The main thread finishes a file's bytes and hands them over; the
// saver writes each whole through SaveBytesSafely (a temporary, flushed, renamed over the old
// one), one after the other in the order they were handed over. Whatever ends the program at
// whatever moment, each file on disk is then one that the saves in that order would have left:
// the old one or the whole new one.
//
// Saves of one file that wait while another is written leave only the newest: the older bytes
// would be replaced at once anyway, and a slow disk must not make the saver fall behind the
// game for ever.
//
// What became of a save (it went through, or failed and why) is told to the one who handed it
// over, on the main thread, at its next poll of the system's events (or in FinishSaves): the
// game's notices and prints are only ever made there.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Told on the main thread when a save handed over went through (cause 0) or failed (cause: an
// errno value, never 0). A save that a newer one of the same file replaced before it began is
// told by the newer one's outcome.
using SaveOutcome = std::function<void(int cause)>;

// Hands the file's whole new bytes to the saver. `asWritten`: the path is taken exactly as
// written (see PathsAsWritten), as the one who handed it over took it. False only when the save
// was written at once (see SetSavesInBackground; no thread could be made) and failed.
bool SaveInTurn(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                SaveOutcome outcome);
// Waits until every save handed over so far is on disk (or failed), then tells their outcomes
// (on the main thread). Called where the game reads back what it saved, and at the end.
void FinishSaves();
// Tells the outcomes of the saves finished so far; the main thread's polls call it.
void TellFinishedSaves();
// True while a save handed over is not yet finished.
bool SavesPending();
// How many saves have been handed over so far: a mark of this moment for SaveInTurnUnlessNewer.
uint64_t SavesHandedSoFar();
// For the watch that ends the program: hands the file's bytes to the saver as SaveInTurn does
// (newest last, an older save of the file waiting behind another gives way), unless a save of
// the same path was handed over after the mark `madeAt` (SavesHandedSoFar): that one is newer.
// Nobody is told its outcome.
void SaveInTurnUnlessNewer(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                           uint64_t madeAt);
// Waits at most `ms` until every save handed over is on disk (or failed), telling nobody: the
// outcomes are the main thread's to tell. True when none is pending.
bool WaitForSavesUntold(int32_t ms);

// Told of every save as it is handed over (SaveInTurn, SaveInTurnUnlessNewer), the saver's lock
// held: the ending's record of what each file still waits for (null: nobody).
void SetHandOverObserver(void (*observer)(const std::string& path));

// In headless runs the saves are written at once by whoever hands them over, so that a test reads
// back what it saved. A test of the saver itself has them written by the saver thread as the
// game does (true), and back (false) once none is pending.
void SetSavesInBackground(bool background);

namespace platform_internal {
// safe_save.cpp, for the tests of the saver: while held, every flush of a save waits, as on a disk
// that does not answer, until the hold ends; the flushes that wait now.
void HoldSaveFlushes(bool held);
int SaveFlushesHeld();
}  // namespace platform_internal
