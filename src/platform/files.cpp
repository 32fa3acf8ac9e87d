// Files, folders, streams, banks and text files over POSIX.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <linux/magic.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "platform/errors.h"

namespace {

// Thrown by ReadExactly, and so by every Read… helper, when the stream is null or one Read call
// returns fewer bytes than asked. LoadText of a null stream throws it too.
const char kReadError[] = "Error reading from stream";

// Set by SetFailedOpenObserver. While null, a failed open tells no one. It is called with the path
// as the caller gave it, not as resolved.
void (*g_failedOpenObserver)(const std::string&) = nullptr;

// ReadFile and LoadBoundedBytes call this when a file cannot be opened for reading. WriteFile and
// OpenFile never do.
void NoteFailedOpen(const std::string& path) {
  if (g_failedOpenObserver) g_failedOpenObserver(path);
}
// Thrown by WriteExactly, and so by every Write… helper, when the stream is null or one Write call
// takes fewer bytes than given.
const char kWriteError[] = "Error writing to stream";

// lstat, so a symbolic link counts as existing even when its target is gone. ResolvePath keeps
// such a part as written.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// How many PathsAsWritten live on this thread.
thread_local int g_pathsAsWritten = 0;

// Every backslash becomes a slash: "data\\maps\\a.txt" gives "data/maps/a.txt". While a
// PathsAsWritten lives on this thread, the path comes back untouched.
std::string MendSeparators(const std::string& path) {
  if (g_pathsAsWritten > 0) return path;
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// The entry of `dir` whose name equals `name` without regard to letter case; "" when none.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
  // An empty `dir` lists the current folder. A folder that cannot be opened gives "", as does no
  // match.
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  const std::string wanted = LowerPath(name);
  std::string found;
  while (dirent* e = readdir(d)) {
    // The first match in readdir's order wins. With two entries that differ only in case, which
    // one is found depends on the listing.
    if (LowerPath(e->d_name) == wanted) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

// ---- A stream over a C file ----

class FileStream : public TStream {
 public:
  // Takes the FILE over: Close or the destructor closes it.
  explicit FileStream(FILE* f) : file_(f) {}
  ~FileStream() override { Close(); }

  // Returns the bytes actually read; 0 when closed or when `n` is not positive.
  int64_t Read(void* buffer, int64_t n) override {
    if (!file_ || n <= 0) return 0;
    Switch(false);
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(n), file_));
  }
  int64_t Write(const void* buffer, int64_t n) override {
    if (!file_ || n <= 0) return 0;
    Switch(true);
    return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(n), file_));
  }
  int64_t Pos() const override { return file_ ? static_cast<int64_t>(ftello(file_)) : -1; }
  // A negative position becomes 0. Both direction flags are cleared, since this fseeko is itself
  // the positioning call that Switch would otherwise make. The new position is read back through
  // Pos.
  int64_t Seek(int64_t pos) override {
    if (!file_) return -1;
    if (pos < 0) pos = 0;
    fseeko(file_, static_cast<off_t>(pos), SEEK_SET);
    writing_ = false;
    reading_ = false;
    return Pos();
  }
  // Flushes first, so that bytes still in the C buffer count in the size fstat reports. Gives 0
  // when closed or when fstat fails.
  int64_t Size() const override {
    if (!file_) return 0;
    std::fflush(file_);
    struct stat st;
    if (fstat(fileno(file_), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size);
  }
  void Flush() override {
    if (file_) std::fflush(file_);
  }
  // file_ is nulled, so a Close followed by the destructor closes the FILE once.
  void Close() override {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }

 private:
  // A C stream needs a positioning call between reading and writing.
  void Switch(bool toWrite) {
    // A zero seek from the current place is made only when the direction turns. For example, after
    // a Read, reading_ is true; a Write then seeks before fwrite, and two Writes in a row seek not
    // at all.
    if ((toWrite && reading_) || (!toWrite && writing_)) fseeko(file_, 0, SEEK_CUR);
    writing_ = toWrite;
    reading_ = !toWrite;
  }

  FILE* file_;
  bool reading_ = false;
  bool writing_ = false;
};

