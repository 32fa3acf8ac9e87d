// The saver thread and its queue of whole files (see the header).
#include "platform/saver.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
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
};

Saver& TheSaver() {
  static Saver* saver = new Saver;
  return *saver;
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

void Tell(std::vector<FinishedSave> finished) {
  for (FinishedSave& save : finished)
    if (save.outcome) save.outcome(save.cause);
}

}  // namespace

bool SaveInTurn(const std::string& path, std::vector<uint8_t> bytes, bool asWritten,
                SaveOutcome outcome) {
  Saver& saver = TheSaver();
  SaveJob job{path, std::move(bytes), asWritten, std::move(outcome)};
  {
    std::unique_lock<std::mutex> hold(saver.lock);
    if (!WrittenAtOnce(saver) && SaverRunning(saver)) {
      // An older save of the file that has not begun gives way to this one. Whoever waits on
      // its outcome is told this one's: the file then holds these bytes or keeps its old ones.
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
    saver.changed.wait(hold, [&saver] { return saver.waiting.empty() && !saver.writing; });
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
  return !saver.waiting.empty() || saver.writing;
}

void SetSavesInBackground(bool background) {
  if (!background) FinishSaves();
  Saver& saver = TheSaver();
  std::lock_guard<std::mutex> hold(saver.lock);
  saver.background = background;
}
