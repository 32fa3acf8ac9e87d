// Files, folders, streams, banks and text files.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/errors.h"
#include "platform/common/text.h"
#include "platform/files/files.h"
#include "support/file_text.h"
#include "support/test_support.h"

namespace {

// The flushes this program asks of the kernel, seen on their way (fsync below): while a test
// watches a path, each is noted with what stood at that path as it came.
struct FlushSeen {
  bool folder;      // a folder's flush, else a file's
  dev_t device;     // what was flushed
  ino_t inode;
  off_t size;
  ino_t atPath;     // the inode that stood at the watched path as it came, 0 when none did
};
std::mutex flushesLock;
std::string flushWatchedPath;  // "" while no test watches
std::vector<FlushSeen> flushesSeen;

void NoteFlush(int fd) {
  std::lock_guard<std::mutex> hold(flushesLock);
  struct stat flushed, standing;
  if (flushWatchedPath.empty() || fstat(fd, &flushed) != 0) return;
  const bool stands = stat(flushWatchedPath.c_str(), &standing) == 0;
  flushesSeen.push_back({S_ISDIR(flushed.st_mode), flushed.st_dev, flushed.st_ino,
                         flushed.st_size, stands ? standing.st_ino : 0});
}

}  // namespace

// The executable's own fsync is found before the C library's, by the game's code too: it notes
// the flush for the test that watches, then asks the kernel as the C library would.
extern "C" int fsync(int fd) {
  NoteFlush(fd);
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

// A folder of a test that stands for one on exFAT or FAT through FUSE, in which the test makes the
// names a file shows under as hard links: a rename of a file to another name of itself writes its
// bytes from the second cluster on wrongly, as such a file system does. Where `oneEntry`, two
// names of one file that differ in letter case alone are the one entry that a file system that
// ignores case shows under both: it takes the new name of such a rename, and a rename or deletion
// of either name takes the other with it; else they are names of their own.
constexpr off_t kCluster = 4096;
std::atomic<bool> faultyFolderWatched{false};
struct {
  dev_t device;
  ino_t inode;
  bool oneEntry;
} faultyFolder;
// Another program's change, made right after the next rename or deletion in the faulty folder.
std::function<void()> afterTheNextChange;

void AnotherProgramsChange() {
  std::function<void()> change;
  change.swap(afterTheNextChange);
  if (change) change();
}

bool InFaultyFolder(int dirFd) {
  struct stat st;
  return faultyFolderWatched && fstat(dirFd, &st) == 0 && st.st_dev == faultyFolder.device &&
         st.st_ino == faultyFolder.inode;
}

int RenameAsTheKernelDoes(int fromDir, const char* from, int toDir, const char* to,
                          unsigned flags) {
  return static_cast<int>(syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

// The names of `inode` in `dirFd` other than `kept` that equal `name` without regard to case.
std::vector<std::string> OtherCasesOf(int dirFd, const char* name, const char* kept, ino_t inode) {
  std::vector<std::string> found;
  const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (std::strcmp(e->d_name, kept) != 0 && LowerPath(e->d_name) == LowerPath(name) &&
        fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == inode)
      found.emplace_back(e->d_name);
  }
  closedir(d);
  return found;
}

void DropOtherCasesOf(int dirFd, const char* name, const char* kept, ino_t inode) {
  if (!faultyFolder.oneEntry) return;
  for (const std::string& other : OtherCasesOf(dirFd, name, kept, inode))
    syscall(SYS_unlinkat, dirFd, other.c_str(), 0);
}

int RenameInTheFaultyFolder(int fromDir, const char* from, int toDir, const char* to,
                            unsigned flags) {
  if (!InFaultyFolder(fromDir) || !InFaultyFolder(toDir))
    return RenameAsTheKernelDoes(fromDir, from, toDir, to, flags);
  struct stat source, target;
  const bool sourceStands = fstatat(fromDir, from, &source, AT_SYMLINK_NOFOLLOW) == 0;
  if (sourceStands && !(flags & RENAME_NOREPLACE) && std::strcmp(from, to) != 0 &&
      fstatat(toDir, to, &target, AT_SYMLINK_NOFOLLOW) == 0 && target.st_ino == source.st_ino) {
    const int fd = openat(fromDir, from, O_WRONLY | O_CLOEXEC);
    const off_t past = std::max<off_t>(source.st_size - kCluster, 0);
    const std::vector<char> wrong(static_cast<size_t>(past), '?');
    if (fd >= 0) {
      const ssize_t written = pwrite(fd, wrong.data(), wrong.size(), kCluster);
      (void)written;
      close(fd);
    }
    if (faultyFolder.oneEntry) syscall(SYS_unlinkat, fromDir, from, 0);
    return 0;
  }
  const int renamed = RenameAsTheKernelDoes(fromDir, from, toDir, to, flags);
  if (renamed == 0 && sourceStands) DropOtherCasesOf(fromDir, from, to, source.st_ino);
  if (renamed == 0) AnotherProgramsChange();
  return renamed;
}

}  // namespace

// The executable's own renames and deletions by a folder's descriptor are found before the C
// library's, by the game's code too: in the faulty folder they do as its file system would.
extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to,
                         unsigned flags) noexcept {
  return RenameInTheFaultyFolder(fromDir, from, toDir, to, flags);
}
extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
  return RenameInTheFaultyFolder(fromDir, from, toDir, to, 0);
}
extern "C" int unlinkat(int dirFd, const char* name, int flags) noexcept {
  struct stat st;
  const bool stands = InFaultyFolder(dirFd) && fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  const int removed = static_cast<int>(syscall(SYS_unlinkat, dirFd, name, flags));
  if (removed == 0 && stands) DropOtherCasesOf(dirFd, name, "", st.st_ino);
  if (removed == 0 && stands) AnotherProgramsChange();
  return removed;
}

