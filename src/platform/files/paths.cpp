// Paths and folder listings over POSIX: paths resolved on disk, folders, locks, names' parts.
#include "platform/files/files.h"
#include "platform/files/files_internal.h"
#include "platform/files/saver.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <linux/magic.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// How many PathsAsWritten live on this thread.
thread_local int g_pathsAsWritten = 0;

std::string MendSeparators(const std::string& path) {
  if (g_pathsAsWritten > 0) return path;
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// The entry of `dir` whose name equals `name` without regard to letter case; "" when none.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  const std::string wanted = LowerPath(name);
  std::string found;
  while (dirent* e = readdir(d)) {
    if (LowerPath(e->d_name) == wanted) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

bool OnADisk(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return true;  // nothing known against it: the bound still holds
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case 0x62656570:  // configfs
      return false;
    default:
      return true;
  }
}

// ---- Paths ----

PathsAsWritten::PathsAsWritten() { ++g_pathsAsWritten; }
PathsAsWritten::~PathsAsWritten() { --g_pathsAsWritten; }

std::string ResolvePath(const std::string& path) {
  if (g_pathsAsWritten > 0) return path;
  // The home folder is taken as the player gave it: a "\" in its name is part of the name.
  const std::string home = HomeDir();
  size_t kept = 0;
  if (!home.empty() && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
      path[home.size()] == '/')
    kept = home.size() + 1;
  std::string mended = path.substr(0, kept) + MendSeparators(path.substr(kept));
  if (mended.empty() || Exists(mended)) return mended;

  // Walk the parts: keep each part that exists as written, else take the entry of its folder
  // that matches it without regard to case. The rest stays as written once nothing matches.
  std::string out = mended.substr(0, kept);
  size_t i = kept;
  if (kept == 0 && mended[0] == '/') {
    out = "/";
    i = 1;
  }
  bool lost = false;
  while (i <= mended.size()) {
    size_t slash = mended.find('/', i);
    if (slash == std::string::npos) slash = mended.size();
    std::string part = mended.substr(i, slash - i);
    if (!part.empty() && part != "." && part != ".." && !lost) {
      if (!Exists(out + part)) {
        std::string match = FindIgnoringCase(out, part);
        if (match.empty()) lost = true; else part = match;
      }
    }
    out += part;
    if (slash < mended.size()) out += '/';
    i = slash + 1;
  }
  return out;
}

int FileType(const std::string& path) {
  struct stat st;
  if (stat(ResolvePath(path).c_str(), &st) != 0) return FILETYPE_NONE;
  if (S_ISDIR(st.st_mode)) return FILETYPE_DIR;
  return FILETYPE_FILE;
}

bool RegularFile(const std::string& path) {
  struct stat st;
  return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (stat(ResolvePath(path).c_str(), &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) return 0;
  return static_cast<int64_t>(st.st_size);
}

bool CreateDir(const std::string& path, bool recurse) {
  std::string p = ResolvePath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  // The first refusal's cause is what errno holds after a failure.
  int cause = 0;
  auto make = [&cause](const std::string& folder) {
    if (FileType(folder) == FILETYPE_NONE && mkdir(folder.c_str(), 0777) != 0 && cause == 0)
      cause = errno;
  };
  if (recurse) {
    for (size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1))
      make(p.substr(0, slash));
  }
  make(p);
  if (FileType(p) == FILETYPE_DIR) return true;
  errno = cause != 0 ? cause : ENOTDIR;
  return false;
}

bool DeleteFile(const std::string& path) {
  std::string p = ResolvePath(path);
  struct stat st;
  if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(p.c_str()) == 0;
}

namespace {
bool RemoveTree(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool ok = true;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string child = dir + "/" + name;
    struct stat st;
    if (lstat(child.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) ok = RemoveTree(child) && ok;
    else ok = unlink(child.c_str()) == 0 && ok;
  }
  closedir(d);
  return rmdir(dir.c_str()) == 0 && ok;
}
}  // namespace

bool DeleteDir(const std::string& path, bool recurse) {
  std::string p = ResolvePath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  struct stat st;
  if (lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (recurse) return RemoveTree(p);
  return rmdir(p.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  const std::string source = ResolvePath(from);
  std::string target = ResolvePath(to);
  // A new name that differs from the old one only in letter case resolves to the file itself;
  // as on a file system that ignores case, the file then takes the name as written.
  struct stat a, b;
  if (lstat(source.c_str(), &a) == 0 && lstat(target.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
      a.st_ino == b.st_ino) {
    const std::string dir = ExtractDir(target);
    const std::string name = StripDir(MendSeparators(to));
    target = dir.empty() ? name : dir + "/" + name;
  }
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  if (!LoadBytes(from, bytes)) return false;
  return SaveBytesSafely(to, bytes);
}

bool MoveFileAside(const std::string& path, std::string& movedTo) {
  constexpr int kMostNames = 1000;
  movedTo = path + ".bad";
  for (int n = 2; FileType(movedTo) != FILETYPE_NONE; ++n) {
    if (n > kMostNames) return false;
    movedTo = path + ".bad" + std::to_string(n);
  }
  return RenameFile(path, movedTo);
}

int KeptFileState(const std::string& path) {
  const std::string p = ResolvePath(path);
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return KEPTFILE_MISSING;
  if (!RegularFile(p)) return KEPTFILE_NOT_A_FILE;
  if (FileSize(p) != 0) return KEPTFILE_PRESENT;
  // A file of the system's own reports no size whatever it gives: the read judges it.
  const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return KEPTFILE_EMPTY;
  const bool onADisk = OnADisk(fd);
  close(fd);
  return onADisk ? KEPTFILE_EMPTY : KEPTFILE_PRESENT;
}

bool KeepDamagedFileAside(const std::string& what, const std::string& path,
                          const std::string& reason, const std::string& instead,
                          const std::string& insteadWhenStuck, std::string* movedTo) {
  const std::string head = "The " + what + " file " + path + " could not be read (" + reason + ")";
  std::string aside;
  const bool moved = MoveFileAside(path, aside);
  if (moved) {
    Print(head + "; it was moved to " + aside + " and " + instead + ".");
  } else {
    Print(head + " nor moved aside; " + insteadWhenStuck + ".");
    aside.clear();
  }
  if (movedTo) *movedTo = aside;
  return moved;
}

std::string CurrentDir() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

bool ChangeDir(const std::string& path) { return chdir(ResolvePath(path).c_str()) == 0; }

namespace {
// The folder the program was started in, before it entered its own folder: a relative HOME is
// the player's, given against this one. Empty until NoteStartFolder.
std::string g_startFolder;
}  // namespace

void NoteStartFolder() { g_startFolder = CurrentDir(); }

std::string HomeDir() {
  std::string home;
  if (const char* env = std::getenv("HOME")) home = env;
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir ? pw->pw_dir : "";
  }
  if (!home.empty() && home[0] != '/') {
    const std::string base = g_startFolder.empty() ? CurrentDir() : g_startFolder;
    if (!base.empty()) home = (base == "/" ? base : base + "/") + home;
  }
  // Callers append "/..." directly.
  while (!home.empty() && home.back() == '/') home.pop_back();
  return home;
}

namespace {
// The descriptors that hold this process's locks, for the children it forks: SDL shows a message
// box from a child, which would keep the player's folder locked for as long as the box shows,
// also after the game was killed. Each child closes its copies as it is made (its parent's keep
// the locks). A child may not allocate or wait there: a fixed table, each entry with the file its
// descriptor was opened on, so that a descriptor let go since, whose number now names another
// file (the pipe SDL's child answers through), is left open.
struct LockDescriptor {
  std::atomic<int> fd{-1};
  dev_t device = 0;
  ino_t inode = 0;
};
constexpr int kMostLockDescriptors = 16;
LockDescriptor g_lockDescriptors[kMostLockDescriptors];

bool DescriptorOnFile(int fd, dev_t device, ino_t inode) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

void CloseLockDescriptorsInChild() {
  for (LockDescriptor& lock : g_lockDescriptors) {
    const int fd = lock.fd.load(std::memory_order_acquire);
    if (fd >= 0 && DescriptorOnFile(fd, lock.device, lock.inode)) close(fd);
  }
}

// Notes `fd` as one that holds a lock, on the thread that took it.
void NoteLockDescriptor(int fd) {
  static const bool closedInChildren =
      pthread_atfork(nullptr, nullptr, CloseLockDescriptorsInChild) == 0;
  struct stat st;
  if (!closedInChildren || fstat(fd, &st) != 0) return;
  for (LockDescriptor& lock : g_lockDescriptors) {
    const int was = lock.fd.load(std::memory_order_relaxed);
    // A free entry, or one whose descriptor was let go: its number given again, or no longer
    // open on its file.
    if (was >= 0 && was != fd && DescriptorOnFile(was, lock.device, lock.inode)) continue;
    lock.fd.store(-1, std::memory_order_release);
    lock.device = st.st_dev;
    lock.inode = st.st_ino;
    lock.fd.store(fd, std::memory_order_release);
    return;
  }
}

// The files this process locked (HoldFileLock), by their resolved path, each with the descriptor
// that holds its lock for the rest of the run.
// Never destroyed, as the folders' below: the saver thread may still look at them while the
// program exits.
std::map<std::string, int>& HeldFiles() {
  static auto* held = new std::map<std::string, int>;
  return *held;
}
}  // namespace

int HoldFileLock(const std::string& path) {
  const std::string p = ResolvePath(path);
  // A lock is held per open file: this process asks again (a second start-up in one test run)
  // and must not be kept out by itself.
  std::map<std::string, int>& held = HeldFiles();
  if (held.count(p) != 0) return LOCK_HELD;
  int fd = open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A folder the player cannot write still holds a lock made before; a lock on a file opened for
  // reading keeps out a second copy all the same.
  if (fd < 0) fd = open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return LOCK_UNAVAILABLE;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    held.emplace(p, fd);
    NoteLockDescriptor(fd);
    return LOCK_HELD;  // the descriptor stays open for the rest of the run
  }
  const int cause = errno;
  close(fd);
  errno = cause;
  return cause == EWOULDBLOCK ? LOCK_TAKEN : LOCK_UNAVAILABLE;
}

namespace {
// The folders this process locked (HoldFolderLock), by the path as asked, each with the path it
// was found at, the descriptor that holds its lock for the rest of the run, and the state it was
// last seen in (LockedFolderState), which any thread reads.
struct HeldFolder {
  std::string resolved;
  int fd = -1;
  std::shared_ptr<std::atomic<int>> seen = std::make_shared<std::atomic<int>>(FOLDER_STILL_THERE);
};
// Never destroyed: the saver thread looks at a folder's state (LockedFolderState) while a write
// runs, also while the main thread exits.
std::map<std::string, HeldFolder>& HeldFolders() {
  static auto* held = new std::map<std::string, HeldFolder>;
  return *held;
}
}  // namespace

int HoldFolderLock(const std::string& folder, const std::string& lockFile) {
  const std::string p = ResolvePath(folder);
  // As for HoldFileLock: asked again by this process.
  std::map<std::string, HeldFolder>& held = HeldFolders();
  int state = LOCK_HELD;
  int cause = 0;
  if (held.count(folder) == 0) {
    // Read-only is enough to lock, also on a folder the player may not write in.
    const int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      held[folder] = HeldFolder{p, fd};
      NoteLockDescriptor(fd);
    } else {
      cause = errno;
      if (fd >= 0) close(fd);
      state = cause == EWOULDBLOCK ? LOCK_TAKEN : LOCK_UNAVAILABLE;
    }
  }
  if (state == LOCK_TAKEN) return LOCK_TAKEN;
  const int file = HoldFileLock(lockFile);
  if (file == LOCK_TAKEN) return LOCK_TAKEN;
  if (state == LOCK_HELD || file == LOCK_HELD) return LOCK_HELD;
  errno = cause;
  return LOCK_UNAVAILABLE;
}

void file_locks::LetGoOfEveryLock() {
  // A save or a look at a folder under way reads the locked folders' records (LockedFolderState,
  // ReadDir) outside any lock: the restart lets go of them only with none running, from within
  // saver_holds::ForgetEverySave.
  for (const auto& [path, fd] : HeldFiles()) close(fd);
  HeldFiles().clear();
  for (const auto& [path, folder] : HeldFolders()) close(folder.fd);
  HeldFolders().clear();
}

namespace {
// The tests' hold on the looks at locked folders (saver_holds::HoldFolderLooks): a stat that
// does not answer, and who waits on it.
struct LookHold {
  std::mutex lock;
  std::condition_variable changed;
  bool held = false;          // stats and listings
  bool listingsHeld = false;  // listings alone
  std::vector<std::thread::id> waiting;
};
LookHold& TheLookHold() {
  static LookHold* hold = new LookHold;
  return *hold;
}
void WaitWhileLooksHeld(bool listing) {
  LookHold& looks = TheLookHold();
  std::unique_lock<std::mutex> hold(looks.lock);
  const auto held = [&looks, listing] { return looks.held || (listing && looks.listingsHeld); };
  if (!held()) return;
  looks.waiting.push_back(std::this_thread::get_id());
  looks.changed.wait(hold, [&held] { return !held(); });
  looks.waiting.erase(std::find(looks.waiting.begin(), looks.waiting.end(), std::this_thread::get_id()));
}

int LookAtLockedFolder(const HeldFolder& folder) {
  WaitWhileLooksHeld(false);
  // The path as it was found at the lock, not matched again: another folder whose name differs
  // only in letter case is another folder. Gone only when it is: nothing there (ENOENT, or
  // ENOTDIR for a part of it), no folder, or another folder; any other error tells nothing.
  struct stat now {}, locked {};
  if (stat(folder.resolved.c_str(), &now) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FOLDER_GONE : FOLDER_UNREADABLE;
  if (fstat(folder.fd, &locked) != 0) return FOLDER_UNREADABLE;
  return S_ISDIR(now.st_mode) && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino
             ? FOLDER_STILL_THERE
             : FOLDER_GONE;
}
}  // namespace

namespace {
// LookAtLockedFolder, its answer kept as the folder's state last seen; errno as the look left it.
int LookAndNote(HeldFolder& folder) {
  const int state = LookAtLockedFolder(folder);
  const int cause = errno;
  folder.seen->store(state);
  errno = cause;
  return state;
}
}  // namespace

int LockedFolderState(const std::string& folder) {
  const auto found = HeldFolders().find(folder);
  if (found == HeldFolders().end()) return FOLDER_NOT_LOCKED;
  return LookAndNote(found->second);
}

int LockedFolderStateAsLastSeen(const std::string& folder) {
  const auto found = HeldFolders().find(folder);
  return found == HeldFolders().end() ? FOLDER_NOT_LOCKED : found->second.seen->load();
}

namespace {
// The locked folder `path` lies in (the deepest, should locked folders nest), or that `path` is
// when `itself` allows it; null when none.
HeldFolder* LockedFolderOf(const std::string& path, bool itself) {
  HeldFolder* found = nullptr;
  for (auto& [asked, held] : HeldFolders()) {
    const std::string& at = held.resolved;
    if (path.compare(0, at.size(), at) != 0) continue;
    const bool inside = path.size() > at.size() + 1 && path[at.size()] == '/';
    const bool same =
        path.size() == at.size() || (path.size() == at.size() + 1 && path.back() == '/');
    if ((inside || (itself && same)) && (!found || at.size() > found->resolved.size()))
      found = &held;
  }
  return found;
}

}  // namespace

int LockedFolderStateOf(const std::string& path) {
  HeldFolder* locked = LockedFolderOf(path, true);
  return locked ? LookAndNote(*locked) : FOLDER_NOT_LOCKED;
}

namespace {
// The folder of `path` (taken as written: "/" alone separates its parts) for a change made in it,
// as a descriptor the caller closes, and the file's name in it. A path in a locked folder is
// followed from the descriptor that holds the folder's lock, once the folder is seen still at its
// path: another folder put in its place is never touched, nor is the locked one once it was
// found gone from there (CHANGE_FOLDER_GONE, as LockedFolderState then tells). A path in no
// locked folder is followed as it stands.
int FolderOfTheChange(const std::string& path, int& dirFd, std::string& name) {
  dirFd = -1;
  const size_t slash = path.rfind('/');
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  HeldFolder* locked = LockedFolderOf(path, false);
  int base = AT_FDCWD;
  if (locked) {
    const int state = LookAndNote(*locked);
    if (state == FOLDER_GONE) return CHANGE_FOLDER_GONE;
    if (state != FOLDER_STILL_THERE) return CHANGE_FAILED;
    base = locked->fd;
    const size_t inside = locked->resolved.size() + 1;
    folder = slash >= inside ? path.substr(inside, slash - inside) : ".";
  }
  if (name.empty() || name == "." || name == "..") {
    errno = EINVAL;
    return CHANGE_FAILED;
  }
  dirFd = openat(base, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return dirFd >= 0 ? CHANGE_MADE : CHANGE_FAILED;
}

// Whether the folder `dirFd` lists an entry named exactly `name`; true when it cannot be listed.
bool ListsExactly(int dirFd, const char* name) {
  const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) close(fd);
    return true;
  }
  bool listed = false;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, name) == 0) {
      listed = true;
      break;
    }
  }
  closedir(d);
  return listed;
}

