// The saver thread and its queue of whole files (see the header).
#include "platform/files/saver.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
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

struct SaveJob {
  std::string path;
  std::vector<uint8_t> bytes;
  bool asWritten = false;
  SaveOutcome outcome;
  bool owedWhenFailed = true;
  bool again = false;  // an owed save tried again: a failure is not told twice
};

struct FinishedSave {
  SaveOutcome outcome;
  int cause = 0;  // 0: it went through
};

// How often a poll hands the owed saves over again while nothing else is pending: a full disk
// refuses a save at once, so trying costs little, and a player who frees space finds the files
// saved a moment later.
constexpr std::chrono::milliseconds kTryOwedAgainMs{2000};

// The one saver's state. Never destroyed: the program may end while the saver writes.
struct Saver {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<SaveJob> waiting;         // handed over, not begun, in order (see KeepRoomAhead)
  bool writing = false;                 // the saver thread writes one now: `current`
  SaveJob current;                      // changed by the saver thread only, under the lock
  bool started = false;                 // the saver thread runs
  std::vector<FinishedSave> finished;   // outcomes not yet told
  std::vector<SaveJob> owed;            // saves that failed, one a file, in the order they failed
  std::chrono::steady_clock::time_point triedOwed;  // when the owed were last handed over again
  bool background = false;              // headless runs: written by the saver thread too
  uint64_t handed = 0;                  // saves handed over so far
  std::map<std::string, uint64_t> lastHandedOf;  // by path: the count at its latest save
  size_t roomAhead = 0;  // saves the watch may hand over with no memory (KeepRoomToHandOver)
};

Saver& TheSaver() {
  static Saver* saver = new Saver;
  return *saver;
}

// One whole file is written at a time, whoever writes it: the saver thread, the main thread or
// the watch where no saver thread could be made. A second writer beside the first would remove
// its temporary as one cut short. Never destroyed, as the saver.
std::mutex& OneWriter() {
  static std::mutex* writer = new std::mutex;
  return *writer;
}

void (*g_handOverObserver)(const std::string& path) = nullptr;

// Tells the ending's record that a save of `path` waits. Called with the saver's lock held.
void TellHandedOver(const std::string& path) {
  if (g_handOverObserver) g_handOverObserver(path);
}

// The queue keeps room for the saves owed to go back into it and for those the watch may hand
// over, so that the watch hands them over without new memory. Called with the saver's lock held,
// by whoever queues: the saver thread only moves saves from the queue to the owed and back.
void KeepRoomAhead(Saver& saver) {
  const size_t room = saver.waiting.size() + saver.owed.size() + saver.roomAhead;
  if (saver.waiting.capacity() < room) saver.waiting.reserve(room);
}

// Counts a save of `path` handed over, and tells the ending's record of it. Called with the
// saver's lock held.
void NoteHandedOver(Saver& saver, const std::string& path) {
  saver.lastHandedOf[path] = ++saver.handed;
  TellHandedOver(path);
}