namespace {

std::string Home() { return test_support::TempHome(); }

void WriteRaw(const std::string& path, const std::vector<uint8_t>& bytes) {
  StreamPtr s = WriteFile(path);
  ASSERT_TRUE(s);
  WriteBytes(s, bytes.data(), static_cast<int64_t>(bytes.size()));
  CloseFile(s);
}

using test_support::FileBytes;
using test_support::Unreadable;

// The ways a file system may rename in place: with a rename that replaces nothing, with a second
// name made and the first taken away (it refuses the first), or with neither; the game's renames
// take the way the file system offers for as long as the refusal lives.
struct RenameRefusal {
  explicit RenameRefusal(int refused) { file_changes::RefuseRenamesWithoutReplacing(refused); }
  ~RenameRefusal() { file_changes::RefuseRenamesWithoutReplacing(file_changes::REFUSES_NOTHING); }
};
const struct {
  const char* name;
  int refused;
} kRenamingFileSystems[] = {
    {"renames", file_changes::REFUSES_NOTHING},
    {"links", file_changes::REFUSES_NOREPLACE},
    {"neither", file_changes::REFUSES_NOREPLACE_AND_LINKS},
};

TEST(Files, BackslashesAndLetterCaseStillFindTheFile) {
  ASSERT_TRUE(CreateDir(Home() + "/Data/Sub", true));
  WriteRaw(Home() + "/Data/Sub/Runes.TSC", {'x'});

  EXPECT_EQ(ResolvePath(Home() + "\\Data\\Sub\\Runes.TSC"), Home() + "/Data/Sub/Runes.TSC");
  EXPECT_EQ(ResolvePath(Home() + "/data/SUB/runes.tsc"), Home() + "/Data/Sub/Runes.TSC");
  EXPECT_EQ(FileType(Home() + "\\DATA\\sub\\RUNES.tsc"), FILETYPE_FILE);
  EXPECT_EQ(FileType(Home() + "/data/sub"), FILETYPE_DIR);
  EXPECT_EQ(FileSize(Home() + "/DATA/SUB/runes.tsc"), 1);
  ASSERT_TRUE(ReadFile(Home() + "/data/sub/runes.tsc"));

  // Relative paths too, and a new file in a folder written with the wrong case lands in it.
  ASSERT_TRUE(ChangeDir(Home()));
  EXPECT_EQ(ResolvePath("data\\sub\\RUNES.TSC"), "Data/Sub/Runes.TSC");
  EXPECT_EQ(ResolvePath("DATA/new.txt"), "Data/new.txt");
  EXPECT_EQ(ResolvePath("nothing\\here.txt"), "nothing/here.txt");
  EXPECT_EQ(FileType("missing.txt"), FILETYPE_NONE);
  EXPECT_EQ(FileSize("missing.txt"), -1);
  EXPECT_FALSE(ReadFile("missing.txt"));
  EXPECT_FALSE(ReadFile("Data"));  // a folder is not a readable file
}

TEST(Files, FoldersAreCreatedListedRenamedAndDeleted) {
  const std::string top = Home() + "/a";
  EXPECT_FALSE(CreateDir(top + "/b/c"));  // parents missing
  EXPECT_TRUE(CreateDir(top + "/b/c", true));
  EXPECT_TRUE(CreateDir(top + "/b/c", true));  // already there
  WriteRaw(top + "/b/z.dat", {1, 2});
  WriteRaw(top + "/b/y.dat", {3});
  EXPECT_EQ(LoadDir(top + "/b"), (std::vector<std::string>{"c", "y.dat", "z.dat"}));

  DirPtr dir = ReadDir(top + "/b");
  ASSERT_TRUE(dir);
  std::vector<std::string> names;
  for (std::string name = NextFile(dir); !name.empty(); name = NextFile(dir)) names.push_back(name);
  CloseDir(dir);
  EXPECT_EQ(names.size(), 5u);  // with "." and ".."
  EXPECT_FALSE(ReadDir(top + "/none"));

  EXPECT_TRUE(RenameFile(top + "/b/y.dat", top + "/b/z.dat"));  // replaces the target
  EXPECT_EQ(FileBytes(top + "/b/z.dat", Unreadable::kFails), (std::vector<uint8_t>{3}));
  EXPECT_TRUE(CopyFile(top + "/b/z.dat", top + "/copy.dat"));
  EXPECT_EQ(FileBytes(top + "/copy.dat", Unreadable::kFails), (std::vector<uint8_t>{3}));
  EXPECT_TRUE(DeleteFile(top + "/copy.dat"));
  EXPECT_FALSE(DeleteFile(top + "/copy.dat"));
  EXPECT_FALSE(DeleteFile(top + "/b"));
  EXPECT_FALSE(DeleteDir(top + "/b"));  // not empty
  EXPECT_TRUE(DeleteDir(top, true));
  EXPECT_EQ(FileType(top), FILETYPE_NONE);
  EXPECT_EQ(HomeDir(), Home());
  setenv("HOME", (Home() + "/").c_str(), 1);
  EXPECT_EQ(HomeDir(), Home());  // no trailing "/"
  setenv("HOME", Home().c_str(), 1);
}

TEST(Files, RenamingToAnotherLetterCaseOfTheSameNameTakesTheNewName) {
  const std::string dir = Home() + "/profiles";
  ASSERT_TRUE(CreateDir(dir));
  WriteRaw(dir + "/bob.dat", {7});
  EXPECT_TRUE(RenameFile(dir + "/bob.dat", dir + "/Bob.dat"));
  EXPECT_EQ(LoadDir(dir), (std::vector<std::string>{"Bob.dat"}));
  // The folder is still found by the letter-case rule; the name keeps its case as written.
  EXPECT_TRUE(RenameFile(Home() + "/PROFILES/bob.DAT", Home() + "/Profiles\\BOB.dat"));
  EXPECT_EQ(LoadDir(dir), (std::vector<std::string>{"BOB.dat"}));
  EXPECT_EQ(FileBytes(dir + "/BOB.dat", Unreadable::kFails), (std::vector<uint8_t>{7}));
  EXPECT_TRUE(RenameFile(dir + "/BOB.dat", dir + "/BOB.dat"));
  EXPECT_EQ(LoadDir(dir), (std::vector<std::string>{"BOB.dat"}));
}

// A rename in place replaces nothing, on a file system that renames so, on one that refuses to
// (where a second name is made, then the first taken away) and on one that offers neither (where
// the new name is looked at again right before a plain rename): a name taken, also by a link to
// nothing, is kept as it is, a free one is taken, and another letter case of the file's own name
// is taken as written.
TEST(Files, ARenameInPlaceNeverReplacesAFileWhicheverWayTheFileSystemRenames) {
  for (const auto& fs : kRenamingFileSystems) {
    SCOPED_TRACE(fs.name);
    const RenameRefusal refusal(fs.refused);
    const std::string dir = Home() + "/" + fs.name;
    ASSERT_TRUE(CreateDir(dir));
    WriteRaw(dir + "/ann.dat", {1});
    WriteRaw(dir + "/bob.dat", {2});
    ASSERT_EQ(symlink("nowhere", (dir + "/link.dat").c_str()), 0);
    EXPECT_EQ(RenameFileInPlace(dir + "/ann.dat", "bob.dat"), CHANGE_NAME_TAKEN);
    EXPECT_EQ(RenameFileInPlace(dir + "/ann.dat", "link.dat"), CHANGE_NAME_TAKEN);
    EXPECT_EQ(RenameFileInPlace(dir + "/ann.dat", "cid.dat"), CHANGE_MADE);
    EXPECT_EQ(RenameFileInPlace(dir + "/cid.dat", "Cid.dat"), CHANGE_MADE);
    EXPECT_EQ(RenameFileInPlace(dir + "/none.dat", "eve.dat"), CHANGE_FAILED);
    EXPECT_EQ(LoadDir(dir), (std::vector<std::string>{"Cid.dat", "bob.dat", "link.dat"}));
    EXPECT_EQ(FileBytes(dir + "/Cid.dat", Unreadable::kFails), (std::vector<uint8_t>{1}));
    EXPECT_EQ(FileBytes(dir + "/bob.dat", Unreadable::kFails), (std::vector<uint8_t>{2}));
    EXPECT_EQ(DeleteFileInPlace(dir + "/bob.dat"), CHANGE_MADE);
    EXPECT_EQ(DeleteFileInPlace(dir + "/bob.dat"), CHANGE_FAILED);
  }
}

// A rename to another letter case of the file's own name goes through a third name, free in the
// folder: the file system is never asked to rename the file to another name of itself, which on
// exFAT or FAT through FUSE writes its bytes wrongly. On such a file system (one entry under both
// names) the file then bears the new name alone; where the two are names of their own, both stay,
// as a rename between two names of one file leaves them. Whichever way the file system renames, the
// bytes are kept, no third name is left, and another file at a name that differs in letter case
// alone is still refused, also one that another program put there between the two steps: the
// file then goes back to its name.
TEST(Files, ARenameToAnotherLetterCaseOfItsNameGoesThroughAThirdNameAndKeepsTheBytes) {
  // A file of one byte made by its exact name (the game's own writer would find another letter
  // case of it).
  const auto MadeByItsExactName = [](const std::string& path, char byte) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && write(fd, &byte, 1) == 1;
    if (fd >= 0) close(fd);
    return written;
  };
  struct Watch {
    Watch(const std::string& dir, bool oneEntry) {
      struct stat st;
      EXPECT_EQ(stat(dir.c_str(), &st), 0);
      faultyFolder = {st.st_dev, st.st_ino, oneEntry};
      faultyFolderWatched = true;
    }
    ~Watch() {
      faultyFolderWatched = false;
      afterTheNextChange = nullptr;
    }
  };
  const struct {
    const char* name;
    bool oneEntry;
    std::vector<std::string> listed;
  } folders[] = {
      {"one entry under both cases", true, {"tess.dat"}},
      {"names of their own", false, {"Tess.dat", "tess.dat"}},
  };
  std::vector<uint8_t> bytes(3 * kCluster);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  for (const auto& fs : kRenamingFileSystems) {
    for (const auto& folder : folders) {
      SCOPED_TRACE(std::string(fs.name) + ", " + folder.name);
      const std::string dir = Home() + "/" + fs.name + "-" + (folder.oneEntry ? "one" : "own");
      ASSERT_TRUE(CreateDir(dir));
      WriteRaw(dir + "/Tess.dat", bytes);
      ASSERT_EQ(link((dir + "/Tess.dat").c_str(), (dir + "/tess.dat").c_str()), 0);
      const Watch watch(dir, folder.oneEntry);
      const RenameRefusal refusal(fs.refused);
      EXPECT_EQ(RenameFileInPlace(dir + "/Tess.dat", "tess.dat"), CHANGE_MADE);
      EXPECT_EQ(LoadDir(dir), folder.listed);
      EXPECT_EQ(FileBytes(dir + "/tess.dat", Unreadable::kFails), bytes);
      // Two files whose names differ in letter case alone (a file system that keeps case).
      WriteRaw(dir + "/Cid.dat", {1});
      ASSERT_TRUE(MadeByItsExactName(dir + "/cid.dat", 2));
      EXPECT_EQ(RenameFileInPlace(dir + "/Cid.dat", "cid.dat"), CHANGE_NAME_TAKEN);
      EXPECT_EQ(FileBytes(dir + "/Cid.dat", Unreadable::kFails), (std::vector<uint8_t>{1}));
      EXPECT_EQ(FileBytes(dir + "/cid.dat", Unreadable::kFails), (std::vector<uint8_t>{2}));
      if (folder.oneEntry) continue;
      // The second name replaced by another program's file once the first step was made.
      afterTheNextChange = [&dir, &MadeByItsExactName] {
        const std::string second = dir + "/tess.dat";
        if (syscall(SYS_unlinkat, AT_FDCWD, second.c_str(), 0) == 0) MadeByItsExactName(second, 9);
      };
      EXPECT_EQ(RenameFileInPlace(dir + "/Tess.dat", "tess.dat"), CHANGE_NAME_TAKEN);
      EXPECT_EQ(LoadDir(dir),
                (std::vector<std::string>{"Cid.dat", "Tess.dat", "cid.dat", "tess.dat"}));
      EXPECT_EQ(FileBytes(dir + "/Tess.dat", Unreadable::kFails), bytes);
      EXPECT_EQ(FileBytes(dir + "/tess.dat", Unreadable::kFails), (std::vector<uint8_t>{9}));
    }
  }
}

