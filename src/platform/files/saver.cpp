// The saver thread and its one state a file (see the header).
#include "platform/files/saver.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/files/files.h"
#include "platform/headless/headless.h"

namespace {

// One file's state. `bytes` are the newest handed over that the disk may not hold yet; while a
// write runs its bytes are in `inWrite`, which only the writer changes.
struct FileSave {
  std::vector<uint8_t> bytes;
  bool asWritten = false;
  bool owedWhenFailed = true;
  SaveOutcome outcome;      // whom the next write's outcome is told to: the latest who handed over
  uint64_t handedAt = 0;    // SavesHandedSoFar at its latest hand-over (0: never handed over)
  bool waiting = false;     // `bytes` wait to be written
  bool writing = false;     // a write runs now
  bool owed = false;        // the latest write failed and `bytes` are tried again
  bool givenUp = false;     // owed in a folder the game said it saves nothing more into
  int cause = 0;            // of the latest write (0: it went through)
  int stood = -1;           // the file stood on disk after its latest write: 1, 0, -1 not known
  int stage = SAVE_DONE;    // how far the write that runs has come (SaveStage)
  std::vector<uint8_t> inWrite;
  bool inWriteAsWritten = false;
  SaveOutcome tellTo;       // the latest finished write's outcome, not yet told
  int tellCause = 0;
  bool untold = false;
};

// How often a poll hands the owed saves over again while nothing else is pending: a full disk
// refuses a save at once, so trying costs little, and a player who frees space finds the files
// saved a moment later.
constexpr std::chrono::milliseconds kTryOwedAgainMs{2000};

// The one saver. Never destroyed: the program may end while the saver writes. Its lock is held
// only to look at and change the states, never across a call to the disk or an outcome told.
struct Saver {
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::string, FileSave> files;
  bool started = false;     // the saver thread runs
  bool background = false;  // headless runs: written by the saver thread too
  uint64_t handed = 0;      // saves handed over so far
  std::chrono::steady_clock::time_point triedOwed;
};

Saver& TheSaver() {
  static Saver* saver = new Saver;
  return *saver;
}

bool WrittenAtOnce(const Saver& saver) { return headless::Enabled() && !saver.background; }

// The saver thread writes what is handed over: it runs, and the saves are not written at once
// (a headless run's saves go back to being written at once after a test of the saver thread,
// which stays).
bool ThreadWrites(const Saver& saver) { return saver.started && !WrittenAtOnce(saver); }

bool Pending(const FileSave& file) { return file.waiting || file.writing; }

// Every save handed over is on disk or failed. Called with the saver's lock held.
bool AllDone(const Saver& saver) {
  for (const auto& [path, file] : saver.files)
    if (Pending(file)) return false;
  return true;
}

int Standing(const FileSave& file) {
  if (file.writing && file.stage == SAVE_REPLACED && !file.waiting) return SAVE_UNCONFIRMED;
  if (Pending(file) || file.cause != 0 || file.owed) return SAVE_NOT_SAVED;
  return SAVE_SAVED;
}

// The saves owed are tried again, before the next one handed over (the oldest hand-over is
// written first). Called with the saver's lock held.
void OweAgain(Saver& saver) {
  for (auto& [path, file] : saver.files)
    if (file.owed && !file.givenUp) file.waiting = true;
  saver.triedOwed = std::chrono::steady_clock::now();
}

// `bytes` become the newest of `path`. Called with the saver's lock held; allocates nothing for a
// path that has a state already and an outcome that is null or fits a function's own room.
FileSave& HandOver(Saver& saver, FileSave& file, std::vector<uint8_t>&& bytes, bool asWritten,
                   SaveOutcome&& outcome, bool owedWhenFailed) {
  OweAgain(saver);
  file.bytes.swap(bytes);
  file.asWritten = asWritten;
  file.outcome = std::move(outcome);
  file.owedWhenFailed = owedWhenFailed;
  file.handedAt = ++saver.handed;
  file.waiting = true;
  file.owed = false;
  file.givenUp = false;
  saver.changed.notify_all();
  return file;
}

// The file waiting longest, or null. Called with the saver's lock held.
std::pair<const std::string, FileSave>* NextWaiting(Saver& saver) {
  std::pair<const std::string, FileSave>* next = nullptr;
  for (auto& entry : saver.files)
    if (entry.second.waiting && !entry.second.writing &&
        (!next || entry.second.handedAt < next->second.handedAt))
      next = &entry;
  return next;
}

// A write begins: its bytes move to `inWrite`. Called with the saver's lock held.
SaveOutcome Begin(FileSave& file) {
  file.inWrite.swap(file.bytes);
  file.bytes.clear();
  file.inWriteAsWritten = file.asWritten;
  file.waiting = false;
  file.writing = true;
  file.stage = SAVE_BEGUN;
  return file.outcome;
}

void NoteStage(void* context, int stage) {
  std::lock_guard<std::mutex> hold(TheSaver().lock);
  static_cast<FileSave*>(context)->stage = stage;
}

// The folder a file is saved in counts as gone only when it is: a folder this process locked
// that no longer stands at its path (ENOENT). Any other error looking at it fails the save with
// its cause. 0: the save may be written.
int FolderCause(const std::string& path) {
  for (std::string dir = ExtractDir(path); !dir.empty() && dir != "/"; dir = ExtractDir(dir)) {
    const int state = LockedFolderState(dir);
    if (state == FOLDER_GONE) return ENOENT;
    if (state == FOLDER_UNREADABLE) return errno != 0 ? errno : EIO;
    if (ExtractDir(dir) == dir) break;
  }
  return 0;
}

// Writes the file's `inWrite` whole, outside the saver's lock; the errno of a failure (never 0).
// `stood` gets whether the file stands on disk after it (-1: not looked at, the folder could not
// be). Memory that runs out on the way fails the save as a full disk would.
int WriteWhole(const std::string& path, FileSave& file, int& stood) {
  stood = -1;
  try {
    std::optional<PathsAsWritten> taken;
    if (file.inWriteAsWritten) taken.emplace();
    if (const int cause = FolderCause(path)) return cause;
    if (SaveBytesSafely(path, file.inWrite, NoteStage, &file)) {
      stood = 1;
      return 0;
    }
    const int cause = errno != 0 ? errno : EIO;
    stood = FileType(path) != FILETYPE_NONE ? 1 : 0;
    return cause;
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

// What became of a write: told once to whoever handed it over, and a failure owed unless newer
// bytes wait. Called with the saver's lock held.
void Settle(Saver& saver, FileSave& file, SaveOutcome&& outcome, int cause, int stood) {
  file.writing = false;
  file.cause = cause;
  if (stood >= 0) file.stood = stood;
  file.stage = cause == 0 ? SAVE_DONE : SAVE_FAILED;
  if (!file.waiting) {
    file.owed = cause != 0 && file.owedWhenFailed;
    if (file.owed) file.bytes.swap(file.inWrite);
  }
  file.inWrite = std::vector<uint8_t>();
  if (cause != 0) saver.triedOwed = std::chrono::steady_clock::now();
  // A write nobody is told of (the watch's) tells its cause to whoever waits on the one before.
  if (outcome) file.tellTo = std::move(outcome);
  file.tellCause = cause;
  file.untold = static_cast<bool>(file.tellTo);
  saver.changed.notify_all();
}

// Writes what waits, oldest hand-over first, on this thread, until nothing waits that another
// thread does not write. Takes and lets go of `hold`.
void WriteWhatWaits(Saver& saver, std::unique_lock<std::mutex>& hold, bool forEver) {
  for (;;) {
    auto* next = forEver ? nullptr : NextWaiting(saver);
    if (forEver) saver.changed.wait(hold, [&] { return (next = NextWaiting(saver)) != nullptr; });
    if (!next) return;
    FileSave& file = next->second;
    SaveOutcome outcome = Begin(file);
    hold.unlock();
    int stood = -1;
    const int cause = WriteWhole(next->first, file, stood);
    hold.lock();
    Settle(saver, file, std::move(outcome), cause, stood);
  }
}

void SaverThread() {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  WriteWhatWaits(saver, hold, true);
}

// Starts the saver thread once; false when no thread can be made (a process limit), and the saves
// are then written by whoever hands them over. The thread takes no signal. Called with the
// saver's lock held.
bool SaverRunning(Saver& saver) {
  if (WrittenAtOnce(saver)) return false;
  if (saver.started) return true;
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    std::thread(SaverThread).detach();
    saver.started = true;
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return saver.started;
}

void TellWhatFinished(Saver& saver) {
  std::vector<std::pair<SaveOutcome, int>> told;
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    for (auto& [path, file] : saver.files) {
      if (!file.untold) continue;
      file.untold = false;
      if (file.tellTo) told.emplace_back(std::move(file.tellTo), file.tellCause);
      file.tellTo = nullptr;
    }
  }
  for (auto& [outcome, cause] : told) outcome(cause);
}

// Waits until `done` holds, then tells the outcomes.
template <typename Done>
void FinishAndTell(Done done) {
  Saver& saver = TheSaver();
  {
    std::unique_lock<std::mutex> hold(saver.lock);
    saver.changed.wait(hold, [&] { return done(saver); });
  }
  TellWhatFinished(saver);
}

// The state of `path`, made when it has none. Called with the saver's lock held.
FileSave& StateOf(Saver& saver, const std::string& path) { return saver.files[path]; }

}  // namespace

bool SaveInTurn(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                SaveOutcome outcome, bool owedWhenFailed) {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  FileSave& file = HandOver(saver, StateOf(saver, path), std::move(bytes), asWritten,
                            std::move(outcome), owedWhenFailed);
  if (SaverRunning(saver)) return true;
  WriteWhatWaits(saver, hold, false);
  const bool through = !Pending(file) && file.cause == 0;
  hold.unlock();
  TellWhatFinished(saver);
  return through;
}

bool SaveAtOnce(const std::string& path, std::vector<uint8_t> bytes, SaveOutcome outcome) {
  SaveInTurn(path, std::move(bytes), false, std::move(outcome));
  FinishSavesOf(path);
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  return StateOf(saver, path).cause == 0;
}

void FinishSaves() {
  FinishAndTell([](Saver& saver) { return AllDone(saver); });
}

void FinishSavesOf(const std::string& path) {
  FinishAndTell([&path](Saver& saver) {
    const auto found = saver.files.find(path);
    return found == saver.files.end() || !Pending(found->second);
  });
}

void TellFinishedSaves() {
  Saver& saver = TheSaver();
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    // The owed saves are handed over again only to a saver thread: the poll never writes.
    if (ThreadWrites(saver) && AllDone(saver) &&
        std::chrono::steady_clock::now() - saver.triedOwed >= kTryOwedAgainMs) {
      bool owed = false;
      for (const auto& [path, file] : saver.files) owed = owed || (file.owed && !file.givenUp);
      if (owed) {
        OweAgain(saver);
        saver.changed.notify_all();
      }
    }
  }
  TellWhatFinished(saver);
}

