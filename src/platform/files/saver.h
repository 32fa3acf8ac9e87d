// The saver: one thread that writes the files the game keeps for the player, so that the frame
// never waits for the disk. The main thread finishes a file's bytes and hands them over; the
// saver writes each whole through SaveBytesSafely (a temporary, flushed, renamed over the old
// one).
//
// The saver holds one state a file: the newest bytes handed over that the disk may not hold yet,
// whether they are owed (their write failed), and one outcome to tell, the latest. A newer save
// of a file replaces an older one that has not begun, so memory stays bounded by the number of
// files however long the disk fails. What we promise across files is what one state a file can
// keep: each file on disk is whole, one of the states handed over for it, and never older than
// what the disk held before. No order across files is kept.
//
// A save that failed (a full disk, a disk error) stays owed: its bytes are kept, and written
// again before the next save handed over, and by the saver thread every two seconds while
// nothing else is pending (also while the main thread waits on the player at the end), until
// one of its file goes through. The states of a file and the moves between them are named in
// saver.cpp. Each write's outcome (it went
// through, or failed and why) is told once, to the latest one who handed the file over, on the
// main thread at its next poll (or in FinishSaves): the game's notices are only made there.
//
// No call to the disk is made with the saver's lock held: whoever takes it (the bound of an
// ending, the main thread's poll) never waits on a disk that does not answer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Told on the main thread when a write went through (cause 0) or failed (cause: an errno value,
// never 0).
using SaveOutcome = std::function<void(int cause)>;

// Hands the file's whole new bytes to the saver. `asWritten`: the path is taken exactly as
// written (see PathsAsWritten). `owedWhenFailed`: a failure leaves the save owed, tried again
// until it goes through; false for a file that is made once or not at all (a new profile the
// player is told could not be made). False only when the save was written at once (no saver
// thread, or a headless run's saves) and failed.
bool SaveInTurn(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                SaveOutcome outcome, bool owedWhenFailed = true);
// Waits until every save handed over so far is on disk (or failed), then tells the outcomes.
void FinishSaves();
// Waits only until the save of `path` is on disk (or failed), then tells the outcomes. Called
// before the game deletes or renames a file: a save still on its way would make it again.
void FinishSavesOf(const std::string& path);
// Tells the outcomes finished so far; the main thread's polls call it.
void TellFinishedSaves();
// True while a save handed over is not yet finished.
bool SavesPending();
bool SavesPendingOf(const std::string& path);
// The newest bytes handed over for `path` that the disk may not hold yet: waiting, being
// written, or owed. False when there are none: the file on disk is the newest.
bool NewestSaveOf(const std::string& path, std::vector<uint8_t>& bytes);
// Whether `path` stood on disk after its latest write in this run, as the writer looked (a failed
// write makes no file that was not there before): 1 or 0 (also when none was handed over), -1
// when not known (its folder could not be looked at). No call to the disk.
int FileStoodAtLastWrite(const std::string& path);
// A locked folder's state (LockedFolderState) as the saves see it: looked at now while saves are
// written by whoever hands them over (no saver thread); with a saver thread, as that thread saw
// it last before a write, without a call to the disk: the main thread never waits on a disk that
// does not answer.
int FolderStateForSaves(const std::string& folder);
// True when a save of `path` failed and is owed.
bool SaveOwed(const std::string& path);
// The owed save of `path` is dropped (its profile was deleted, or renamed and saved under its
// new name): `bytes` gets its bytes, and true, when there was one; also one that waited to be
// tried again, which is then not written. The file's state goes too (and its change is made).
bool DropOwedSave(const std::string& path, std::vector<uint8_t>& bytes);
// The owed saves of files in `folder` are no longer tried: the game told the player that nothing
// more is saved there. They still count as not saved.
void DropOwedSavesIn(const std::string& folder);
// True when every file handed over is on disk: none waits, is being written, failed or is owed.
bool EverySaveOnDisk();
// How many saves have been handed over so far: a mark of this moment for SaveInTurnUnlessNewer.
uint64_t SavesHandedSoFar();
// For the watch that ends the program: hands the file's bytes over as SaveInTurn does, unless a
// save of the same path was handed over after the mark `madeAt`. Nobody is told its outcome. A
// path kept room for (KeepRoomToHandOver) takes no new memory. Without a saver thread the watch
// writes it itself.
void SaveInTurnUnlessNewer(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                           uint64_t madeAt);
// While the game runs: the saver keeps a state ready for each of `paths`, which the watch may
// hand over when the process has no memory left, and makes its thread now.
void KeepRoomToHandOver(const std::vector<std::string>& paths);
// Waits at most `ms` until every save handed over is on disk (or failed), telling nobody. True
// when none is pending.
bool WaitForSavesUntold(int32_t ms);