TEST(Files, PathPartsAreSplitOff) {
  struct Case {
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
    const char* stripped;
  };
  const Case cases[] = {
      {"a/b/c.png", "a/b", "c.png", "png", "a/b/c"},
      {"c.tar.gz", "", "c.tar.gz", "gz", "c.tar"},
      {"a.d/noext", "a.d", "noext", "", "a.d/noext"},
      {"/top.txt", "/", "top.txt", "txt", "/top"},
      {"gfx\\x.jpg", "gfx", "x.jpg", "jpg", "gfx\\x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractDir(c.path), c.dir) << c.path;
    EXPECT_EQ(StripDir(c.path), c.file) << c.path;
    EXPECT_EQ(ExtractExt(c.path), c.ext) << c.path;
    EXPECT_EQ(StripExt(c.path), c.stripped) << c.path;
  }
}

TEST(Files, ReadsPastTheEndRaise) {
  StreamPtr s = CreateRamStream(std::vector<uint8_t>{1, 2, 3});
  EXPECT_EQ(ReadShort(s), 0x0201);
  EXPECT_THROW(ReadInt(s), FrameworkError);  // only one byte left
  SeekStream(s, 2);
  EXPECT_EQ(ReadByte(s), 3);
  EXPECT_TRUE(Eof(s));
  try {
    ReadByte(s);
    FAIL() << "no error at the end of the stream";
  } catch (const FrameworkError& e) {
    EXPECT_STREQ(e.what(), "Error reading from stream");
  }

  const std::string path = Home() + "/short.bin";
  WriteRaw(path, {9, 8});
  StreamPtr f = ReadFile(path);
  ASSERT_TRUE(f);
  EXPECT_THROW(ReadInt(f), FrameworkError);
  SeekStream(f, 100);
  EXPECT_THROW(ReadByte(f), FrameworkError);
  uint8_t buf[4];
  SeekStream(f, 0);
  EXPECT_THROW(ReadBytes(f, buf, 3), FrameworkError);
}

TEST(Files, StreamsRoundTripLittleEndianValues) {
  auto check = [](const StreamPtr& s) {
    WriteInt(s, -123456789);
    WriteInt(s, 0x01020304);
    WriteShort(s, 0xBEEF);
    WriteByte(s, 0x1FF);  // the low byte
    WriteFloat(s, 2.5f);
    WriteLine(s, "line one\r");
    WriteLine(s, "two");
    EXPECT_EQ(StreamPos(s), 15 + 10 + 4);
    SeekStream(s, 0);
    EXPECT_EQ(ReadInt(s), -123456789);
    EXPECT_EQ(ReadInt(s), 0x01020304);
    EXPECT_EQ(ReadShort(s), 0xBEEF);
    EXPECT_EQ(ReadByte(s), 0xFF);
    EXPECT_EQ(ReadFloat(s), 2.5f);
    EXPECT_EQ(ReadLine(s), "line one");
    EXPECT_EQ(ReadLine(s), "two");
    EXPECT_EQ(ReadLine(s), "");
    EXPECT_TRUE(Eof(s));
  };
  StreamPtr ram = CreateRamStream(std::vector<uint8_t>{});
  check(ram);
  std::vector<uint8_t> bytes = RamStreamBytes(ram);
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8)),
            (std::vector<uint8_t>{4, 3, 2, 1}));

  StreamPtr file = OpenFile(Home() + "/rw.bin");
  ASSERT_TRUE(file);
  check(file);
  CloseFile(file);
  EXPECT_EQ(FileBytes(Home() + "/rw.bin", Unreadable::kFails), bytes);
}