// One whole file written as SaveBytesSafely writes it; the errno of a failure (never 0).
// Memory that runs out on the way (the paths it builds) fails the save as a full disk would: the
// file keeps its old bytes, and the save is owed.
int WriteWhole(const SaveJob& job) {
  std::lock_guard<std::mutex> one(OneWriter());
  bool ok = false;
  try {
    std::optional<PathsAsWritten> taken;
    if (job.asWritten) taken.emplace();
    ok = SaveBytesSafely(job.path, job.bytes);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  if (ok) return 0;
  return errno != 0 ? errno : EIO;
}

// A save of `path` waits or is being written. Called with the saver's lock held.
bool PendingOf(const Saver& saver, const std::string& path) {
  if (saver.writing && saver.current.path == path) return true;
  return std::any_of(saver.waiting.begin(), saver.waiting.end(),
                     [&path](const SaveJob& job) { return job.path == path; });
}

std::vector<SaveJob>::iterator OwedOf(Saver& saver, const std::string& path) {
  return std::find_if(saver.owed.begin(), saver.owed.end(),
                      [&path](const SaveJob& job) { return job.path == path; });
}

// Whoever waited on `older` is told `job`'s outcome: the file then holds the newer bytes or keeps
// its old ones.
void TellAlsoOf(SaveJob& job, SaveOutcome older) {
  if (!older) return;
  if (!job.outcome) {
    job.outcome = std::move(older);
    return;
  }
  job.outcome = [older = std::move(older), own = std::move(job.outcome)](int cause) {
    older(cause);
    if (own) own(cause);
  };
}

// What became of a save written: told to whoever handed it over, and a failure owed until a
// newer save of its file is handed over. A save tried again that fails once more is not told
// again; one that goes through is. Called with the saver's lock held.
void Settle(Saver& saver, SaveJob job, int cause) {
  if (cause != 0 && job.owedWhenFailed && !PendingOf(saver, job.path) &&
      OwedOf(saver, job.path) == saver.owed.end()) {
    if (!job.again && job.outcome) saver.finished.push_back(FinishedSave{job.outcome, cause});
    job.again = true;
    saver.owed.push_back(std::move(job));
    saver.triedOwed = std::chrono::steady_clock::now();
    return;
  }
  if (cause != 0 && job.again) return;
  saver.finished.push_back(FinishedSave{std::move(job.outcome), cause});
}

void SaveInOrder() {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  for (;;) {
    saver.changed.wait(hold, [&saver] { return !saver.waiting.empty(); });
    saver.current = std::move(saver.waiting.front());
    saver.waiting.erase(saver.waiting.begin());
    saver.writing = true;
    hold.unlock();
    // Read beside the main thread's NewestSaveOf, changed by neither while it is written.
    const int cause = WriteWhole(saver.current);
    hold.lock();
    saver.writing = false;
    Settle(saver, std::move(saver.current), cause);
    saver.current = SaveJob();
    saver.changed.notify_all();
  }
}

// Starts the saver thread once; false when no thread can be made (a process limit), and the saves
// are then written by whoever hands them over. The thread takes no signal: those that end the
// program are the main thread's and the watch's to answer.
bool SaverRunning(Saver& saver) {
  if (saver.started) return true;
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    std::thread(SaveInOrder).detach();
    saver.started = true;
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return saver.started;
}

bool WrittenAtOnce(const Saver& saver) { return headless::Enabled() && !saver.background; }

// Every save handed over is on disk or failed. Called with the saver's lock held.
bool AllDone(const Saver& saver) { return saver.waiting.empty() && !saver.writing; }

void Tell(std::vector<FinishedSave> finished) {
  for (FinishedSave& save : finished)
    if (save.outcome) save.outcome(save.cause);
}

// Puts `job` last in the saver's queue. An older save of its file that waits last gives way to
// it: whoever waits on the older one's outcome is told this one's. One that has saves of other
// files behind it keeps its place, so that the disk goes through the states the saves as handed
// over leave. Called with the saver's lock held.
void Queue(Saver& saver, SaveJob job) {
  if (!saver.waiting.empty()) {
    SaveJob& last = saver.waiting.back();
    if (last.path == job.path && last.asWritten == job.asWritten) {
      // A failure of the newer one is told, also to whoever waited on an owed one.
      TellAlsoOf(job, std::move(last.outcome));
      last = std::move(job);
      saver.changed.notify_all();
      return;
    }
  }
  saver.waiting.push_back(std::move(job));
  KeepRoomAhead(saver);
  saver.changed.notify_all();
}

// True when a folder above `path` is one this process locked and is gone from its path (deleted,
// moved or replaced): nothing more is written there. With no memory left to look (a watch that
// hands over a save owed from before), the save is kept: the player's progress weighs more.
bool InAFolderGone(const std::string& path) {
  try {
    for (std::string dir = ExtractDir(path); !dir.empty() && dir != "/"; dir = ExtractDir(dir)) {
      if (LockedFolderState(dir) == FOLDER_GONE) return true;
      if (ExtractDir(dir) == dir) break;
    }
  } catch (const std::bad_alloc&) {
  }
  return false;
}

// The saves owed, taken to be written again before `next` (whose file's owed save it replaces).
// One in a folder gone is dropped. Called with the saver's lock held.
std::vector<SaveJob> TakeOwedBefore(Saver& saver, SaveJob* next) {
  if (next) {
    const auto replaced = OwedOf(saver, next->path);
    if (replaced != saver.owed.end()) {
      TellAlsoOf(*next, std::move(replaced->outcome));
      saver.owed.erase(replaced);
    }
  }
  saver.owed.erase(std::remove_if(saver.owed.begin(), saver.owed.end(),
                                  [](const SaveJob& job) { return InAFolderGone(job.path); }),
                   saver.owed.end());
  std::vector<SaveJob> again;
  again.swap(saver.owed);
  // Each waits again (its count stays: it is no newer than it was).
  for (const SaveJob& job : again) TellHandedOver(job.path);
  saver.triedOwed = std::chrono::steady_clock::now();
  return again;
}

// Hands `job` to the saver thread after the saves owed; false, with nothing queued, where it
// must be written at once. Called with the saver's lock held.
bool QueueAfterOwed(Saver& saver, SaveJob& job) {
  if (WrittenAtOnce(saver) || !SaverRunning(saver)) return false;
  for (SaveJob& owed : TakeOwedBefore(saver, &job)) Queue(saver, std::move(owed));
  Queue(saver, std::move(job));
  return true;
}

// Writes the saves owed, then `job`, on the thread that hands it over (no saver thread, or a
// headless run's saves): the cause of `job`'s own write. Outcomes wait in `finished`.
int WriteAtOnceAfterOwed(Saver& saver, SaveJob job) {
  std::vector<SaveJob> jobs;
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    jobs = TakeOwedBefore(saver, &job);
  }
  jobs.push_back(std::move(job));
  int cause = 0;
  for (SaveJob& each : jobs) {
    cause = WriteWhole(each);
    std::lock_guard<std::mutex> hold(saver.lock);
    Settle(saver, std::move(each), cause);
  }
  return cause;
}
}  // namespace

