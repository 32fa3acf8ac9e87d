// The record of the saves for the last words of an ending by signal: each file the saves write,
// as far as its latest save has come (handed over and waiting, begun, replaced, done, failed),
// and whether it was on disk before, put into words without allocating (see ending.cpp).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace platform_internal {

// Words put together in room of their own, made before they are needed: adding to them never
// allocates. What does not fit is cut.
class EndingWords {
 public:
  EndingWords& Add(const char* text);
  EndingWords& Add(const char* text, size_t size);
  const char* Text() const { return text_; }
  size_t Size() const { return size_; }

 private:
  static constexpr size_t kRoom = 16384;
  char text_[kRoom] = {};
  size_t size_ = 0;
};

// From the signal on, the record keeps every file it is told of; before it, only those whose
// saves are not yet settled. Safe in a signal handler.
void KeepEverySave();
// While the game runs: the record keeps room, and copies of the paths, for the files in `paths`,
// which the watch may hand over when the process has no memory left.
void KeepRoomForRecordsOf(const std::vector<std::string>& paths);
// On whoever hands a save over (SetHandOverObserver): the file now waits for it.
void NoteSaveHandedOver(const std::string& path);
// On the thread that writes the file (SetSaveObserver): how far its save has come. As a save
// begins, the file is looked for on disk.
void NoteSaveStage(const std::string& path, int stage);
// Looks on disk for one file whose save has not begun (false: none was left to look for). The
// look may wait on a disk that does not answer: it is made outside the record's lock.
bool LookForAFileNotYetBegun();
// Adds to `words` file by file what the saves have come to: saved, saved though the disk had not
// yet confirmed it, not saved (the file keeps its last save), failed; a file that was never on
// disk by its folder. `anything`: there were files to tell of; `all`: every one is saved. Waits
// for the record at most `waitMs`, and says so when it could not have it.
void AddSavesAsTheyStand(EndingWords& words, int waitMs, bool& anything, bool& all);

}  // namespace platform_internal