bool SavesPending() {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  return !AllDone(saver);
}

bool SavesPendingOf(const std::string& path) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  const auto found = saver.files.find(path);
  return found != saver.files.end() && Pending(found->second);
}

bool NewestSaveOf(const std::string& path, std::vector<uint8_t>& bytes) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  const auto found = saver.files.find(path);
  if (found == saver.files.end()) return false;
  const FileSave& file = found->second;
  if (file.waiting || file.owed)
    bytes = file.bytes;
  else if (file.writing)
    bytes = file.inWrite;
  else
    return false;
  return true;
}

int FileStoodAtLastWrite(const std::string& path) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  const auto found = saver.files.find(path);
  return found == saver.files.end() ? 0 : found->second.stood;
}

int FolderStateForSaves(const std::string& folder) {
  Saver& saver = TheSaver();
  bool byThread = false;
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    byThread = ThreadWrites(saver);
  }
  return byThread ? LockedFolderStateAsLastSeen(folder) : LockedFolderState(folder);
}

bool SaveOwed(const std::string& path) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  const auto found = saver.files.find(path);
  return found != saver.files.end() && found->second.owed;
}

bool DropOwedSave(const std::string& path, std::vector<uint8_t>& bytes) {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  auto found = saver.files.find(path);
  if (found == saver.files.end()) return false;
  // A retry that began meanwhile ends first. The file's state goes with the file: the last words
  // do not name a file the player deleted or renamed.
  saver.changed.wait(hold, [&found] { return !found->second.writing; });
  const bool owed = found->second.owed;
  if (owed) bytes = std::move(found->second.bytes);
  if (!found->second.waiting) saver.files.erase(found);
  return owed;
}