// Whether `a` and `b` of the folder `dirFd` are one file: two names of it, or one name on a file
// system that ignores letter case. Such a file system through FUSE (exFAT, FAT) numbers the file
// anew for each letter case it is asked by: there `b`, found, differing from `a` in letter case
// alone and listed by no entry of its own, is `a` (no two entries differ in letter case alone).
bool NamesOfOneFile(int dirFd, const char* a, const char* b) {
  struct stat first, second;
  if (fstatat(dirFd, a, &first, AT_SYMLINK_NOFOLLOW) != 0 ||
      fstatat(dirFd, b, &second, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  if (first.st_dev == second.st_dev && first.st_ino == second.st_ino) return true;
  return std::strcmp(a, b) != 0 && LowerPath(a) == LowerPath(b) && !ListsExactly(dirFd, b);
}

// The tests' file system: what of a rename that replaces nothing it refuses, and what is done
// between the look at the locked folder and the change.
std::atomic<int> g_renamesRefused{file_changes::REFUSES_NOTHING};
std::function<void()>& BeforeTheChange() {
  static auto* hook = new std::function<void()>;
  return *hook;
}

// The causes with which a file system refuses a way of renaming it does not offer at all: a
// rename that replaces nothing (a network one, FUSE), a second name for a file (exFAT and FAT
// through FUSE, cloud and archive mounts, a virtual machine's shared folder).
bool RenameNotOffered(int cause) { return cause == EINVAL || cause == ENOSYS; }
bool LinkNotOffered(int cause) { return cause == EPERM || cause == ENOSYS || cause == EOPNOTSUPP; }

// Renames `from` to `to` in `dirFd` where nothing stands at `to`: CHANGE_MADE; CHANGE_NAME_TAKEN
// (errno EEXIST) when something does, whatever it is; CHANGE_FAILED otherwise, errno telling why.
int RenameToAFreeName(int dirFd, const char* from, const char* to) {
  const int refused = g_renamesRefused.load();
  int cause = EINVAL;
  if (refused == file_changes::REFUSES_NOTHING) {
    if (renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0) return CHANGE_MADE;
    cause = errno;
  }
  // A file system that cannot rename so: a second name made, which is never made over a file,
  // and then the first taken away.
  if (RenameNotOffered(cause)) {
    const bool linksRefused = refused == file_changes::REFUSES_NOREPLACE_AND_LINKS;
    if (!linksRefused && linkat(dirFd, from, dirFd, to, 0) == 0) {
      if (unlinkat(dirFd, from, 0) == 0) return CHANGE_MADE;
      cause = errno;
      unlinkat(dirFd, to, 0);
      errno = cause;
      return CHANGE_FAILED;
    }
    cause = linksRefused ? EPERM : errno;
    // Nor a second name: the new name is looked at again, in the folder of the change by its
    // descriptor and without following a link, right before a plain rename there. What another
    // program makes at that name between the two calls (microseconds) is replaced: such a file
    // system offers no call that closes that window. Another copy of the game makes nothing
    // there meanwhile: it waits for the folder's lock.
    if (LinkNotOffered(cause)) {
      struct stat st;
      if (fstatat(dirFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return CHANGE_NAME_TAKEN;
      }
      if (errno != ENOENT) return CHANGE_FAILED;
      return renameat(dirFd, from, dirFd, to) == 0 ? CHANGE_MADE : CHANGE_FAILED;
    }
  }
  errno = cause;
  return cause == EEXIST ? CHANGE_NAME_TAKEN : CHANGE_FAILED;
}

// The most third names tried for one change of letter case.
constexpr int kMostThirdNames = 100;

// The third name of the `attempt`th try for the file that is to be named `to`: one that the next
// start puts in the place of `to`, should the game end between the two renames (a crash, a power
// cut), as it does a save's temporary flushed whole.
std::string ThirdName(const char* to, int attempt) {
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned long number = static_cast<unsigned long>(getpid()) * kMostThirdNames +
                         static_cast<unsigned long>(attempt);
  std::string tail(6, '0');
  for (size_t i = tail.size(); i-- > 0; number /= 36) tail[i] = digits[number % 36];
  return files_internal::WholeTemporaryName(to, tail);
}

// `to` names the file `from` names: another letter case of its name on a file system that ignores
// case (or a second name of it). A plain rename from the one to the other is never asked of the
// file system: exFAT and FAT through FUSE rename a file to another case of its own name and then
// write its bytes from the second cluster on wrongly. The file goes to a third name, free in the
// same folder, and from there to `to`, a name then free on a file system that ignores case; each
// step replaces nothing. When the second cannot be made the file goes back to `from`.
int RenameThroughAThirdName(int dirFd, const char* from, const char* to) {
  // The very name it has: nothing to do.
  if (std::strcmp(from, to) == 0) return CHANGE_MADE;
  for (int attempt = 0; attempt < kMostThirdNames; ++attempt) {
    const std::string third = ThirdName(to, attempt);
    const int away = RenameToAFreeName(dirFd, from, third.c_str());
    if (away == CHANGE_NAME_TAKEN) continue;
    if (away != CHANGE_MADE) return CHANGE_FAILED;
    const int there = RenameToAFreeName(dirFd, third.c_str(), to);
    if (there == CHANGE_MADE) return CHANGE_MADE;
    const int cause = errno;
    // A second name of the file of its own still at `to` (a file system that keeps such names):
    // the file has that name already, and a rename between two names of one file leaves both.
    const bool named = there == CHANGE_NAME_TAKEN && NamesOfOneFile(dirFd, third.c_str(), to);
    if (RenameToAFreeName(dirFd, third.c_str(), from) != CHANGE_MADE) {
      // Left under the third name, which the next start puts in the place of `to`.
      errno = cause;
      return CHANGE_FAILED;
    }
    if (named) return CHANGE_MADE;
    errno = cause;
    return there;
  }
  errno = EEXIST;
  return CHANGE_FAILED;
}

// Renames `from` to `to` in `dirFd`, never over another file.
int RenameWithoutReplacing(int dirFd, const char* from, const char* to) {
  const int renamed = RenameToAFreeName(dirFd, from, to);
  if (renamed != CHANGE_NAME_TAKEN) return renamed;
  // The file itself under a name that differs only in letter case (a file system that ignores
  // case), which then takes the name as written; else something of another's stands at `to`.
  if (!NamesOfOneFile(dirFd, from, to)) return CHANGE_NAME_TAKEN;
  return RenameThroughAThirdName(dirFd, from, to);
}
}  // namespace

void file_changes::RefuseRenamesWithoutReplacing(int refused) { g_renamesRefused = refused; }

void file_changes::BeforeEachChange(std::function<void()> hook) {
  BeforeTheChange() = std::move(hook);
}

namespace {
// The folder of the change of `path` (FolderOfTheChange), and what the tests do before it.
int FolderForTheChange(const std::string& path, int& dirFd, std::string& name) {
  const int found = FolderOfTheChange(path, dirFd, name);
  if (found == CHANGE_MADE && BeforeTheChange()) BeforeTheChange()();
  return found;
}
}  // namespace

int DeleteFileInPlace(const std::string& path) {
  int dirFd = -1;
  std::string name;
  const int found = FolderForTheChange(path, dirFd, name);
  if (found != CHANGE_MADE) return found;
  const bool deleted = unlinkat(dirFd, name.c_str(), 0) == 0;
  const int cause = errno;
  close(dirFd);
  errno = cause;
  return deleted ? CHANGE_MADE : CHANGE_FAILED;
}

int RenameFileInPlace(const std::string& path, const std::string& newName) {
  if (newName.empty() || newName.find('/') != std::string::npos || newName == "." ||
      newName == "..") {
    errno = EINVAL;
    return CHANGE_FAILED;
  }
  int dirFd = -1;
  std::string name;
  const int found = FolderForTheChange(path, dirFd, name);
  if (found != CHANGE_MADE) return found;
  const int renamed = RenameWithoutReplacing(dirFd, name.c_str(), newName.c_str());
  const int cause = errno;
  close(dirFd);
  errno = cause;
  return renamed;
}

void saver_holds::HoldFolderLooks(bool held) {
  LookHold& looks = TheLookHold();
  std::lock_guard<std::mutex> hold(looks.lock);
  looks.held = held;
  if (!held) looks.listingsHeld = false;
  looks.changed.notify_all();
}

void saver_holds::HoldFolderListings(bool held) {
  LookHold& looks = TheLookHold();
  std::lock_guard<std::mutex> hold(looks.lock);
  looks.listingsHeld = held;
  looks.changed.notify_all();
}

int saver_holds::FolderLooksHeld(std::thread::id thread) {
  LookHold& looks = TheLookHold();
  std::lock_guard<std::mutex> hold(looks.lock);
  if (thread == std::thread::id()) return static_cast<int>(looks.waiting.size());
  return static_cast<int>(std::count(looks.waiting.begin(), looks.waiting.end(), thread));
}

namespace {
size_t LastSeparator(const std::string& path) {
  return g_pathsAsWritten > 0 ? path.rfind('/') : path.find_last_of("/\\");
}
size_t ExtensionDot(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t sep = LastSeparator(path);
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return std::string::npos;
  return dot;
}
}  // namespace

std::string StripDir(const std::string& path) {
  size_t sep = LastSeparator(path);
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string StripExt(const std::string& path) {
  size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string ExtractDir(const std::string& path) {
  size_t sep = LastSeparator(path);
  if (sep == std::string::npos) return {};
  if (sep == 0) return path.substr(0, 1);
  return path.substr(0, sep);
}

std::string ExtractExt(const std::string& path) {
  size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// ---- Folder listings ----

class TDir {
 public:
  std::vector<std::string> names;
  size_t next = 0;
};


DirPtr ReadDir(const std::string& path) {
  const std::string resolved = ResolvePath(path);
  // A listing of a locked folder's own is a look at it, held as a stat is.
  if (LockedFolderOf(resolved, true)) WaitWhileLooksHeld(true);
  DIR* d = opendir(resolved.c_str());
  if (!d) return nullptr;
  auto dir = std::make_shared<TDir>();
  while (dirent* e = readdir(d)) dir->names.emplace_back(e->d_name);
  closedir(d);
  return dir;
}

std::string NextFile(const DirPtr& dir) {
  if (!dir || dir->next >= dir->names.size()) return {};
  return dir->names[dir->next++];
}

void CloseDir(const DirPtr& dir) {
  if (!dir) return;
  dir->names.clear();
  dir->next = 0;
}

std::vector<std::string> LoadDir(const std::string& path) {
  std::vector<std::string> out;
  DirPtr dir = ReadDir(path);
  if (!dir) return out;
  for (const std::string& name : dir->names)
    if (name != "." && name != "..") out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}