TEST(Files, BanksPeekPokeAndRefuseOffsetsOutside) {
  BankPtr bank = CreateBank(8);
  PokeInt(bank, 0, 0x11223344);
  PokeShort(bank, 4, 0xA0B0);
  PokeByte(bank, 7, 300);
  EXPECT_EQ(PeekByte(bank, 0), 0x44);
  EXPECT_EQ(PeekInt(bank, 0), 0x11223344);
  EXPECT_EQ(PeekShort(bank, 4), 0xA0B0);
  EXPECT_EQ(PeekByte(bank, 7), 300 & 0xFF);
  EXPECT_THROW(PeekByte(bank, 8), FrameworkError);
  EXPECT_THROW(PeekInt(bank, 5), FrameworkError);
  EXPECT_THROW(PokeByte(bank, -1, 0), FrameworkError);
  EXPECT_THROW(CopyBank(bank, 4, bank, 6, 4), FrameworkError);

  BankPtr other = CreateBank(4);
  CopyBank(bank, 0, other, 0, 4);
  EXPECT_EQ(PeekInt(other, 0), 0x11223344);
  ResizeBank(other, 6);
  EXPECT_EQ(BankSize(other), 6);
  EXPECT_EQ(PeekInt(other, 0), 0x11223344);  // kept on resize

  // A stream over a bank reads its bytes; ReadBank takes what the stream has.
  StreamPtr over = CreateRamStream(bank);
  BankPtr dest = CreateBank(16);
  EXPECT_EQ(ReadBank(dest, over, 2, 10), 8);
  EXPECT_EQ(PeekInt(dest, 2), 0x11223344);
  EXPECT_THROW(ReadBank(dest, over, 10, 10), FrameworkError);
  StreamPtr out = CreateRamStream(std::vector<uint8_t>{});
  EXPECT_EQ(WriteBank(bank, out, 4, 4), 4);
  EXPECT_EQ(RamStreamBytes(out), (std::vector<uint8_t>{0xB0, 0xA0, 0, 0xFF & 300}));
}

