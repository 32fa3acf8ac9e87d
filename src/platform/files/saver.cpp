// The saver thread and its one state a file (see the header).
#include "platform/files/saver.h"

#include <pthread.h>
#include <signal.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/clock/run_mode.h"
#include "platform/common/program_ending.h"
#include "platform/common/words_out.h"
#include "platform/files/files.h"

namespace {

// ---- A file's states ----

// Where the newest bytes handed over for a file stand. The state only moves by MoveTo, and only
// so:
// - any state but the three writing ones -> kWaits: bytes handed over (HandOver);
//   kWriting, kRetrying or kNewerWaits -> kNewerWaits: bytes handed over while a write runs;
// - kOwed -> kOwedWaits: the owed bytes handed to the writer again (OweAgain);
// - kWaits -> kWriting, kOwedWaits -> kRetrying: a write begins (Begin);
// - kWriting -> kSaved, kFailed, kOwed or kGivenUp; kRetrying -> kSaved, kOwed or kGivenUp;
//   kNewerWaits -> kWaits: a write ends (Settle);
// - kOwed or kOwedWaits -> kGivenUp: its folder was found gone (DropOwedSavesIn).
// A state not writing is dropped whole, never moved, when its file is deleted or renamed
// (DropOwedSave): an owed save dropped while it waited to be tried again leaves nothing to write.
enum class SaveState : int {
  kNone,        // nothing handed over yet (room kept for the watch's hand-over)
  kSaved,       // the newest bytes handed over are on disk
  kFailed,      // the latest write failed, and is not tried again (a file made once or not at all)
  kWaits,       // `bytes` wait to be written
  kWriting,     // a write of `inWrite` runs, nothing newer waits
  kNewerWaits,  // a write of `inWrite` runs, and newer `bytes` wait to be written after it
  kOwed,        // the latest write failed: `bytes` are kept and tried again now and then
  kOwedWaits,   // the owed `bytes` wait to be tried again
  kRetrying,    // the owed bytes are being written again, from `inWrite`
  kGivenUp,     // owed in a folder the game said it saves nothing more into: kept, not tried
};

// Whether a file may go from `from` to `to`, as the table above says.
bool MayMove(SaveState from, SaveState to) {
  using S = SaveState;
  const bool writing = from == S::kWriting || from == S::kRetrying || from == S::kNewerWaits;
  switch (to) {
    case S::kWaits: return !writing || from == S::kNewerWaits;
    case S::kNewerWaits: return writing;
    case S::kOwedWaits: return from == S::kOwed;
    case S::kWriting: return from == S::kWaits;
    case S::kRetrying: return from == S::kOwedWaits;
    case S::kSaved:
    case S::kOwed: return from == S::kWriting || from == S::kRetrying;
    case S::kFailed: return from == S::kWriting;
    case S::kGivenUp:
      return from == S::kWriting || from == S::kRetrying || from == S::kOwed ||
             from == S::kOwedWaits;
    case S::kNone: return false;
  }
  return false;
}

// The look at a file's folder before the player's change of it (a delete, a rename): a stat of
// the locked folders above it and a listing of its own, made by the saver thread so that the
// main thread never waits on a disk that does not answer. It moves
// kNone -> kAsked (ReadyToChange, on the main thread) -> kLooking -> kLooked (the saver thread,
// once the file's saves are done), and back to kNone as the change is made or dropped
// (ChangeMade, DropOwedSave, not while kLooking). While a change is asked its owed save is not
// tried again: the file may be gone a moment later.
enum class Look : int { kNone, kAsked, kLooking, kLooked };

// One file's state. `bytes` are the newest handed over that the disk may not hold yet; while a
// write runs its bytes are in `inWrite`, which only the writer changes.
struct FileSave {
  SaveState state = SaveState::kNone;
  std::vector<uint8_t> bytes;
  bool asWritten = false;
  bool owedWhenFailed = true;
  SaveOutcome outcome;      // whom the next write's outcome is told to: the latest who handed over
  uint64_t handedAt = 0;    // SavesHandedSoFar at its latest hand-over (0: never handed over)
  int cause = 0;            // of the latest write (0: it went through)
  int stood = -1;           // the file stood on disk after its latest write: 1, 0, -1 not known
  int stage = SAVE_DONE;    // how far the write that runs has come (SaveStage)
  std::vector<uint8_t> inWrite;
  bool inWriteAsWritten = false;
  SaveOutcome tellTo;       // the latest finished write's outcome, not yet told
  int tellCause = 0;
  bool untold = false;
  Look look = Look::kNone;  // the player's change of the file waits on the look at its folder
  bool listed = false;      // the look listed the file's folder: its names are `names`
  std::vector<std::string> names;
};

// The one way from state to state. A move the table does not allow is a fault of the saver: it
// is refused, the state kept (false).
bool MoveTo(FileSave& file, SaveState to) {
  const bool allowed = MayMove(file.state, to);
  assert(allowed && "a move of a file's save state that its table does not allow");
  if (allowed) file.state = to;
  return allowed;
}

// A write of the file runs.
bool Writing(const FileSave& file) {
  return file.state == SaveState::kWriting || file.state == SaveState::kRetrying ||
         file.state == SaveState::kNewerWaits;
}
// Bytes wait to be written, and no write of the file runs.
bool WaitsToBegin(const FileSave& file) {
  return file.state == SaveState::kWaits || file.state == SaveState::kOwedWaits;
}
// A failed save's bytes are kept (in `bytes`, or in `inWrite` while they are tried again).
bool Owed(const FileSave& file) {
  return file.state == SaveState::kOwed || file.state == SaveState::kOwedWaits ||
         file.state == SaveState::kRetrying || file.state == SaveState::kGivenUp;
}

// How often the saver thread tries the owed saves again while nothing else is pending: a full
// disk refuses a save at once, so trying costs little, and a player who frees space finds the
// files saved a moment later, also while the game waits on the player at its end.
constexpr std::chrono::milliseconds kTryOwedAgainMs{2000};

// The one saver. Never destroyed: the program may end while the saver writes. Its lock is held
// only to look at and change the states, never across a call to the disk or an outcome told.
struct Saver {
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::string, FileSave> files;
  std::vector<std::string> givenUpIn;  // folders whose owed saves are no longer tried
  bool started = false;     // the saver thread runs
  bool background = false;  // headless runs: written by the saver thread too
  uint64_t handed = 0;      // saves handed over so far
  std::chrono::steady_clock::time_point triedOwed;
  bool exiting = false;     // the end routine is done: owed saves are no longer tried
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

bool Pending(const FileSave& file) { return WaitsToBegin(file) || Writing(file); }

// Every save handed over is on disk or failed. Called with the saver's lock held.
bool AllDone(const Saver& saver) {
  for (const auto& [path, file] : saver.files)
    if (Pending(file)) return false;
  return true;
}

int Standing(const FileSave& file) {
  if (file.look != Look::kNone) return SAVE_NOT_CHANGED;
  if ((file.state == SaveState::kWriting || file.state == SaveState::kRetrying) &&
      file.stage == SAVE_REPLACED)
    return SAVE_UNCONFIRMED;
  return file.state == SaveState::kSaved ? SAVE_SAVED : SAVE_NOT_SAVED;
}

bool InFolder(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

bool GivenUp(const Saver& saver, const std::string& path) {
  for (const std::string& folder : saver.givenUpIn)
    if (InFolder(path, folder)) return true;
  return false;
}

// An owed save the saver may try again: not one whose file the player is deleting or renaming,
// and none once the program exits (a write begun then would run while the exit takes down what
// it uses).
bool MayTryAgain(const Saver& saver, const FileSave& file) {
  return file.state == SaveState::kOwed && file.look == Look::kNone && !saver.exiting;
}

// The saves owed are tried again, before the next one handed over (the oldest hand-over is
// written first); not one whose file the player is deleting or renaming. Called with the saver's
// lock held.
void OweAgain(Saver& saver) {
  for (auto& [path, file] : saver.files)
    if (MayTryAgain(saver, file)) MoveTo(file, SaveState::kOwedWaits);
  saver.triedOwed = std::chrono::steady_clock::now();
}

// True when a save is owed that the saver may try again.
bool OwedToTry(const Saver& saver) {
  for (const auto& [path, file] : saver.files)
    if (MayTryAgain(saver, file)) return true;
  return false;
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
  MoveTo(file, Writing(file) ? SaveState::kNewerWaits : SaveState::kWaits);
  saver.changed.notify_all();
  return file;
}

// The file waiting longest, or null. Called with the saver's lock held.
std::pair<const std::string, FileSave>* NextWaiting(Saver& saver) {
  std::pair<const std::string, FileSave>* next = nullptr;
  for (auto& entry : saver.files)
    if (WaitsToBegin(entry.second) && (!next || entry.second.handedAt < next->second.handedAt))
      next = &entry;
  return next;
}

// A write begins: its bytes move to `inWrite`. Called with the saver's lock held.
SaveOutcome Begin(FileSave& file) {
  file.inWrite.swap(file.bytes);
  file.bytes.clear();
  file.inWriteAsWritten = file.asWritten;
  MoveTo(file, file.state == SaveState::kOwedWaits ? SaveState::kRetrying : SaveState::kWriting);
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
void Settle(Saver& saver, const std::string& path, FileSave& file, SaveOutcome&& outcome,
            int cause, int stood) {
  // A retry that fails as the save before it did has nothing new to tell: an owed save is tried
  // every two seconds, and its failure is told once until its cause changes or it goes through.
  const bool news = file.state != SaveState::kRetrying || cause == 0 || cause != file.cause;
  file.cause = cause;
  if (stood >= 0) file.stood = stood;
  file.stage = cause == 0 ? SAVE_DONE : SAVE_FAILED;
  SaveState to = SaveState::kWaits;
  if (file.state != SaveState::kNewerWaits) {
    const bool owed = file.state == SaveState::kRetrying || file.owedWhenFailed;
    to = cause == 0   ? SaveState::kSaved
         : !owed      ? SaveState::kFailed
         : GivenUp(saver, path) ? SaveState::kGivenUp
                                : SaveState::kOwed;
    if (to != SaveState::kSaved && to != SaveState::kFailed) file.bytes.swap(file.inWrite);
  }
  MoveTo(file, to);
  file.inWrite = std::vector<uint8_t>();
  if (cause != 0) saver.triedOwed = std::chrono::steady_clock::now();
  saver.changed.notify_all();
  if (!news) return;
  // A write nobody is told of (the watch's) tells its cause to whoever waits on the one before.
  if (outcome) file.tellTo = std::move(outcome);
  file.tellCause = cause;
  file.untold = static_cast<bool>(file.tellTo);
}

// Writes `entry`, which waits, on this thread. Takes and lets go of `hold`.
void WriteOne(Saver& saver, std::unique_lock<std::mutex>& hold,
              std::pair<const std::string, FileSave>& entry) {
  FileSave& file = entry.second;
  SaveOutcome outcome = Begin(file);
  hold.unlock();
  int stood = -1;
  const int cause = WriteWhole(entry.first, file, stood);
  hold.lock();
  Settle(saver, entry.first, file, std::move(outcome), cause, stood);
}

// Writes what waits, oldest hand-over first, on this thread, until nothing waits. Takes and lets
// go of `hold`.
void WriteWhatWaits(Saver& saver, std::unique_lock<std::mutex>& hold) {
  while (auto* next = NextWaiting(saver)) WriteOne(saver, hold, *next);
}

// A file the player is deleting or renaming whose saves are done and whose folder the saver
// thread has not looked at since, or null. Called with the saver's lock held.
std::pair<const std::string, FileSave>* NextLookAsked(Saver& saver) {
  for (auto& entry : saver.files)
    if (entry.second.look == Look::kAsked && !Pending(entry.second))
      return &entry;
  return nullptr;
}

// The names in the folder of `path` (the path taken as written, as the game's folder listed it).
// False when the folder could not be listed. Memory that runs out lists nothing.
bool ListFolderOf(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  try {
    PathsAsWritten asListed;
    DirPtr dir = ReadDir(ExtractDir(path));
    if (!dir) return false;
    for (std::string entry = NextFile(dir); !entry.empty(); entry = NextFile(dir))
      names.push_back(std::move(entry));
    return true;
  } catch (const std::bad_alloc&) {
    names.clear();
    return false;
  }
}

// Looks at the folders of `entry` on this thread, as before a write, and lists the file's own:
// MayWriteUserFolder then reads what it saw, and the change what it listed, without a call to
// the disk on the main thread. Takes and lets go of `hold`.
void LookBeforeTheChange(Saver& saver, std::unique_lock<std::mutex>& hold,
                         std::pair<const std::string, FileSave>& entry) {
  entry.second.look = Look::kLooking;
  hold.unlock();
  std::vector<std::string> names;
  const bool listed = FolderCause(entry.first) == 0 && ListFolderOf(entry.first, names);
  hold.lock();
  entry.second.listed = listed;
  entry.second.names.swap(names);
  entry.second.look = Look::kLooked;
  saver.changed.notify_all();
}

// The look is over: what it listed goes. Called with the saver's lock held.
void EndLook(FileSave& file) {
  file.look = Look::kNone;
  file.listed = false;
  file.names = std::vector<std::string>();
}

// The saver thread: writes what waits, oldest hand-over first; then looks at the folders of the
// files the player is changing; then, nothing else pending, tries the owed saves again every
// kTryOwedAgainMs, whoever polls or not (the main thread may wait on the player in a box).
void SaverThread() {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  for (;;) {
    if (!ThreadWrites(saver)) {
      saver.changed.wait(hold);
    } else if (auto* next = NextWaiting(saver)) {
      WriteOne(saver, hold, *next);
    } else if (auto* asked = NextLookAsked(saver)) {
      LookBeforeTheChange(saver, hold, *asked);
    } else if (OwedToTry(saver)) {
      const auto due = saver.triedOwed + kTryOwedAgainMs;
      if (std::chrono::steady_clock::now() >= due)
        OweAgain(saver);
      else
        saver.changed.wait_until(hold, due);
    } else {
      saver.changed.wait(hold);
    }
  }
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

// How long a wait for the disk goes on before it is told: a wait for a save (the end routine's,
// one before its file is read back, deleted or renamed) on a disk that does not answer would
// otherwise say nothing.
constexpr std::chrono::milliseconds kWaitToldAfterMs{3000};

// The file a wait for the disk waits on: the one being written, else one that waits to be
// written. Called with the saver's lock held.
std::string WaitedOn(const Saver& saver) {
  for (const auto& [path, file] : saver.files)
    if (Writing(file)) return path;
  for (const auto& [path, file] : saver.files)
    if (WaitsToBegin(file)) return path;
  return std::string();
}

// Waits until `done` holds, then tells the outcomes. A wait that goes on is said on standard
// error, once.
template <typename Done>
void FinishAndTell(Done done) {
  Saver& saver = TheSaver();
  {
    std::unique_lock<std::mutex> hold(saver.lock);
    if (!saver.changed.wait_for(hold, kWaitToldAfterMs, [&] { return done(saver); })) {
      const std::string path = WaitedOn(saver);
      hold.unlock();
      // Once the game was told to end, it does not go on: the ending waits, within its bound.
      words_out::SayLine(words_out::kError,
                         "Mirethorn is waiting for the disk: the save of " +
                             (path.empty() ? std::string("its files") : path) +
                             " has not finished in three seconds. " +
                             (program_ending::Underway()
                                  ? "The game ends once it has, or once its time to end is up."
                                  : "The game goes on once it has."));
      hold.lock();
      saver.changed.wait(hold, [&] { return done(saver); });
    }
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
  WriteWhatWaits(saver, hold);
  const bool through = !Pending(file) && file.cause == 0;
  hold.unlock();
  TellWhatFinished(saver);
  return through;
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

void TellFinishedSaves() { TellWhatFinished(TheSaver()); }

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
  if (file.state == SaveState::kWriting || file.state == SaveState::kRetrying)
    bytes = file.inWrite;
  else if (WaitsToBegin(file) || file.state == SaveState::kNewerWaits || Owed(file))
    bytes = file.bytes;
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
  return found != saver.files.end() && Owed(found->second);
}

bool DropOwedSave(const std::string& path, std::vector<uint8_t>& bytes) {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  auto found = saver.files.find(path);
  if (found == saver.files.end()) return false;
  // A retry or a look that began meanwhile ends first. The file's state goes with the file, its
  // owed bytes too, also when they waited to be tried again: the last words do not name a file
  // the player deleted or renamed, and nothing is written at its path. Only newer bytes handed
  // over since (the watch's) stay, and are written.
  saver.changed.wait(hold, [&found] {
    return !Writing(found->second) && found->second.look != Look::kLooking;
  });
  FileSave& file = found->second;
  const bool owed = Owed(file);
  if (owed) bytes = std::move(file.bytes);
  if (file.state == SaveState::kWaits && !owed) {
    EndLook(file);
  } else {
    saver.files.erase(found);
  }
  saver.changed.notify_all();
  return owed;
}

void DropOwedSavesIn(const std::string& folder) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  saver.givenUpIn.push_back(folder);
  for (auto& [path, file] : saver.files)
    if (InFolder(path, folder) &&
        (file.state == SaveState::kOwed || file.state == SaveState::kOwedWaits))
      MoveTo(file, SaveState::kGivenUp);
}

bool EverySaveOnDisk() {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  for (const auto& [path, file] : saver.files)
    if ((file.handedAt != 0 || file.look != Look::kNone) && Standing(file) != SAVE_SAVED)
      return false;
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
  if (!ThreadWrites(saver)) WriteWhatWaits(saver, hold);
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
    if (file.handedAt != 0 || file.look != Look::kNone) each(context, path.c_str(), Standing(file));
  return true;
}

bool ReadyToChange(const std::string& path) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  FileSave& file = StateOf(saver, path);
  // Without a saver thread the caller looks itself (FolderStateForSaves looks now).
  if (!ThreadWrites(saver)) {
    file.look = Look::kLooked;
    return !Pending(file);
  }
  if (file.look == Look::kNone) {
    file.look = Look::kAsked;
    saver.changed.notify_all();
  }
  return file.look == Look::kLooked && !Pending(file);
}

void ChangeMade(const std::string& path) {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  const auto found = saver.files.find(path);
  if (found == saver.files.end()) return;
  saver.changed.wait(hold, [&found] { return found->second.look != Look::kLooking; });
  EndLook(found->second);
  saver.changed.notify_all();
}

bool FolderListedForTheChange(const std::string& path, std::vector<std::string>& names) {
  Saver& saver = TheSaver();
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    const auto found = saver.files.find(path);
    if (ThreadWrites(saver) && found != saver.files.end() && found->second.look == Look::kLooked) {
      names = found->second.names;
      return found->second.listed;
    }
  }
  // Without a saver thread, or not waiting for its look, the caller lists the folder itself.
  return ListFolderOf(path, names);
}

void SetSavesInBackground(bool background) {
  if (!background) FinishSaves();
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  saver.background = background;
  saver.changed.notify_all();
}

namespace {

// A write or a look at a file's folder runs: outside the saver's lock, on the saver thread or on
// the thread that handed the save over, with a reference to the file's state and to the locked
// folders' records. Called with the saver's lock held.
bool InUse(const FileSave& file) { return Writing(file) || file.look == Look::kLooking; }

// Waits, with the saver's lock held in `hold`, until `done` holds, which the writes and looks
// under way bring about as they end: however long they take, each goes on once the tests' holds
// on the disk are let go. Should none end for a long while, says what it waits on, once.
template <typename Done>
void UntilTheWorkUnderWayEnds(Saver& saver, std::unique_lock<std::mutex>& hold, Done done) {
  constexpr std::chrono::seconds kSayAfter{10};
  bool said = false;
  while (!done()) {
    if (saver.changed.wait_for(hold, kSayAfter) == std::cv_status::no_timeout || said) continue;
    for (const auto& [path, file] : saver.files)
      if (InUse(file))
        words_out::SayLine(words_out::kError,
                           std::string("Waiting for the ") +
                               (Writing(file) ? "write" : "look at the folder") + " of " + path +
                               " to end before its state goes.");
    said = true;
  }
}

}  // namespace

void saver_holds::ForgetEverySave(const std::function<void()>& alsoLetGo) {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  // No new write or look begins on the saver thread. A state not in use is dropped whole, as a
  // deleted file's is; a write or a look under way ends first (it writes into its state as it
  // ends), and what it leaves is dropped then.
  saver.background = false;
  UntilTheWorkUnderWayEnds(saver, hold, [&saver] {
    std::erase_if(saver.files, [](const auto& entry) { return !InUse(entry.second); });
    return saver.files.empty();
  });
  saver.givenUpIn.clear();
  saver.handed = 0;
  saver.triedOwed = {};
  saver.exiting = false;
  // With the lock still held no write or look can begin meanwhile.
  if (alsoLetGo) alsoLetGo();
}

void NoMoreTriesOfOwedSaves() {
  Saver& saver = TheSaver();
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    saver.exiting = true;
  }
  // A try begun before ends first; its outcome is told.
  FinishSaves();
}
