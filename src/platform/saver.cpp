// The saver thread and its queue of whole files (see the header).
#include "platform/saver.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "platform/headless.h"

namespace {

struct SaveJob {
  std::string path;
  std::vector<uint8_t> bytes;
  bool asWritten = false;
  SaveOutcome outcome;
};

struct FinishedSave {
  SaveOutcome outcome;
  int cause = 0;  // 0: it went through
};

// The one saver's state. Never destroyed: the program may end while the saver writes.
struct Saver {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<SaveJob> waiting;          // handed over, not begun, in order
  bool writing = false;                 // the saver thread writes one now
  bool started = false;                 // the saver thread runs
  std::vector<FinishedSave> finished;   // outcomes not yet told
  bool background = false;              // headless runs: written by the saver thread too
  uint64_t handed = 0;                  // saves handed over so far
  std::map<std::string, uint64_t> lastHandedOf;  // by path: the count at its latest save
};

Saver& TheSaver() {
  static Saver* saver = new Saver;
  return *saver;
}

void (*g_handOverObserver)(const std::string& path) = nullptr;

// Counts a save of `path` handed over, and tells the ending's record of it. Called with the
// saver's lock held.
void NoteHandedOver(Saver& saver, const std::string& path) {
  saver.lastHandedOf[path] = ++saver.handed;
  if (g_handOverObserver) g_handOverObserver(path);
}

// One whole file written as SaveBytesSafely writes it; the errno of a failure (never 0).
int WriteWhole(const SaveJob& job) {
  bool ok = false;
  if (job.asWritten) {
    PathsAsWritten taken;
    ok = SaveBytesSafely(job.path, job.bytes);
  } else {
    ok = SaveBytesSafely(job.path, job.bytes);
  }
  if (ok) return 0;
  return errno != 0 ? errno : EIO;
}

void SaveInOrder() {
  Saver& saver = TheSaver();
  std::unique_lock<std::mutex> hold(saver.lock);
  for (;;) {
    saver.changed.wait(hold, [&saver] { return !saver.waiting.empty(); });
    SaveJob job = std::move(saver.waiting.front());
    saver.waiting.pop_front();
    saver.writing = true;
    hold.unlock();
    const int cause = WriteWhole(job);
    hold.lock();
    saver.writing = false;
    saver.finished.push_back(FinishedSave{std::move(job.outcome), cause});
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

// Puts `job` last in the saver's queue, where an older save of its file that has not begun gives
// way to it. Whoever waits on the older one's outcome is told this one's: the file then holds
// these bytes or keeps its old ones. Called with the saver's lock held.
void Queue(Saver& saver, SaveJob job) {
  std::vector<SaveOutcome> gaveWay;
  for (auto older = saver.waiting.begin(); older != saver.waiting.end();) {
    if (older->path != job.path || older->asWritten != job.asWritten) {
      ++older;
      continue;
    }
    if (older->outcome) gaveWay.push_back(std::move(older->outcome));
    older = saver.waiting.erase(older);
  }
  if (!gaveWay.empty())
    job.outcome = [older = std::move(gaveWay), own = std::move(job.outcome)](int cause) {
      for (const SaveOutcome& told : older) told(cause);
      if (own) own(cause);
    };
  saver.waiting.push_back(std::move(job));
  saver.changed.notify_all();
}
}  // namespace

bool SaveInTurn(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                SaveOutcome outcome) {
  Saver& saver = TheSaver();
  SaveJob job{path, std::move(bytes), asWritten, std::move(outcome)};
  {
    std::unique_lock<std::mutex> hold(saver.lock);
    NoteHandedOver(saver, path);
    if (!WrittenAtOnce(saver) && SaverRunning(saver)) {
      Queue(saver, std::move(job));
      return true;
    }
  }
  // Written here: after what the saver still has (one file's saves stay in order).
  FinishSaves();
  const int cause = WriteWhole(job);
  if (job.outcome) job.outcome(cause);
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

void TellFinishedSaves() {
  Saver& saver = TheSaver();
  std::vector<FinishedSave> finished;
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    finished.swap(saver.finished);
  }
  Tell(std::move(finished));
}

bool SavesPending() {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  return !AllDone(saver);
}

uint64_t SavesHandedSoFar() {
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  return saver.handed;
}

void SaveInTurnUnlessNewer(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                           uint64_t madeAt) {
  Saver& saver = TheSaver();
  SaveJob job{path, std::move(bytes), asWritten, nullptr};
  {
    std::lock_guard<std::mutex> hold(saver.lock);
    const auto last = saver.lastHandedOf.find(path);
    if (last != saver.lastHandedOf.end() && last->second > madeAt) return;
    NoteHandedOver(saver, path);
    // Without a saver thread every save was written at once, so none is pending: this one is
    // written here, in its turn all the same.
    if (saver.started) {
      Queue(saver, std::move(job));
      return;
    }
  }
  WriteWhole(job);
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