TEST(Files, TextFilesDecodeByTheirFirstBytes) {
  struct Case {
    std::vector<uint8_t> bytes;
    String text;
  };
  const Case cases[] = {
      {{0xFF, 0xFE, 'h', 0, 0x42, 0x01}, u"h\u0142"},
      {{0xFE, 0xFF, 0, 'h', 0x01, 0x42}, u"h\u0142"},
      {{0xEF, 0xBB, 0xBF, 'a', 0xC5, 0x82}, u"a\u0142"},
      {{'a', 0xC5, 0x82}, u"a\u00c5\u0082"},  // no signature: one byte per character
      {{0xEF, 0xBB, 'x'}, u"\u00ef\u00bbx"},
      {{0xFF}, u"\u00ff"},
      {{}, u""},
      {{0xFF, 0xFE, 'a', 0, 'b'}, u"a"},  // a last odd byte is no character
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string path = Home() + "/t" + std::to_string(i++) + ".txt";
    WriteRaw(path, c.bytes);
    EXPECT_EQ(LoadText(path), c.text) << path;
    EXPECT_EQ(LoadText(CreateRamStream(c.bytes)), c.text) << path;
  }
  EXPECT_THROW(LoadText(Home() + "/missing.txt"), FrameworkError);
  EXPECT_THROW(LoadText(Home()), FrameworkError);  // a folder
}

