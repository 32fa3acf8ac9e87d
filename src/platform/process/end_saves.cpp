// The files an ending would save, kept ready by the main thread for the watch (see the header).
#include "platform/process/end_saves.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "platform/files/files.h"
#include "platform/files/saver.h"

namespace {

// What the main thread made ready last. Never destroyed: the program may end while the watch
// reads it.
struct ReadySaves {
  std::timed_mutex lock;  // held by the main thread only to swap the files in
  std::vector<EndSave> files;
  uint64_t madeAt = 0;    // SavesHandedSoFar when they were made
  std::set<std::string> givenUp;  // folders the game said it writes nothing more into
  // The main thread's alone: the maker, and when it last made the files.
  EndSavesMaker maker;
  bool made = false;
  std::chrono::steady_clock::time_point madeWhen;
  std::vector<std::string> paths;  // of `files`, for the room kept to hand them over
};

ReadySaves& Ready() {
  static ReadySaves* ready = new ReadySaves;
  return *ready;
}

// The watch waits no longer for the main thread to finish a swap.
constexpr std::chrono::milliseconds kLongestSwap{200};
// The files are made again at most this often, and at once after a save was handed over. A game
// in play changes its level's clock every frame, and making its profile's bytes every frame would
// cost a few per cent of the frame; a tenth of a second later than the very last frame is the
// same game to the player, and a save handed over meanwhile (a level's end) is made again at the
// next stretch.
constexpr std::chrono::milliseconds kMakeAgainAfter{100};

}  // namespace

void SetEndSavesMaker(EndSavesMaker maker) { Ready().maker = std::move(maker); }

void GiveUpEndSavesInto(const std::string& folder) {
  ReadySaves& ready = Ready();
  std::lock_guard<std::timed_mutex> hold(ready.lock);
  ready.givenUp.insert(folder);
}

namespace end_saves {

void ForgetEndSaves() {
  ReadySaves& ready = Ready();
  std::lock_guard<std::timed_mutex> hold(ready.lock);
  ready.files.clear();
  ready.madeAt = 0;
  ready.givenUp.clear();
  ready.maker = nullptr;
  ready.made = false;
  ready.paths.clear();
}

void MakeEndSavesReady() {
  ReadySaves& ready = Ready();
  if (!ready.maker) return;
  const uint64_t madeAt = SavesHandedSoFar();
  const auto now = std::chrono::steady_clock::now();
  if (ready.made && madeAt == ready.madeAt && now - ready.madeWhen < kMakeAgainAfter) return;
  ready.made = true;
  ready.madeWhen = now;
  std::vector<EndSave> files;
  bool made = false;
  try {
    made = ready.maker(files);
  } catch (...) {
    // What cannot be made now stays as it was made before.
  }
  if (made) {
    // The same bytes as before most frames: nothing to swap, only the moment they stand for.
    std::lock_guard<std::timed_mutex> hold(ready.lock);
    if (files != ready.files) ready.files.swap(files);
    ready.madeAt = madeAt;
    const bool samePaths = std::equal(
        ready.files.begin(), ready.files.end(), ready.paths.begin(), ready.paths.end(),
        [](const EndSave& file, const std::string& path) { return file.path == path; });
    if (!samePaths) {
      ready.paths.clear();
      for (const EndSave& file : ready.files) ready.paths.push_back(file.path);
    }
    // The old files are freed once the lock is let go.
  }
  // The watch hands the files over with no new memory: the room it needs is kept again after
  // every save handed over, which may have taken it.
  KeepRoomToHandOver(ready.paths);
}

bool HandOverEndSaves() {
  ReadySaves& ready = Ready();
  if (!ready.lock.try_lock_for(kLongestSwap)) return false;
  // The program ends once they are written: the bytes are handed over, not copied.
  std::vector<EndSave> files = std::move(ready.files);
  const uint64_t madeAt = ready.madeAt;
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&ready](const EndSave& file) {
                               return !file.lockedFolder.empty() &&
                                      ready.givenUp.count(file.lockedFolder) != 0;
                             }),
              files.end());
  ready.lock.unlock();
  // The saver writes nothing into a folder gone from its path; it looks, not the watch.
  for (EndSave& file : files)
    SaveInTurnUnlessNewer(file.path, std::move(file.bytes), file.asWritten, madeAt);
  return !files.empty();
}

bool InAFolderGivenUp(const char* path) {
  ReadySaves& ready = Ready();
  if (!ready.lock.try_lock_for(kLongestSwap)) return false;
  bool in = false;
  for (const std::string& folder : ready.givenUp)
    in = in || (std::strncmp(path, folder.c_str(), folder.size()) == 0 && path[folder.size()] == '/');
  ready.lock.unlock();
  return in;
}

}  // namespace end_saves
