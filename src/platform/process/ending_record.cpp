// The record of the saves for the last words of an ending (see the header).
#include "platform/process/ending_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/files/files.h"

namespace {

enum class OnDisk { kUnknown, kYes, kNo };  // the file was there before its save began
constexpr int kNotBegun = -1;               // a stage: no save of the file has begun yet

struct SaveRecord {
  std::string path;
  int stage = kNotBegun;  // of its latest save that began (SaveStage)
  bool waiting = false;   // a newer save of it is handed over and not yet begun
  OnDisk existed = OnDisk::kUnknown;

  // Nothing of it waits, and its latest save ended.
  bool Settled() const { return !waiting && (stage == SAVE_DONE || stage == SAVE_FAILED); }
};

// Never destroyed: the bound reads them while the main thread's exit runs the destructors of
// the program's objects, which a library's teardown stuck after them can keep from ending.
struct SaveRecords {
  std::timed_mutex lock;
  std::vector<SaveRecord> saves;
  // The paths of the files the watch may hand over, copied while the game runs: a record made
  // for one takes its path from here, and `saves` keeps room for them, so that the watch's
  // hand-over needs no new memory (KeepRoomForRecordsOf).
  std::vector<std::string> spare;
};
SaveRecords& Records() {
  static SaveRecords* records = new SaveRecords;
  return *records;
}

std::atomic<bool> g_keepEverySave{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

// Room for a record of every spare path. Called with the records' lock held.
void KeepRoomForSpares(SaveRecords& records) {
  const size_t room = records.saves.size() + records.spare.size();
  if (records.saves.capacity() < room) records.saves.reserve(room);
}

// The record of `path`, made when it has none. Called with the records' lock held.
SaveRecord& RecordOf(SaveRecords& records, const std::string& path) {
  auto it = std::find_if(records.saves.begin(), records.saves.end(),
                         [&path](const SaveRecord& r) { return r.path == path; });
  if (it != records.saves.end()) return *it;
  SaveRecord made;
  const auto spare = std::find(records.spare.begin(), records.spare.end(), path);
  if (spare != records.spare.end()) {
    made.path = std::move(*spare);
    records.spare.erase(spare);
  } else {
    made.path = path;
  }
  records.saves.push_back(std::move(made));
  KeepRoomForSpares(records);
  return records.saves.back();
}

OnDisk LookOnDisk(const char* path) {
  struct stat st {};
  return lstat(path, &st) == 0 ? OnDisk::kYes : OnDisk::kNo;
}

// What the saves have come to, file by file. A file that was not on disk when its save began (a
// new profile) and is not on it now is named by its folder: it holds nothing to keep.
enum class Outcome { kSaved, kUnconfirmed, kNotSaved, kFailed, kNewNotSaved, kNewFailed };
Outcome OutcomeOf(const SaveRecord& r) {
  const bool isNew = r.existed == OnDisk::kNo;
  if (r.waiting || r.stage == kNotBegun || r.stage == SAVE_BEGUN)
    return isNew ? Outcome::kNewNotSaved : Outcome::kNotSaved;
  if (r.stage == SAVE_REPLACED) return Outcome::kUnconfirmed;
  if (r.stage == SAVE_DONE) return Outcome::kSaved;
  return isNew ? Outcome::kNewFailed : Outcome::kFailed;
}

// Adds to `words` the files of one outcome after `heading`.
void AddFiles(platform_internal::EndingWords& words, const std::vector<SaveRecord>& saves,
              Outcome outcome, const char* heading) {
  bool first = true;
  for (const SaveRecord& r : saves) {
    if (OutcomeOf(r) != outcome) continue;
    words.Add(first ? heading : ", ");
    first = false;
    if (outcome != Outcome::kNewNotSaved && outcome != Outcome::kNewFailed) {
      words.Add(r.path.c_str());
      continue;
    }
    const size_t slash = r.path.rfind('/');
    words.Add("a new file in ");
    if (slash == std::string::npos)
      words.Add(".");
    else
      words.Add(r.path.c_str(), slash);
  }
  if (!first) words.Add(".");
}

}  // namespace

namespace platform_internal {

EndingWords& EndingWords::Add(const char* text) { return Add(text, std::strlen(text)); }

EndingWords& EndingWords::Add(const char* text, size_t size) {
  const size_t n = std::min(size, kRoom - 1 - size_);
  std::memcpy(text_ + size_, text, n);
  size_ += n;
  text_[size_] = '\0';
  return *this;
}

void KeepEverySave() { g_keepEverySave = true; }

void KeepRoomForRecordsOf(const std::vector<std::string>& paths) {
  SaveRecords& records = Records();
  std::lock_guard<std::timed_mutex> hold(records.lock);
  if (records.spare != paths) records.spare = paths;
  KeepRoomForSpares(records);
}

void NoteSaveHandedOver(const std::string& path) {
  SaveRecords& records = Records();
  std::lock_guard<std::timed_mutex> hold(records.lock);
  // A path the record had no room kept for, with no memory left: the save goes on unrecorded
  // rather than the hand-over failing (its stages are recorded as it is written).
  try {
    RecordOf(records, path).waiting = true;
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace platform_internal

namespace {

// On the thread that writes, as a save of `file` begins: a save handed over by another path to
// the same file (a link the player made to it, a path whose case the disk mends) begins as the
// file itself. The record of that path is taken as the file's. Looked for on disk outside the
// records' lock, and only when no save of the file itself waited.
void TakeSavesHandedOverAsOtherPaths(SaveRecords& records, const std::string& file) {
  std::vector<std::string> others;
  {
    std::lock_guard<std::timed_mutex> hold(records.lock);
    for (const SaveRecord& r : records.saves) {
      if (r.path == file && r.waiting) return;
      if (r.waiting) others.push_back(r.path);
    }
  }
  for (const std::string& other : others) {
    char* real = realpath(ResolvePath(other).c_str(), nullptr);
    const bool same = real && file == real;
    std::free(real);
    if (!same) continue;
    std::lock_guard<std::timed_mutex> hold(records.lock);
    records.saves.erase(std::remove_if(records.saves.begin(), records.saves.end(),
                                       [&other](const SaveRecord& r) { return r.path == other; }),
                        records.saves.end());
    RecordOf(records, file).waiting = true;
    return;
  }
}

}  // namespace

namespace platform_internal {

// The saves of a file begin in the order handed over, each the newest of its file then (an older
// one waiting gives way to it): the one that waited has begun.
void NoteSaveStage(const std::string& path, int stage) {
  SaveRecords& records = Records();
  if (stage == SAVE_BEGUN) TakeSavesHandedOverAsOtherPaths(records, path);
  const OnDisk there = stage == SAVE_BEGUN ? LookOnDisk(path.c_str()) : OnDisk::kUnknown;
  std::lock_guard<std::timed_mutex> hold(records.lock);
  SaveRecord& record = RecordOf(records, path);
  record.stage = stage;
  if (stage == SAVE_BEGUN) {
    record.waiting = false;
    if (record.existed != OnDisk::kYes) record.existed = there;
  }
  if (stage == SAVE_REPLACED || stage == SAVE_DONE) record.existed = OnDisk::kYes;
  if (!g_keepEverySave.load())
    records.saves.erase(std::remove_if(records.saves.begin(), records.saves.end(),
                                       [](const SaveRecord& r) { return r.Settled(); }),
                        records.saves.end());
}

bool LookForAFileNotYetBegun() {
  static char path[PATH_MAX];
  SaveRecords& records = Records();
  {
    std::lock_guard<std::timed_mutex> hold(records.lock);
    auto it = std::find_if(records.saves.begin(), records.saves.end(), [](const SaveRecord& r) {
      return r.existed == OnDisk::kUnknown && r.path.size() < sizeof path;
    });
    if (it == records.saves.end()) return false;
    std::memcpy(path, it->path.c_str(), it->path.size() + 1);
  }
  const OnDisk there = LookOnDisk(path);
  std::lock_guard<std::timed_mutex> hold(records.lock);
  for (SaveRecord& r : records.saves)
    if (r.path == path && r.existed == OnDisk::kUnknown) r.existed = there;
  return true;
}

void AddSavesAsTheyStand(EndingWords& words, int waitMs, bool& anything, bool& all) {
  SaveRecords& records = Records();
  anything = true;
  all = false;
  if (!records.lock.try_lock_for(std::chrono::milliseconds(waitMs))) {
    words.Add(" What it was saving could not be told.");
    return;
  }
  const std::vector<SaveRecord>& saves = records.saves;
  anything = !saves.empty();
  all = std::all_of(saves.begin(), saves.end(),
                    [](const SaveRecord& r) { return OutcomeOf(r) == Outcome::kSaved; });
  AddFiles(words, saves, Outcome::kSaved, " Saved: ");
  AddFiles(words, saves, Outcome::kUnconfirmed,
           " Saved, though the disk had not yet confirmed it: ");
  AddFiles(words, saves, Outcome::kNotSaved, " Not saved, each keeps what its last save wrote: ");
  AddFiles(words, saves, Outcome::kFailed,
           " The save failed, each keeps what its last save wrote: ");
  AddFiles(words, saves, Outcome::kNewNotSaved, " Not saved, and never on disk: ");
  AddFiles(words, saves, Outcome::kNewFailed, " The save failed, and it was never on disk: ");
  records.lock.unlock();
}

}  // namespace platform_internal