TEST(Files, SaveTextWritesBytesOrUtf16AndReadsBack) {
  struct Case {
    String text;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {u"a\u00e9", {'a', 0xE9}},
      {u"a\u0142", {0xFF, 0xFE, 'a', 0, 0x42, 0x01}},
      {u"", {}},
      // One-byte texts that begin like a signature would not read back: written as UTF-16.
      {u"\u00ff\u00fe", {0xFF, 0xFE, 0xFF, 0, 0xFE, 0}},
      {u"\u00ef\u00bb\u00bf!", {0xFF, 0xFE, 0xEF, 0, 0xBB, 0, 0xBF, 0, '!', 0}},
  };
  for (const Case& c : cases) {
    const std::string path = Home() + "/saved.tsc";
    ASSERT_TRUE(SaveText(c.text, path));
    EXPECT_EQ(FileBytes(path, Unreadable::kFails), c.bytes);
    EXPECT_EQ(LoadText(path), c.text);
  }
}

TEST(Files, SaveBytesSafelyReplacesTheFileAndLeavesNoTemporary) {
  const std::string dir = Home() + "/safe";
  ASSERT_TRUE(CreateDir(dir));
  ASSERT_TRUE(SaveBytesSafely(dir + "/f.dat", {1, 2, 3}));
  ASSERT_TRUE(SaveBytesSafely(dir + "/f.dat", {4}));
  EXPECT_EQ(FileBytes(dir + "/f.dat", Unreadable::kFails), (std::vector<uint8_t>{4}));
  EXPECT_EQ(LoadDir(dir), (std::vector<std::string>{"f.dat"}));

  // A target that cannot be written fails and leaves everything as it was.
  ASSERT_TRUE(CreateDir(dir + "/taken"));
  EXPECT_FALSE(SaveBytesSafely(dir + "/taken", {5}));
  EXPECT_FALSE(SaveBytesSafely(dir + "/no/such/folder/f.dat", {5}));
  EXPECT_EQ(LoadDir(dir), (std::vector<std::string>{"f.dat", "taken"}));
  EXPECT_EQ(FileType(dir + "/taken"), FILETYPE_DIR);
}