// ---- A stream over memory ----

class RamStream : public TStream {
 public:
  // The bank is shared: what this stream writes is seen through every BankPtr to it. The flags
  // gate Read and Write only; Seek, Pos and Size always work.
  RamStream(BankPtr bank, bool readable, bool writable)
      : bank_(std::move(bank)), readable_(readable), writable_(writable) {}

  int64_t Read(void* buffer, int64_t n) override {
    if (!readable_ || n <= 0) return 0;
    // avail stays 0 when pos_ lies past the end, as when the bank was shrunk under the stream.
    // Size 10, pos 8, n 5 gives count 2 and pos 10.
    int64_t avail = std::max<int64_t>(0, bank_->Size() - pos_);
    int64_t count = std::min(n, avail);
    if (count > 0) std::memcpy(buffer, bank_->Buf() + pos_, static_cast<size_t>(count));
    pos_ += count;
    return count;
  }
  int64_t Write(const void* buffer, int64_t n) override {
    if (!writable_ || n <= 0) return 0;
    // Writing past the end grows the bank. Size 10, pos 8, n 5 resizes it to 13.
    if (pos_ + n > bank_->Size()) bank_->Resize(pos_ + n);
    std::memcpy(bank_->Buf() + pos_, buffer, static_cast<size_t>(n));
    pos_ += n;
    return n;
  }
  int64_t Pos() const override { return pos_; }
  int64_t Seek(int64_t pos) override {
    // Unlike FileStream, a seek never goes past the end: asking 50 of a 10-byte bank gives 10.
    pos_ = std::clamp<int64_t>(pos, 0, bank_->Size());
    return pos_;
  }
  int64_t Size() const override { return bank_->Size(); }
  const BankPtr& Bank() const { return bank_; }

 private:
  BankPtr bank_;
  bool readable_;
  bool writable_;
  int64_t pos_ = 0;
};

// Null when fopen fails. Otherwise the stream owns the FILE.
StreamPtr OpenC(const std::string& path, const char* mode) {
  FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return nullptr;
  return std::make_shared<FileStream>(f);
}

// A count of 0 or less does nothing, even with a null stream. Otherwise a single Read must return
// all `n`.
void ReadExactly(const StreamPtr& stream, void* buffer, int64_t n) {
  if (n <= 0) return;
  if (!stream || stream->Read(buffer, n) != n) throw FrameworkError(kReadError);
}

void WriteExactly(const StreamPtr& stream, const void* buffer, int64_t n) {
  if (n <= 0) return;
  if (!stream || stream->Write(buffer, n) != n) throw FrameworkError(kWriteError);
}

// Tested as count > size - offset, so offset + count is never formed and cannot overflow. Size 10:
// offset 8 with count 2 passes, count 3 throws. offset 10 with count 0 passes.
void CheckBankRange(const BankPtr& bank, int64_t offset, int64_t count) {
  if (!bank || offset < 0 || count < 0 || offset > bank->Size() || count > bank->Size() - offset)
    throw FrameworkError("Bank offset out of range");
}

}  // namespace

// False for the kernel's own file systems, whose files report a size that says nothing of what a
// read yields. When fstatfs fails, the file is taken as on a disk.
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

