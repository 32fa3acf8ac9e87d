// Saves that leave a whole file at any moment: the new bytes go to a temporary beside the file,
// are flushed, and the temporary is renamed over it (see SaveBytesSafely).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/files_internal.h"
#include "platform/files/saver.h"

namespace {

bool WriteAll(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// A save writes "<file>.mirethorn-save-" and six more characters; once its bytes are flushed it
// renames that to "<file>.mirethorn-whole-" and the same six, then renames it over the file. The
// mark names the game, so that a file of the player's own that merely looks like a temporary
// ("shot.bmp.tmp-notes1") is never taken for one. A file name that leaves no room for the longer
// mark and the six is cut first, so that any name the folder can hold (up to 255 bytes) can be
// saved.
//
// The second name tells a whole temporary from one cut short without a mark in the file itself:
// where a rename over a file is not one step (FAT: the old file goes, then the new name comes),
// a power cut between the two can leave the whole temporary as the only copy of the file, and the
// next start puts it in its place (RemoveCutShortSavesIn).
const std::string kTemporaryMark = std::string(kSaveTemporaryMark) + "save-";
const std::string kWholeMark = std::string(kSaveTemporaryMark) + "whole-";  // the longer mark
constexpr size_t kTemporaryTail = 6;  // the characters mkstemp fills in
constexpr size_t kMostNameBytes = 255;
// The most bytes of a file's own name that a temporary's name keeps.
constexpr size_t kNameRoom = kMostNameBytes - (sizeof(kSaveTemporaryMark) - 1) -
                             (sizeof("whole-") - 1) - kTemporaryTail;

std::string TemporaryPrefix(const std::string& fileName, const std::string& mark = kTemporaryMark) {
  return fileName.substr(0, std::min(fileName.size(), kNameRoom)) + mark;
}

}  // namespace

std::string files_internal::WholeTemporaryName(const std::string& fileName,
                                               const std::string& tail) {
  return TemporaryPrefix(fileName, kWholeMark) + tail;
}

namespace {

// The six characters mkstemp fills in end `entry`.
bool EndsInTemporaryTail(const std::string& entry) {
  if (entry.size() < kTemporaryTail) return false;
  for (size_t i = entry.size() - kTemporaryTail; i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

bool IsTemporaryOf(const std::string& entry, const std::string& prefix) {
  return entry.size() == prefix.size() + kTemporaryTail &&
         entry.compare(0, prefix.size(), prefix) == 0 && EndsInTemporaryTail(entry);
}

// The name of the file a temporary of a save of any file was made for ("" when `entry` is no
// such temporary): a name of at most 255 bytes, a mark, the six characters. `whole` tells which
// mark it bears.
std::string SavedFileOf(const std::string& entry, bool& whole) {
  for (const std::string* mark : {&kTemporaryMark, &kWholeMark}) {
    const size_t fixed = mark->size() + kTemporaryTail;
    if (entry.size() <= fixed || entry.size() > kMostNameBytes) continue;
    if (entry.compare(entry.size() - fixed, mark->size(), *mark) != 0 ||
        !EndsInTemporaryTail(entry))
      continue;
    whole = mark == &kWholeMark;
    return entry.substr(0, entry.size() - fixed);
  }
  return {};
}

// A save killed before its rename leaves its temporary behind; the next save of the same file
// removes it, so a game that crashes again and again does not fill the folder. Only a name the
// save itself makes is removed: the prefix, then exactly the six characters mkstemp fills in.
void RemoveCutShortSaves(const std::string& target) {
  const std::string dir = ExtractDir(target);
  // A whole one of an earlier save that did not reach its place is older than this save too.
  const std::string prefix = TemporaryPrefix(StripDir(target));
  const std::string wholePrefix = TemporaryPrefix(StripDir(target), kWholeMark);
  DirPtr listing = ReadDir(dir.empty() ? "." : dir);
  if (!listing) return;
  for (std::string entry = NextFile(listing); !entry.empty(); entry = NextFile(listing)) {
    if (IsTemporaryOf(entry, prefix) || IsTemporaryOf(entry, wholePrefix))
      unlink((dir.empty() ? entry : dir + "/" + entry).c_str());
  }
  CloseDir(listing);
}

// The temporaries whose bytes are not yet flushed, of the saves under way (the saver thread's,
// or those written at once by whoever hands them over), for an ending that will not wait for them
// (RemoveUnflushedTemporaries). The lock is held only to change the list, never across a call to
// the disk. Never destroyed: the program may end while a save runs.
struct UnflushedTemporaries {
  std::mutex lock;
  std::vector<std::string> paths;
};
UnflushedTemporaries& Unflushed() {
  static UnflushedTemporaries* unflushed = new UnflushedTemporaries;
  return *unflushed;
}

// Notes the temporary at `path` made (true) or gone or flushed (false).
void NoteUnflushed(const std::string& path, bool made) {
  UnflushedTemporaries& unflushed = Unflushed();
  std::lock_guard<std::mutex> hold(unflushed.lock);
  auto& paths = unflushed.paths;
  if (made)
    paths.push_back(path);
  else
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

// A disk that does not answer, for the tests of the saver: while held, each flush of a save waits
// for the hold to end (at most kLongestHeldFlush, so that a test that fails cannot hang).
struct FlushHold {
  std::mutex lock;
  std::condition_variable changed;
  bool held = false;
  int waiting = 0;
  int failWith = 0;  // while not 0, each flush of a file fails with this cause
};
FlushHold& TheFlushHold() {
  static FlushHold* hold = new FlushHold;
  return *hold;
}
constexpr std::chrono::seconds kLongestHeldFlush{20};

void WaitWhileFlushesHeld() {
  FlushHold& flushes = TheFlushHold();
  std::unique_lock<std::mutex> hold(flushes.lock);
  if (!flushes.held) return;
  ++flushes.waiting;
  flushes.changed.notify_all();
  flushes.changed.wait_for(hold, kLongestHeldFlush, [&flushes] { return !flushes.held; });
  --flushes.waiting;
}

// The cause every flush of a file fails with for the tests of failed saves; 0 as a rule.
int FlushFailure() {
  FlushHold& flushes = TheFlushHold();
  std::lock_guard<std::mutex> hold(flushes.lock);
  return flushes.failWith;
}

// Flushes a file to its disk. A file system that has no flush to give (EINVAL, ENOTSUP: some
// FUSE and network mounts) has written what it was given all the same.
bool Synced(int fd) {
  WaitWhileFlushesHeld();
  if (const int cause = FlushFailure()) {
    errno = cause;
    return false;
  }
  if (fsync(fd) == 0) return true;
  return errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
}

// A write beyond the file-size limit (ulimit -f) raises SIGXFSZ, which ends the process unless
// it is ignored; ignored, the write fails with EFBIG and the save fails like one on a full disk.
void LetTheFileSizeLimitFailWrites() {
  static const bool ignored = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)ignored;
}

// The file a save replaces: the path itself, or for a symbolic link the file it finally leads
// to, so that a link the player made stays a link and the file behind it gets the new bytes.
// Empty when something other than a regular file stands there (a folder, a FIFO, a device, a
// link that loops or leads nowhere): the player made it, and it is left as it is.
std::string FileToReplace(const std::string& path, mode_t& mode) {
  mode = 0644;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : std::string();
  std::string target = path;
  if (S_ISLNK(st.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return {};
    target = real;
    std::free(real);
    if (stat(target.c_str(), &st) != 0) return {};
  }
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return {};
  }
  mode = st.st_mode & 07777;
  return target;
}

}  // namespace

namespace {
void FlushFolder(const std::string& dir) {
  const int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  fsync(dfd);
  close(dfd);
}

// A whole temporary at `path` of the file `fileName` in `dir`: in its file's place when the
// file's own reader takes it, else moved aside and named. Left alone where its name may have been
// cut or what stands at the file's name is no regular file (the player's).
void PutWholeTemporaryInPlace(const std::string& dir, const std::string& path,
                              const std::string& fileName, ReadsWhole readsWhole) {
  if (fileName.size() >= kNameRoom) return;
  const std::string target = dir + "/" + fileName;
  struct stat st;
  const bool stands = lstat(target.c_str(), &st) == 0;
  if (stands ? !S_ISREG(st.st_mode) : errno != ENOENT) return;
  std::string why = "no reader of " + fileName + " was given";
  if (readsWhole && readsWhole(target, path, why)) {
    if (std::rename(path.c_str(), target.c_str()) == 0) FlushFolder(dir);
    return;
  }
  // The file beside it, as it was: one that stood keeps its bytes, and none is made of these.
  const std::string kept =
      stands ? fileName + " keeps what it held" : "no " + fileName + " is made from it";
  KeepDamagedFileAside("unfinished save's", path, why, kept, kept);
}
}  // namespace

void RemoveCutShortSavesIn(const std::string& folder, ReadsWhole readsWhole) {
  const std::string dir = ResolvePath(folder);
  DirPtr listing = ReadDir(dir);
  if (!listing) return;
  for (std::string entry = NextFile(listing); !entry.empty(); entry = NextFile(listing)) {
    bool whole = false;
    const std::string fileName = SavedFileOf(entry, whole);
    if (fileName.empty()) continue;
    // A save's temporary is a regular file; a folder or a link of that name is the player's.
    const std::string path = dir + "/" + entry;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (whole)
      PutWholeTemporaryInPlace(dir, path, fileName, readsWhole);
    else
      unlink(path.c_str());
  }
  CloseDir(listing);
}

namespace {
void (*g_saveObserver)(const std::string&, int) = nullptr;
}  // namespace

void saver_holds::HoldSaveFlushes(bool held) {
  FlushHold& flushes = TheFlushHold();
  std::lock_guard<std::mutex> hold(flushes.lock);
  flushes.held = held;
  flushes.changed.notify_all();
}

int saver_holds::SaveFlushesHeld() {
  FlushHold& flushes = TheFlushHold();
  std::lock_guard<std::mutex> hold(flushes.lock);
  return flushes.waiting;
}

void saver_holds::FailSaveFlushes(int cause) {
  FlushHold& flushes = TheFlushHold();
  std::lock_guard<std::mutex> hold(flushes.lock);
  flushes.failWith = cause;
}

void SetSaveObserver(void (*observer)(const std::string& file, int stage)) {
  g_saveObserver = observer;
}

bool SaveBytesSafely(const std::string& path, const std::vector<uint8_t>& bytes,
                     void (*stage)(void* context, int stage), void* context) {
  const auto TellSave = [stage, context](const std::string& file, int now) {
    if (stage) stage(context, now);
    if (g_saveObserver) g_saveObserver(file, now);
  };
  std::string given = ResolvePath(path);
  errno = 0;
  if (given.empty() || given.back() == '/') {
    errno = EISDIR;
    return false;
  }
  mode_t mode = 0644;
  const std::string target = FileToReplace(given, mode);
  if (target.empty()) return false;
  LetTheFileSizeLimitFailWrites();
  RemoveCutShortSaves(target);
  const std::string dir = ExtractDir(target);
  std::string tmpl = (dir.empty() ? std::string() : dir + "/") + TemporaryPrefix(StripDir(target)) +
                     std::string(kTemporaryTail, 'X');
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  TellSave(target, SAVE_BEGUN);
  int fd = mkstemp(name.data());
  if (fd < 0) {
    const int cause = errno;
    TellSave(target, SAVE_FAILED);
    errno = cause;
    return false;
  }
  // The new file gets the old one's mode where the file system keeps modes. One that keeps none
  // (FAT, an SMB share without Unix extensions, some FUSE mounts) refuses; the bytes are what
  // the save is for.
  (void)fchmod(fd, mode);
  const std::string unflushed(name.data());
  try {
    NoteUnflushed(unflushed, true);
  } catch (const std::bad_alloc&) {
    // Not noted, it is left for the next start to remove, as one a crash leaves.
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && Synced(fd);
  NoteUnflushed(unflushed, false);
  int cause = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    cause = errno;
  }
  // Flushed whole: named so before it goes in place (see kWholeMark).
  std::string wholeName(name.data());
  wholeName.replace(wholeName.size() - kTemporaryTail - kTemporaryMark.size(),
                    kTemporaryMark.size(), kWholeMark);
  if (ok && std::rename(name.data(), wholeName.c_str()) != 0) {
    ok = false;
    cause = errno;
  }
  if (ok && std::rename(wholeName.c_str(), target.c_str()) != 0) {
    ok = false;
    cause = errno;
    unlink(wholeName.c_str());
  }
  if (!ok) {
    unlink(name.data());
    TellSave(target, SAVE_FAILED);
    // The caller tells the player why: the cause, not the clean-up's own result.
    errno = cause;
    return false;
  }
  TellSave(target, SAVE_REPLACED);
  // Make the rename itself durable.
  WaitWhileFlushesHeld();
  FlushFolder(dir);
  TellSave(target, SAVE_DONE);
  errno = 0;
  return true;
}

void RemoveUnflushedTemporaries() {
  UnflushedTemporaries& unflushed = Unflushed();
  std::vector<std::string> paths;
  try {
    std::lock_guard<std::mutex> hold(unflushed.lock);
    paths = unflushed.paths;
  } catch (const std::bad_alloc&) {
    // No memory left for the copy (the process runs out as it ends): removed with the list held,
    // which only the saves under way wait for then.
    std::lock_guard<std::mutex> hold(unflushed.lock);
    for (const std::string& path : unflushed.paths) unlink(path.c_str());
    return;
  }
  for (const std::string& path : paths) unlink(path.c_str());
}
