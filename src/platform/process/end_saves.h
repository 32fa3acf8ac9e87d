// The files an ending would save, kept ready by the main thread. When a signal ends the program
// and the main thread is stuck where it cannot end it (a display that does not answer, a load
// that does not come back), the watch writes these bytes itself: it runs none of the game's code
// beside a thread that is still alive, and parks nothing that may hold a lock.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One file as the end hooks would write it now: its path and its whole new bytes; `asWritten` as
// SaveInTurn takes it. Nothing is handed over into `lockedFolder` (when not empty), the folder
// the game locked for its files, once the game gave it up (GiveUpEndSavesInto); and the saver
// writes nothing into a locked folder gone from its path.
struct EndSave {
  std::string path;
  std::vector<uint8_t> bytes;
  bool asWritten = false;
  std::string lockedFolder;

  bool operator==(const EndSave& other) const {
    return asWritten == other.asWritten && path == other.path && bytes == other.bytes &&
           lockedFolder == other.lockedFolder;
  }
};

// Fills `files` with what the end hooks would save now, changing nothing in memory or on disk.
// False when the state cannot be saved as it stands (keys half set together): the files made
// ready before stay.
using EndSavesMaker = std::function<bool(std::vector<EndSave>& files)>;

// Set by the game once the files its end hooks save are known (null: none).
void SetEndSavesMaker(EndSavesMaker maker);
// The game has told the player that nothing more is saved into `folder` (the folder it locked was
// found deleted, moved or replaced): no file made ready for it is handed over any more, also once
// a folder stands at its path again.
void GiveUpEndSavesInto(const std::string& folder);

namespace end_saves {
// On the main thread, as it lets go of the game (OutsideTheGame): the files are made again (at
// most ten times a second, and at once after a save was handed over), and kept when they differ
// from those kept before.
void MakeEndSavesReady();
// On the watch: the files made ready are handed to the saver, each unless a newer save of it was
// handed over since it was made; true when there was anything to hand over. No game code runs.
bool HandOverEndSaves();
// For a process that runs several tests one after the other (headless::Restart): no maker, no
// files made ready, no folder given up.
void ForgetEndSaves();
// For the last words: `path` lies in a folder the game gave up (GiveUpEndSavesInto), deleted,
// moved or replaced while it ran, so that nothing saved there is on disk where the game keeps it.
// Allocates nothing; false when it could not look.
bool InAFolderGivenUp(const char* path);
}  // namespace end_saves