// Gives GB or MB only for an exact multiple: 1048576 gives "1 MB", 3<<30 gives "3 GB", and 1572864
// stays "1572864 bytes".
std::string SizeText(int64_t bytes) {
  if (bytes >= (int64_t{1} << 30) && bytes % (int64_t{1} << 30) == 0)
    return std::to_string(bytes >> 30) + " GB";
  if (bytes >= (int64_t{1} << 20) && bytes % (int64_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

// ---- Paths ----

PathsAsWritten::PathsAsWritten() { ++g_pathsAsWritten; }
// A per-thread counter, so PathsAsWritten nest. Paths are taken as written until the last one on
// the thread ends.
PathsAsWritten::~PathsAsWritten() { --g_pathsAsWritten; }

// Mends separators except in a leading home folder. When the result does not exist, each missing
// part is matched against its folder's entries without regard to case.
std::string ResolvePath(const std::string& path) {
  if (g_pathsAsWritten > 0) return path;
  // The home folder is taken as the player gave it: a "\" in its name is part of the name.
  const std::string home = HomeDir();
  // kept is the home prefix plus its slash, and only when the path goes on past it. With home
  // "/home/a\\b", the path "/home/a\\b/Saves\\x" keeps that prefix and mends only "Saves\\x" to
  // "Saves/x".
  size_t kept = 0;
  if (!home.empty() && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
      path[home.size()] == '/')
    kept = home.size() + 1;
  std::string mended = path.substr(0, kept) + MendSeparators(path.substr(kept));
  // An empty or already existing path returns without listing any folder.
  if (mended.empty() || Exists(mended)) return mended;

  // Walk the parts: keep each part that exists as written, else take the entry of its folder
  // that matches it without regard to case. The rest stays as written once nothing matches.
  std::string out = mended.substr(0, kept);
  size_t i = kept;
  // An absolute path outside the home starts from the root. A relative one starts from "" and so
  // is matched in the current folder.
  if (kept == 0 && mended[0] == '/') {
    out = "/";
    i = 1;
  }
  bool lost = false;
  // `<=` lets the part after the last slash be handled. A trailing slash gives an empty last part
  // and keeps the slash.
  while (i <= mended.size()) {
    size_t slash = mended.find('/', i);
    if (slash == std::string::npos) slash = mended.size();
    std::string part = mended.substr(i, slash - i);
    // Empty parts (from "//"), "." and ".." are kept as written. After the first part that matched
    // nothing, every later part is too, since there is no folder to list.
    if (!part.empty() && part != "." && part != ".." && !lost) {
      // out ends in '/' or is empty here. For example, "Data/Maps/L1.txt", with "data/maps/l1.txt"
      // on disk, becomes "data/maps/l1.txt" one part at a time.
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

// stat follows links, so a link to a folder is a DIR. A device or FIFO counts as FILE, and a
// dangling link as NONE.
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

// -1 when the path cannot be stat'ed; 0 for a folder.
int64_t FileSize(const std::string& path) {
  struct stat st;
  if (stat(ResolvePath(path).c_str(), &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) return 0;
  return static_cast<int64_t>(st.st_size);
}

// Trailing slashes are trimmed, though "/" stays "/". With `recurse`, each ancestor is made in
// turn from the first slash after index 0, so the root itself is never made.
bool CreateDir(const std::string& path, bool recurse) {
  std::string p = ResolvePath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  // The first refusal's cause is what errno holds after a failure.
  int cause = 0;
  auto make = [&cause](const std::string& folder) {
    // An entry that exists, folder or not, is left alone. Only the first mkdir failure sets cause.
    if (FileType(folder) == FILETYPE_NONE && mkdir(folder.c_str(), 0777) != 0 && cause == 0)
      cause = errno;
  };
  if (recurse) {
    for (size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1))
      make(p.substr(0, slash));
  }
  make(p);
  // Success is judged by what stands afterwards, so a folder another process made meanwhile
  // counts. With no mkdir failure and no folder (a file has the name), errno is ENOTDIR.
  if (FileType(p) == FILETYPE_DIR) return true;
  errno = cause != 0 ? cause : ENOTDIR;
  return false;
}

// lstat, so a link is removed itself, never its target. A real folder is refused and left to
// DeleteDir.
bool DeleteFile(const std::string& path) {
  std::string p = ResolvePath(path);
  struct stat st;
  if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(p.c_str()) == 0;
}

namespace {
// lstat, so a link to a folder is unlinked, not followed. An entry gone between readdir and lstat
// is skipped. The recursive call comes before `&& ok`, so removal goes on after a failure while
// the false result is kept.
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

// The path must be a folder itself, not a link to one. Without `recurse`, only an empty folder can
// be removed.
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
  // The same device and inode means the new name resolved onto the file itself. For "save.dat"
  // renamed to "Save.dat", the target is rebuilt from its folder and the last part as the caller
  // wrote it, "Save.dat".
  if (lstat(source.c_str(), &a) == 0 && lstat(target.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
      a.st_ino == b.st_ino) {
    const std::string dir = ExtractDir(target);
    const std::string name = StripDir(MendSeparators(to));
    target = dir.empty() ? name : dir + "/" + name;
  }
  return std::rename(source.c_str(), target.c_str()) == 0;
}

// The whole file passes through memory. A source that cannot be loaded, or a failed save, gives
// false.
bool CopyFile(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  if (!LoadBytes(from, bytes)) return false;
  return SaveBytesSafely(to, bytes);
}

// Tries path.bad, then path.bad2, up to path.bad1000. False once all of them exist. movedTo holds
// the last name tried, even on failure.
bool MoveFileAside(const std::string& path, std::string& movedTo) {
  constexpr int kMostNames = 1000;
  movedTo = path + ".bad";
  for (int n = 2; FileType(movedTo) != FILETYPE_NONE; ++n) {
    if (n > kMostNames) return false;
    movedTo = path + ".bad" + std::to_string(n);
  }
  return RenameFile(path, movedTo);
}

// lstat decides MISSING, so a dangling link is not missing. RegularFile follows links and rejects
// it as NOT_A_FILE.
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

// Prints "The <what> file <path> could not be read (<reason>)", followed by where it went and
// `instead`, or by `insteadWhenStuck`. *movedTo gets the new name, or "" when it stayed.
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

// Starts at 4096 bytes and doubles while getcwd reports ERANGE. Any other failure gives "".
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

// Must run before the program enters another folder, for a relative HOME to be read against the
// folder it was started in.
void NoteStartFolder() { g_startFolder = CurrentDir(); }

// HOME is used first, then the password entry. A relative one is joined to the start folder, or to
// the current folder before NoteStartFolder: HOME "me/" started in "/tmp" gives "/tmp/me".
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

// The lock is an exclusive, non-blocking flock. `held` holds resolved paths this process already
// locked, which answer HELD without a second open. A process that holds it elsewhere shows as
// EWOULDBLOCK and LOCK_TAKEN.
int HoldFileLock(const std::string& path) {
  const std::string p = ResolvePath(path);
  // A lock is held per open file: this process asks again (a second start-up in one test run)
  // and must not be kept out by itself.
  static std::set<std::string> held;
  if (held.count(p) != 0) return LOCK_HELD;
  int fd = open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A folder the player cannot write still holds a lock made before; a lock on a file opened for
  // reading keeps out a second copy all the same.
  if (fd < 0) fd = open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return LOCK_UNAVAILABLE;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    held.insert(p);
    return LOCK_HELD;  // the descriptor stays open for the rest of the run
  }
  // The cause is kept across close, which may change errno.
  const int cause = errno;
  close(fd);
  errno = cause;
  return cause == EWOULDBLOCK ? LOCK_TAKEN : LOCK_UNAVAILABLE;
}

namespace {
// The folders this process locked (HoldFolderLock), by the path as asked, each with the path it
// was found at and the descriptor that holds its lock for the rest of the run.
struct HeldFolder {
  std::string resolved;
  int fd = -1;
};
std::map<std::string, HeldFolder>& HeldFolders() {
  static std::map<std::string, HeldFolder> held;
  return held;
}
}  // namespace

// Keyed by the folder as asked. The folder is locked, then the lock file. TAKEN when either is
// held elsewhere; HELD when either lock was got; UNAVAILABLE only when neither could be, with
// errno from the folder's failure.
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
  // HoldFileLock may have changed errno since the folder's failure.
  errno = cause;
  return LOCK_UNAVAILABLE;
}

// The path as first found is compared with the held descriptor by device and inode. A folder
// moved, replaced, or no longer stat-able is GONE.
int LockedFolderState(const std::string& folder) {
  const auto found = HeldFolders().find(folder);
  if (found == HeldFolders().end()) return FOLDER_NOT_LOCKED;
  // The path as it was found at the lock, not matched again: another folder whose name differs
  // only in letter case is another folder.
  struct stat now {}, locked {};
  if (stat(found->second.resolved.c_str(), &now) != 0 || fstat(found->second.fd, &locked) != 0)
    return FOLDER_GONE;
  return now.st_dev == locked.st_dev && now.st_ino == locked.st_ino ? FOLDER_STILL_THERE
                                                                   : FOLDER_GONE;
}

namespace {
size_t LastSeparator(const std::string& path) {
  // Only '/' separates while a PathsAsWritten lives on this thread; otherwise '\\' does too.
  return g_pathsAsWritten > 0 ? path.rfind('/') : path.find_last_of("/\\");
}
size_t ExtensionDot(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t sep = LastSeparator(path);
  // A dot before the last separator is a folder's: "a.b/c" has no extension. "dir/.hidden" has
  // "hidden".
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

// "/a" gives "/", "a/b" gives "a", and "a" gives "".
std::string ExtractDir(const std::string& path) {
  size_t sep = LastSeparator(path);
  if (sep == std::string::npos) return {};
  if (sep == 0) return path.substr(0, 1);
  return path.substr(0, sep);
}

std::string ExtractExt(const std::string& path) {
  size_t dot = ExtensionDot(path);
  // "a.tar.gz" gives "gz"; "a." gives "".
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// ---- Folder listings ----

class TDir {
 public:
  // Every entry in readdir order, "." and ".." included; next indexes the one NextFile returns.
  std::vector<std::string> names;
  size_t next = 0;
};

// The listing is read whole here, so changes to the folder afterwards are not seen.
DirPtr ReadDir(const std::string& path) {
  DIR* d = opendir(ResolvePath(path).c_str());
  if (!d) return nullptr;
  auto dir = std::make_shared<TDir>();
  while (dirent* e = readdir(d)) dir->names.emplace_back(e->d_name);
  closedir(d);
  return dir;
}

std::string NextFile(const DirPtr& dir) {
  // Entry names are never empty, so "" marks the end.
  if (!dir || dir->next >= dir->names.size()) return {};
  return dir->names[dir->next++];
}

// Empties the listing: later NextFile calls return "".
void CloseDir(const DirPtr& dir) {
  if (!dir) return;
  dir->names.clear();
  dir->next = 0;
}

// Without "." and "..", sorted bytewise, so "B" comes before "a".
std::vector<std::string> LoadDir(const std::string& path) {
  std::vector<std::string> out;
  DirPtr dir = ReadDir(path);
  if (!dir) return out;
  for (const std::string& name : dir->names)
    if (name != "." && name != "..") out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

// ---- Streams ----

void SetFailedOpenObserver(void (*observer)(const std::string& path)) {
  // One observer at a time: a later call replaces it, and null stops the reports.
  g_failedOpenObserver = observer;
}

StreamPtr ReadFile(const std::string& path) {
  std::string p = ResolvePath(path);
  // Only a regular file is opened (stat follows links). A folder, device or FIFO gives null and is
  // reported.
  StreamPtr stream = RegularFile(p) ? OpenC(p, "rb") : nullptr;
  if (!stream) NoteFailedOpen(path);
  return stream;
}

StreamPtr WriteFile(const std::string& path) {
  std::string p = ResolvePath(path);
  // An existing entry that is no regular file is refused. "wb" empties an existing file.
  if (FileType(p) != FILETYPE_NONE && !RegularFile(p)) return nullptr;
  return OpenC(p, "wb");
}

StreamPtr OpenFile(const std::string& path) {
  std::string p = ResolvePath(path);
  const bool exists = FileType(p) != FILETYPE_NONE;
  if (exists && !RegularFile(p)) return nullptr;
  // An existing file opens for reading and writing with its contents kept; a missing one is
  // created.
  return OpenC(p, exists ? "r+b" : "w+b");
}

StreamPtr ReadStream(const std::string& path) { return ReadFile(path); }
StreamPtr WriteStream(const std::string& path) { return WriteFile(path); }

void CloseFile(const StreamPtr& stream) {
  if (stream) stream->Close();
}
void CloseStream(const StreamPtr& stream) { CloseFile(stream); }
int64_t StreamPos(const StreamPtr& stream) { return stream ? stream->Pos() : -1; }
int64_t StreamSize(const StreamPtr& stream) { return stream ? stream->Size() : 0; }
int64_t SeekStream(const StreamPtr& stream, int64_t pos) { return stream ? stream->Seek(pos) : -1; }
// A null stream counts as at its end.
bool Eof(const StreamPtr& stream) { return !stream || stream->Eof(); }
void FlushStream(const StreamPtr& stream) {
  if (stream) stream->Flush();
}
// Every read and write here is already little-endian, so the stream comes back as it is.
StreamPtr LittleEndianStream(const StreamPtr& stream) { return stream; }

int ReadByte(const StreamPtr& stream) {
  uint8_t b;
  ReadExactly(stream, &b, 1);
  return b;
}

int ReadShort(const StreamPtr& stream) {
  uint8_t b[2];
  ReadExactly(stream, b, 2);
  // Unsigned, low byte first: 0x34 then 0x12 gives 0x1234.
  return b[0] | (b[1] << 8);
}

int32_t ReadInt(const StreamPtr& stream) {
  uint8_t b[4];
  ReadExactly(stream, b, 4);
  uint32_t v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  // Assembled unsigned and then cast, so a last byte of 0x80 or more gives a negative value.
  return static_cast<int32_t>(v);
}

float ReadFloat(const StreamPtr& stream) {
  uint32_t bits = static_cast<uint32_t>(ReadInt(stream));
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void ReadBytes(const StreamPtr& stream, void* buffer, int64_t n) { ReadExactly(stream, buffer, n); }

// Reads one byte at a time up to '\n' or the end, and drops one trailing '\r'. "" may be a blank
// line or the end; Eof tells them apart.
std::string ReadLine(const StreamPtr& stream) {
  std::string line;
  if (!stream) return line;
  char c;
  while (stream->Read(&c, 1) == 1) {
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void WriteByte(const StreamPtr& stream, int value) {
  // Only the low 8 bits are written: 0x1ff writes 0xff.
  uint8_t b = static_cast<uint8_t>(value);
  WriteExactly(stream, &b, 1);
}

void WriteShort(const StreamPtr& stream, int value) {
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  WriteExactly(stream, b, 2);
}

void WriteInt(const StreamPtr& stream, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  WriteExactly(stream, b, 4);
}

void WriteFloat(const StreamPtr& stream, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteInt(stream, static_cast<int32_t>(bits));
}

void WriteBytes(const StreamPtr& stream, const void* buffer, int64_t n) {
  WriteExactly(stream, buffer, n);
}

// Ends lines with "\n" alone.
void WriteLine(const StreamPtr& stream, const std::string& line) {
  WriteExactly(stream, line.data(), static_cast<int64_t>(line.size()));
  WriteExactly(stream, "\n", 1);
}

// Reads from the current position until a Read returns 0 or less, 64 KiB at a time.
std::vector<uint8_t> LoadBytes(const StreamPtr& stream) {
  std::vector<uint8_t> out;
  if (!stream) return out;
  uint8_t buf[65536];
  for (;;) {
    int64_t n = stream->Read(buf, sizeof buf);
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

int LoadBoundedBytes(const std::string& path, int64_t mostBytes, std::vector<uint8_t>& out) {
  out.clear();
  const std::string p = ResolvePath(path);
  // A first look before opening: opening a device or a FIFO can wait, or do something of its own.
  // Non-blocking, should a FIFO take the file's place between the look and the open.
  const int fd = RegularFile(p) ? open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY) : -1;
  if (fd < 0) {
    NoteFailedOpen(path);
    return LOAD_NOT_OPENED;
  }
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  // What is read is what is judged: the descriptor's own file.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return LOAD_NOT_OPENED;
  if (!OnADisk(fd)) return LOAD_NOT_ON_DISK;
  const int64_t most = std::max<int64_t>(mostBytes, 0);
  // A stated size over the bound fails before any read.
  if (st.st_size > most) return LOAD_TOO_LARGE;
  out.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  for (;;) {
    // One byte past the bound tells a file that grew (or lied about its size) from one that ends.
    const int64_t room = most - static_cast<int64_t>(out.size());
    // At most room + 1 bytes are asked. With a bound of 100: a 100-byte file reads 100, then 0,
    // giving LOAD_READ; a file grown to 101 yields a byte when room is 0, so n 1 > 0 gives
    // LOAD_TOO_LARGE.
    const size_t ask = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(sizeof buf), room + 1));
    ssize_t n = ::read(fd, buf, ask);
    if (n < 0) {
      // A read cut short by a signal is tried again. Any other failure clears out.
      if (errno == EINTR) continue;
      out.clear();
      return LOAD_NOT_OPENED;
    }
    if (n == 0) return LOAD_READ;
    if (n > room) {
      out.clear();
      return LOAD_TOO_LARGE;
    }
    out.insert(out.end(), buf, buf + n);
  }
}

// "" for a read. LOAD_NOT_OPENED, and any outcome not named here, all say the file cannot be
// opened.
std::string LoadOutcomeText(int outcome, int64_t mostBytes) {
  switch (outcome) {
    case LOAD_READ: return {};
    case LOAD_TOO_LARGE: return "it is larger than " + SizeText(mostBytes);
    case LOAD_NOT_ON_DISK: return "it is no file on a disk";
    default: return "the file cannot be opened";
  }
}

bool LoadBytes(const std::string& path, std::vector<uint8_t>& out) {
  // INT64_MAX - 1, so that room + 1 in LoadBoundedBytes cannot overflow.
  return LoadBoundedBytes(path, INT64_MAX - 1, out) == LOAD_READ;
}

// ---- Banks ----

BankPtr CreateBank(int64_t size) { return std::make_shared<TBank>(std::max<int64_t>(0, size)); }

BankPtr LoadBank(const std::string& path) {
  std::vector<uint8_t> bytes;
  // Null for any outcome but LOAD_READ, a file too large or not on a disk included.
  if (!LoadBytes(path, bytes)) return nullptr;
  auto bank = std::make_shared<TBank>();
  bank->bytes = std::move(bytes);
  return bank;
}

int64_t BankSize(const BankPtr& bank) { return bank ? bank->Size() : 0; }

void ResizeBank(const BankPtr& bank, int64_t size) {
  // A negative size empties the bank.
  if (bank) bank->Resize(std::max<int64_t>(0, size));
}

// The range is checked first and throws. Read is called until `count` bytes are in or a Read
// returns 0 or less; the total may be short.
int64_t ReadBank(const BankPtr& bank, const StreamPtr& stream, int64_t offset, int64_t count) {
  CheckBankRange(bank, offset, count);
  if (!stream || count == 0) return 0;
  int64_t total = 0;
  while (total < count) {
    int64_t n = stream->Read(bank->Buf() + offset + total, count - total);
    if (n <= 0) break;
    total += n;
  }
  return total;
}

int64_t WriteBank(const BankPtr& bank, const StreamPtr& stream, int64_t offset, int64_t count) {
  CheckBankRange(bank, offset, count);
  if (!stream || count == 0) return 0;
  // A single Write: its result may be short.
  return stream->Write(bank->Buf() + offset, count);
}

void CopyBank(const BankPtr& src, int64_t srcOffset, const BankPtr& dst, int64_t dstOffset,
              int64_t count) {
  CheckBankRange(src, srcOffset, count);
  CheckBankRange(dst, dstOffset, count);
  // memmove, so overlapping ranges within one bank copy correctly.
  if (count > 0) std::memmove(dst->Buf() + dstOffset, src->Buf() + srcOffset, static_cast<size_t>(count));
}

int PeekByte(const BankPtr& bank, int64_t offset) {
  CheckBankRange(bank, offset, 1);
  return bank->bytes[static_cast<size_t>(offset)];
}

int PeekShort(const BankPtr& bank, int64_t offset) {
  CheckBankRange(bank, offset, 2);
  const uint8_t* p = bank->Buf() + offset;
  // Unsigned 0..65535, low byte first.
  return p[0] | (p[1] << 8);
}

int32_t PeekInt(const BankPtr& bank, int64_t offset) {
  CheckBankRange(bank, offset, 4);
  const uint8_t* p = bank->Buf() + offset;
  uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

void PokeByte(const BankPtr& bank, int64_t offset, int value) {
  CheckBankRange(bank, offset, 1);
  bank->bytes[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
}

void PokeShort(const BankPtr& bank, int64_t offset, int value) {
  CheckBankRange(bank, offset, 2);
  uint8_t* p = bank->Buf() + offset;
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

void PokeInt(const BankPtr& bank, int64_t offset, int32_t value) {
  CheckBankRange(bank, offset, 4);
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t* p = bank->Buf() + offset;
  // Low byte first, as WriteInt writes.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

StreamPtr CreateRamStream(const BankPtr& bank, bool readable, bool writable) {
  // A null bank gives a null stream.
  if (!bank) return nullptr;
  return std::make_shared<RamStream>(bank, readable, writable);
}

StreamPtr CreateRamStream(std::vector<uint8_t> bytes, bool readable, bool writable) {
  auto bank = std::make_shared<TBank>();
  bank->bytes = std::move(bytes);
  return std::make_shared<RamStream>(bank, readable, writable);
}

std::vector<uint8_t> RamStreamBytes(const StreamPtr& stream) {
  auto ram = std::dynamic_pointer_cast<RamStream>(stream);
  // A copy of the bank's bytes at this moment. A stream that is no RamStream gives an empty
  // vector.
  return ram ? ram->Bank()->bytes : std::vector<uint8_t>();
}

// ---- Text files ----

String DecodeText(const std::vector<uint8_t>& bytes) {
  const size_t n = bytes.size();
  String out;
  // FF FE marks little-endian UTF-16, and FE FF big-endian. Each pair becomes one code unit, so
  // surrogate pairs stay as two units.
  if (n >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff))) {
    const bool little = bytes[0] == 0xff;
    out.reserve((n - 2) / 2);
    // A last odd byte is not a whole character and is left out.
    for (size_t i = 2; i + 1 < n; i += 2) {
      unsigned lo = little ? bytes[i] : bytes[i + 1];
      unsigned hi = little ? bytes[i + 1] : bytes[i];
      out.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return out;
  }
  // A UTF-8 signature is dropped and the rest decoded as UTF-8. Without any mark, each byte
  // becomes the character of the same value.
  if (n >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    return FromUtf8(std::string(bytes.begin() + 3, bytes.end()));
  out.reserve(n);
  for (uint8_t b : bytes) out.push_back(static_cast<char16_t>(b));
  return out;
}

String LoadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!LoadBytes(path, bytes)) throw FrameworkError("Error reading file: " + path);
  return DecodeText(bytes);
}

String LoadText(const StreamPtr& stream) {
  if (!stream) throw FrameworkError(kReadError);
  return DecodeText(LoadBytes(stream));
}

std::vector<uint8_t> EncodeText(const String& text) {
  std::vector<uint8_t> out;
  // One byte per character when none passes 255; otherwise UTF-16 little-endian behind FF FE.
  bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 255; });
  // A one-byte text that begins like a signature would read back as something else: such a
  // text is written as UTF-16 as well.
  auto startsWith = [&text](std::u16string_view head) { return text.compare(0, head.size(), head) == 0; };
  // A text starting with ÿþ (U+00FF U+00FE) would read back as UTF-16. Written wide, it reads back
  // unchanged.
  if (startsWith(u"\u00ff\u00fe") || startsWith(u"\u00fe\u00ff") || startsWith(u"\u00ef\u00bb\u00bf"))
    wide = true;
  if (!wide) {
    out.reserve(text.size());
    for (char16_t c : text) out.push_back(static_cast<uint8_t>(c));
    return out;
  }
  out.reserve(2 + text.size() * 2);
  out.push_back(0xff);
  out.push_back(0xfe);
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xff));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

bool SaveText(const String& text, const std::string& path) {
  // Goes through SaveBytesSafely, as CopyFile does.
  return SaveBytesSafely(path, EncodeText(text));
}