bool SaveInTurn(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                SaveOutcome outcome, bool owedWhenFailed) {
  Saver& saver = TheSaver();
  SaveJob job{path, std::move(bytes), asWritten,
              std::move(outcome), owedWhenFailed, false};
  {
    std::unique_lock<std::mutex> hold(saver.lock);
    NoteHandedOver(saver, path);
    if (QueueAfterOwed(saver, job)) return true;
  }
  // Written here: after what the saver still has (the saves stay in order).
  FinishSaves();
  const int cause = WriteAtOnceAfterOwed(saver, std::move(job));
  TellFinishedSaves();
  return cause == 0;
}

bool SaveAtOnce(const std::string& path, std::vector<uint8_t> bytes, SaveOutcome outcome) {
  Saver& saver = TheSaver();
  SaveJob job{path, std::move(bytes), false,
              std::move(outcome), true, false};
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    NoteHandedOver(saver, path);
  }
  FinishSavesOf(path);
  const int cause = WriteAtOnceAfterOwed(saver, std::move(job));
  TellFinishedSaves();
  return cause == 0;
}

void FinishSaves() {
  Saver& saver = TheSaver();
  std::vector<FinishedSave> finished;
  {
    std::unique_lock<std::mutex> hold(saver.lock);
    saver.changed.wait(hold, [&saver] { return AllDone(saver); });
    finished.swap(saver.finished);
  }
  Tell(std::move(finished));
}

void FinishSavesOf(const std::string& path) {
  Saver& saver = TheSaver();
  std::vector<FinishedSave> finished;
  {
    std::unique_lock<std::mutex> hold(saver.lock);
    saver.changed.wait(hold, [&saver, &path] { return !PendingOf(saver, path); });
    finished.swap(saver.finished);
  }
  Tell(std::move(finished));
}