TEST(Files, ASaveClearsTheTemporariesACutShortSaveOfTheSameFileLeft) {
  const std::string dir = Home() + "/cut";
  ASSERT_TRUE(CreateDir(dir));
  // Two saves killed before their rename, one of another file, names that only look alike, and
  // the player's own files named like temporaries of other programs.
  const std::string mark = ".mirethorn-save-";
  const std::vector<std::string> made = {"f.dat" + mark + "a1B2c3", "f.dat" + mark + "zzzzzz"};
  const std::vector<std::string> kept = {
      "f.dat" + mark + "short", "f.dat" + mark + "toolong1", "f.dat" + mark + "a1-2c3",
      "g.dat" + mark + "a1B2c3", "xf.dat" + mark + "a1B2c3", "f.dat.tmp-a1B2c3", "f.dat.tmp-notes1"};
  for (const std::string& name : made) ASSERT_TRUE(SaveBytesSafely(dir + "/" + name, {9}));
  for (const std::string& name : kept) ASSERT_TRUE(SaveBytesSafely(dir + "/" + name, {9}));
  ASSERT_TRUE(SaveBytesSafely(dir + "/f.dat", {1}));
  std::vector<std::string> left = kept;
  left.push_back("f.dat");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(LoadDir(dir), left);
}

// A save's bytes are on the disk before they take the file's place, and the rename that puts
// them there is on the disk before the save is done: a power cut at any moment leaves the old
// file or the new one whole, never one empty or torn.
TEST(Files, ASaveFlushesItsBytesBeforeTheyTakeTheFilesPlaceAndItsFolderAfter) {
  const std::string dir = Home() + "/flushed";
  ASSERT_TRUE(CreateDir(dir));
  const std::string path = dir + "/f.dat";
  struct stat folder;
  ASSERT_EQ(stat(dir.c_str(), &folder), 0);
  for (const char* save : {"a new file", "over the file"}) {
    SCOPED_TRACE(save);
    const std::vector<uint8_t> bytes(3000 + std::strlen(save), 7);
    {
      std::lock_guard<std::mutex> hold(flushesLock);
      flushWatchedPath = path;
      flushesSeen.clear();
    }
    const bool saved = SaveBytesSafely(path, bytes);
    std::vector<FlushSeen> flushes;
    {
      std::lock_guard<std::mutex> hold(flushesLock);
      flushWatchedPath.clear();
      flushes.swap(flushesSeen);
    }
    ASSERT_TRUE(saved) << std::strerror(errno);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const auto file = std::find_if(flushes.begin(), flushes.end(), [&st](const FlushSeen& f) {
      return !f.folder && f.device == st.st_dev && f.inode == st.st_ino;
    });
    ASSERT_TRUE(file != flushes.end()) << "the file in place was never flushed";
    EXPECT_EQ(file->size, static_cast<off_t>(bytes.size())) << "flushed before it was whole";
    EXPECT_NE(file->atPath, st.st_ino) << "flushed only once it had taken the file's place";
    EXPECT_TRUE(std::any_of(file, flushes.end(), [&folder, &st](const FlushSeen& f) {
      return f.folder && f.device == folder.st_dev && f.inode == folder.st_ino &&
             f.atPath == st.st_ino;
    })) << "the folder was not flushed once the file stood in it";
  }
}

