// The saver: one thread that writes the files the game keeps for the player, so that the frame
// never waits for the disk. The main thread finishes a file's bytes and hands them over; the
// saver writes each whole through SaveBytesSafely (a temporary, flushed, renamed over the old
// one), one after the other in the order they were handed over. Whatever ends the program at
// whatever moment, each file on disk is then one that the saves in that order would have left:
// the old one or the whole new one.
//
// A save of a file that waits last in the queue gives way to a newer one of the same file: the
// older bytes would be replaced at once anyway, and a slow disk must not make the saver fall
// behind the game for ever. One that has saves of other files handed over after it keeps its
// place: the disk then goes through the states the saves as handed over leave, and never holds a
// new file beside an older one of another file than the game ever had together.
//
// A save that failed (a full disk, a disk error) stays owed: its bytes are kept, and written
// again before the next save handed over, at a poll now and then (TellFinishedSaves) and by the
// end routine's saves, until one of its file goes through or a newer one is handed over.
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
// written (see PathsAsWritten), as the one who handed it over took it. `owedWhenFailed`: a
// failure leaves the save owed, tried again until it goes through (its outcome is then told
// once more, with 0); false for a file that is made once or not at all (a new profile the player
// is told could not be made). False only when the save was written at once (see
// SetSavesInBackground; no thread could be made) and failed.
bool SaveInTurn(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                SaveOutcome outcome, bool owedWhenFailed = true);
// Writes the file's whole new bytes at once on this thread, after the saves of `path` handed over
// so far and the saves owed, one whole file at a time as the saver writes them; then tells the
// outcomes finished so far. For a file read back at once (the first start's). True when it went
// through; a failure stays owed as in SaveInTurn.
bool SaveAtOnce(const std::string& path, std::vector<uint8_t> bytes, SaveOutcome outcome);
// Waits until every save handed over so far is on disk (or failed), then tells their outcomes
// (on the main thread). Called where the game reads back what it saved, and at the end.
void FinishSaves();
// Waits only until the saves of `path` handed over so far are on disk (or failed), then tells
// the outcomes of the saves finished so far. Called before the game deletes or renames a file:
// a save still on its way would make it again.
void FinishSavesOf(const std::string& path);
// Tells the outcomes of the saves finished so far; the main thread's polls call it. Now and then
// (kTryOwedAgainMs) it hands the saves owed to the saver again, while nothing else is pending.
void TellFinishedSaves();
// True while a save handed over is not yet finished.
bool SavesPending();
// True while a save of `path` handed over is not yet finished.
bool SavesPendingOf(const std::string& path);
// The newest bytes handed over for `path` that the disk may not hold yet: a save waiting or being
// written, else one owed. False when there is none: the file on disk is the newest.
bool NewestSaveOf(const std::string& path, std::vector<uint8_t>& bytes);
// True when a save of `path` failed and is owed.
bool SaveOwed(const std::string& path);
// The owed save of `path` is dropped (its file was deleted, or renamed and saved under its new
// name): `bytes` gets its bytes, and true, when there was one. Its outcome is never told.
bool DropOwedSave(const std::string& path, std::vector<uint8_t>& bytes);
// Every owed save of a file in `folder` is dropped: the game told the player that nothing more is
// saved there. (An owed save is never written into a folder this process locked that is gone
// from its path either.)
void DropOwedSavesIn(const std::string& folder);
// How many saves have been handed over so far: a mark of this moment for SaveInTurnUnlessNewer.
uint64_t SavesHandedSoFar();
// For the watch that ends the program: hands the file's bytes to the saver as SaveInTurn does
// (newest last, the saves owed before it), unless a save of the same path was handed over after
// the mark `madeAt` (SavesHandedSoFar): that one is newer. Nobody is told its outcome. Where no
// saver thread could be made, the watch writes it itself, never beside a write of the main
// thread: one whole file is written at a time.
void SaveInTurnUnlessNewer(std::string path, std::vector<uint8_t> bytes, bool asWritten,
                           uint64_t madeAt);
// While the game runs, for the watch that may hand `paths` over (SaveInTurnUnlessNewer) when the
// process has no memory left: the saver keeps their counts, and room in its queue for them after
// the saves it holds and owes; and the saver thread is made, where it can be. Handed over with
// their paths and bytes moved in, they then take no new memory on the watch's side.
void KeepRoomToHandOver(const std::vector<std::string>& paths);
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
// While not 0, every flush of a file a save writes fails with this cause, as a disk's error.
void FailSaveFlushes(int cause);
}  // namespace platform_internal