void TellFinishedSaves() {
  Saver& saver = TheSaver();
  std::vector<FinishedSave> finished;
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    // The owed saves are handed over again only to a saver thread: the poll never writes.
    if (!saver.owed.empty() && AllDone(saver) && saver.started && !WrittenAtOnce(saver) &&
        std::chrono::steady_clock::now() - saver.triedOwed >= kTryOwedAgainMs) {
      for (SaveJob& owed : TakeOwedBefore(saver, nullptr)) Queue(saver, std::move(owed));
    }
    finished.swap(saver.finished);
  }
  Tell(std::move(finished));
}

bool SavesPending() {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  return !AllDone(saver);
}

bool SavesPendingOf(const std::string& path) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  return PendingOf(saver, path);
}

bool NewestSaveOf(const std::string& path, std::vector<uint8_t>& bytes) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  const std::vector<uint8_t>* newest = nullptr;
  for (auto job = saver.waiting.rbegin(); job != saver.waiting.rend() && !newest; ++job)
    if (job->path == path) newest = &job->bytes;
  if (!newest && saver.writing && saver.current.path == path) newest = &saver.current.bytes;
  const auto owed = OwedOf(saver, path);
  if (!newest && owed != saver.owed.end()) newest = &owed->bytes;
  if (!newest) return false;
  bytes = *newest;
  return true;
}

bool SaveOwed(const std::string& path) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  return OwedOf(saver, path) != saver.owed.end();
}

void DropOwedSavesIn(const std::string& folder) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  const std::string inside = folder + "/";
  saver.owed.erase(std::remove_if(saver.owed.begin(), saver.owed.end(),
                                  [&inside](const SaveJob& job) {
                                    return job.path.compare(0, inside.size(), inside) == 0;
                                  }),
                   saver.owed.end());
}

bool DropOwedSave(const std::string& path, std::vector<uint8_t>& bytes) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  const auto owed = OwedOf(saver, path);
  if (owed == saver.owed.end()) return false;
  bytes = std::move(owed->bytes);
  saver.owed.erase(owed);
  return true;
}

uint64_t SavesHandedSoFar() {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  return saver.handed;
}

void SaveInTurnUnlessNewer(std::string path, std::vector<uint8_t> bytes, bool asWritten,
                           uint64_t madeAt) {
  Saver& saver = TheSaver();
  SaveJob job{std::move(path), std::move(bytes), asWritten,
              nullptr, true, false};
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    const auto last = saver.lastHandedOf.find(job.path);
    if (last != saver.lastHandedOf.end() && last->second > madeAt) return;
    NoteHandedOver(saver, job.path);
    // Without a saver thread every save was written at once, so none is pending: this one is
    // written here, in its turn all the same, and never beside a write of the main thread.
    if (saver.started) {
      for (SaveJob& owed : TakeOwedBefore(saver, &job)) Queue(saver, std::move(owed));
      // Its room was kept (KeepRoomToHandOver).
      if (saver.roomAhead > 0) --saver.roomAhead;
      Queue(saver, std::move(job));
      return;
    }
  }
  WriteAtOnceAfterOwed(saver, std::move(job));
}

void KeepRoomToHandOver(const std::vector<std::string>& paths) {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  // Never handed over yet: counted as handed over before every mark.
  for (const std::string& path : paths) saver.lastHandedOf.try_emplace(path, 0);
  saver.roomAhead = paths.size();
  KeepRoomAhead(saver);
  // And the thread that writes them is made now, not by the watch's hand-over.
  if (!WrittenAtOnce(saver)) SaverRunning(saver);
}

bool WaitForSavesUntold(int32_t ms) {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  return saver.changed.wait_for(hold, std::chrono::milliseconds(ms),
                                [&saver] { return AllDone(saver); });
}

void SetHandOverObserver(void (*observer)(const std::string& path)) {
  g_handOverObserver = observer;
}

void SetSavesInBackground(bool background) {
  if (!background) FinishSaves();
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  saver.background = background;
}