// Every name a folder can hold can be saved again: the temporary beside it never passes the
// 255-byte limit of a name, and a later save still clears what a cut-short one left.
TEST(Files, AFileWithANameOfAnyLengthIsSavedAgain) {
  const std::string dir = Home() + "/long";
  ASSERT_TRUE(CreateDir(dir));
  for (size_t length : {size_t{240}, size_t{241}, size_t{244}, size_t{251}, size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'p') + ".dat";
    const std::string path = dir + "/" + name;
    WriteRaw(path, {1});
    ASSERT_TRUE(SaveBytesSafely(path, {2, 3})) << std::strerror(errno);
    EXPECT_EQ(FileBytes(path, Unreadable::kFails), (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(LoadDir(dir), (std::vector<std::string>{name}));
    ASSERT_TRUE(DeleteFile(path));
  }
}

// A file the player keeps as a link (into a synced folder, say) stays a link: the save goes to
// the file the link leads to, through every link of a chain, still by rename in that folder.
TEST(Files, ASaveThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  const std::string dir = Home() + "/linked";
  const std::string synced = Home() + "/synced";
  ASSERT_TRUE(CreateDir(dir));
  ASSERT_TRUE(CreateDir(synced));
  WriteRaw(synced + "/alice.dat", {1});
  ASSERT_EQ(chmod((synced + "/alice.dat").c_str(), 0600), 0);
  ASSERT_EQ(symlink("../synced/alice.dat", (dir + "/alice.dat").c_str()), 0);
  ASSERT_EQ(symlink("alice.dat", (dir + "/again.dat").c_str()), 0);
  for (const char* link : {"alice.dat", "again.dat"}) {
    SCOPED_TRACE(link);
    const std::vector<uint8_t> bytes = {static_cast<uint8_t>(link[1]), 9};
    ASSERT_TRUE(SaveBytesSafely(dir + "/" + link, bytes));
    struct stat st;
    ASSERT_EQ(lstat((dir + "/" + link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link became a plain file";
    EXPECT_EQ(FileBytes(synced + "/alice.dat", Unreadable::kFails), bytes);
    ASSERT_EQ(stat((synced + "/alice.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(LoadDir(dir), (std::vector<std::string>{"again.dat", "alice.dat"}));
  EXPECT_EQ(LoadDir(synced), (std::vector<std::string>{"alice.dat"}));
}

// Under a file-size limit (ulimit -f) a write that passes it fails like one on a full disk:
// the game goes on, the old file stays, the cause is told, and once the limit is lifted the
// next save goes through.
TEST(Files, AWriteTheFileSizeLimitStopsIsAFailedSaveThatKeepsTheOldFile) {
  const std::string dir = Home() + "/limit";
  ASSERT_TRUE(CreateDir(dir));
  const std::string path = dir + "/limited.dat";
  ASSERT_TRUE(SaveBytesSafely(path, {1, 2, 3}));
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  errno = 0;
  EXPECT_FALSE(SaveBytesSafely(path, std::vector<uint8_t>(4096, 7)));
  EXPECT_EQ(errno, EFBIG);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_EQ(FileBytes(path, Unreadable::kFails), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(LoadDir(dir), (std::vector<std::string>{"limited.dat"}));
  EXPECT_TRUE(SaveBytesSafely(path, std::vector<uint8_t>(4096, 7)));
  EXPECT_EQ(FileSize(path), 4096);
}

// A FIFO, a link that loops or a device in a file's place is neither read nor written
// nor replaced: opening a FIFO with no writer would wait for ever.
TEST(Files, OnlyRegularFilesAreOpenedReadOrReplaced) {
  const std::string dir = Home() + "/odd";
  ASSERT_TRUE(CreateDir(dir));
  const std::string fifo = dir + "/pipe.dat";
  const std::string loop = dir + "/loop.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("loop.dat", loop.c_str()), 0);
  for (const std::string& path : {fifo, loop, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(RegularFile(path));
    EXPECT_FALSE(ReadFile(path));
    EXPECT_FALSE(OpenFile(path));
    EXPECT_FALSE(WriteFile(path));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(LoadBytes(path, bytes));
    EXPECT_FALSE(LoadBank(path));
    EXPECT_THROW(LoadText(path), FrameworkError);
    if (path != "/dev/null") {
      EXPECT_FALSE(SaveBytesSafely(path, {1, 2}));
    }
  }
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
  ASSERT_EQ(lstat(loop.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(LoadDir(dir), (std::vector<std::string>{"loop.dat", "pipe.dat"}));

  // A regular file, and a link to one, still are.
  const std::string file = dir + "/plain.dat";
  ASSERT_TRUE(SaveBytesSafely(file, {7}));
  ASSERT_EQ(symlink("plain.dat", (dir + "/link.dat").c_str()), 0);
  EXPECT_TRUE(RegularFile(file));
  EXPECT_TRUE(RegularFile(dir + "/link.dat"));
  EXPECT_EQ(FileBytes(dir + "/link.dat", Unreadable::kFails), (std::vector<uint8_t>{7}));
  EXPECT_TRUE(OpenFile(file));
}

}  // namespace

// A locked folder keeps its lock wherever it goes: whether its path still names it is told
// apart from a folder deleted, moved away, or replaced by another of the same name.
TEST(Files, ALockedFolderIsToldFromWhatNowStandsAtItsPath) {
  struct Change {
    const char* name;
    void (*change)(const std::string& folder);
    int state;
  };
  const Change changes[] = {
      {"left as it is", [](const std::string&) {}, FOLDER_STILL_THERE},
      {"a file written in it", [](const std::string& f) { SaveText(u"x", f + "/new.txt"); },
       FOLDER_STILL_THERE},
      {"deleted", [](const std::string& f) { DeleteDir(f, true); }, FOLDER_GONE},
      {"moved", [](const std::string& f) { RenameFile(f, f + "-moved"); }, FOLDER_GONE},
      {"replaced",
       [](const std::string& f) {
         RenameFile(f, f + "-old");
         CreateDir(f);
       },
       FOLDER_GONE},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    const std::string folder = test_support::TempHome() + "/locked-" + c.name;
    ASSERT_TRUE(CreateDir(folder));
    EXPECT_EQ(LockedFolderState(folder), FOLDER_NOT_LOCKED);
    ASSERT_EQ(HoldFolderLock(folder, folder + "/running.lock"), LOCK_HELD);
    EXPECT_EQ(LockedFolderState(folder), FOLDER_STILL_THERE);
    c.change(folder);
    EXPECT_EQ(LockedFolderState(folder), c.state);
  }
}