// Before the player's change of `path` (a profile deleted or renamed): true once every save of
// it handed over is finished and the saver thread has looked at its folders and listed the
// file's own since the first call (what MayWriteUserFolder and FolderListedForTheChange then
// read, with no call to the disk on the caller's thread; without a saver thread the caller looks
// itself). A home whose stat or listing does not answer holds the saver alone: until then the
// change waits, the caller's frames go on, no owed save of the file is tried again, and the last
// words of an ending name the file as not changed. ChangeMade (or DropOwedSave) ends the wait.
bool ReadyToChange(const std::string& path);
// Once ReadyToChange(path) said true: the names the saver thread listed in the folder of `path`
// (taken as written) in that look; without a saver thread, or for a caller that did not wait for
// its look, listed now on the caller's thread. False, no names, when the folder was found gone
// or could not be listed.
bool FolderListedForTheChange(const std::string& path, std::vector<std::string>& names);
// The change of `path` asked for with ReadyToChange was made, or refused.
void ChangeMade(const std::string& path);

// How a file handed over stands, for the last words of an ending: SAVE_NOT_CHANGED for a file
// whose delete or rename the player asked for, left as it was (its change waited on the disk).
enum SaveStanding : int { SAVE_SAVED, SAVE_UNCONFIRMED, SAVE_NOT_SAVED, SAVE_NOT_CHANGED };
// Calls `each` for every file handed over, with its path and how it stands, without allocating.
// Waits for the saver at most `waitMs` (false when it could not look).
bool EachSaveAsItStands(int waitMs, void (*each)(void* context, const char* path, int standing),
                        void* context);

// In headless runs the saves are written at once by whoever hands them over, so that a test reads
// back what it saved. A test of the saver itself has them written by the saver thread as the
// game does (true), and back (false) once none is pending.
void SetSavesInBackground(bool background);

// Once the end routine is done and the program exits: the owed saves are no longer tried again,
// and a try under way ends first. What is still owed stays named as not saved.
void NoMoreTriesOfOwedSaves();

namespace saver_holds {
// safe_save.cpp, for the tests of the saver: while held, every flush of a save waits, as on a disk
// that does not answer, until the hold ends; the flushes that wait now.
void HoldSaveFlushes(bool held);
int SaveFlushesHeld();
// While not 0, every flush of a file a save writes fails with this cause, as a disk's error.
void FailSaveFlushes(int cause);
// paths.cpp: while held, every look at a locked folder (LockedFolderState) and every listing of
// it or of a folder in it (ReadDir) waits, as a stat or a listing on a home that does not answer,
// until the hold ends (false also ends the hold of listings alone); the looks that wait now on
// `thread` (any thread: the default id).
void HoldFolderLooks(bool held);
// As HoldFolderLooks, for the listings alone: a home whose stat answers (from a cache) while a
// listing of it does not.
void HoldFolderListings(bool held);
int FolderLooksHeld(std::thread::id thread = std::thread::id());
// For a process that runs several tests one after the other (headless::Restart): the saver as a
// process just started has it. The saves are written at once again; a write or a look at a
// folder under way ends first (waited for, never cut short: let the holds above go before);
// then every file's state goes, owed saves and outcomes not yet told included. `alsoLetGo` runs
// then, before another write or look may begin: what they use (the locked folders' records) may
// go in it.
void ForgetEverySave(const std::function<void()>& alsoLetGo = nullptr);
}  // namespace saver_holds