void DropOwedSavesIn(const std::string& folder) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  const std::string inside = folder + "/";
  for (auto& [path, file] : saver.files)
    if (path.compare(0, inside.size(), inside) == 0 && file.owed) {
      file.givenUp = true;
      file.waiting = false;
    }
}

bool EverySaveOnDisk() {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  for (const auto& [path, file] : saver.files)
    if (file.handedAt != 0 && Standing(file) != SAVE_SAVED) return false;
  return true;
}

uint64_t SavesHandedSoFar() {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  return saver.handed;
}

void SaveInTurnUnlessNewer(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                           uint64_t madeAt) {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  auto found = saver.files.find(path);
  if (found == saver.files.end()) {
    try {
      found = saver.files.try_emplace(path).first;
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  if (found->second.handedAt > madeAt) return;
  HandOver(saver, found->second, std::move(bytes), asWritten, nullptr, true);
  if (!ThreadWrites(saver)) WriteWhatWaits(saver, hold, false);
}

void KeepRoomToHandOver(const std::vector<std::string>& paths) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  for (const std::string& path : paths) saver.files.try_emplace(path);
  SaverRunning(saver);
}

bool WaitForSavesUntold(int32_t ms) {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  return saver.changed.wait_for(hold, std::chrono::milliseconds(ms),
                                [&saver] { return AllDone(saver); });
}

bool EachSaveAsItStands(int waitMs, void (*each)(void* context, const char* path, int standing),
                        void* context) {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock, std::defer_lock);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!hold.try_lock()) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (const auto& [path, file] : saver.files)
    if (file.handedAt != 0) each(context, path.c_str(), Standing(file));
  return true;
}

void SetSavesInBackground(bool background) {
  if (!background) FinishSaves();
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  saver.background = background;
}

void platform_internal::ForgetEverySave() {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  for (auto& entry : saver.files) entry.second.waiting = false;
  saver.changed.wait(hold, [&saver] { return AllDone(saver); });
  saver.files.clear();
  saver.handed = 0;
  saver.background = false;
  saver.triedOwed = {};
}
