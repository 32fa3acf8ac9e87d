// Files, folders, text files, streams and banks. Paths are byte strings; a path written with
// "\" is read as "/", and a path that does not exist as written is matched part by part
// without regard to letter case.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "platform/common/text.h"

// The path as it exists on disk (separators mended, letter case matched); the path with its
// separators mended when nothing matches.
std::string ResolvePath(const std::string& path);
// The mending is for the game's own data paths. A name found in a folder listing or in a file's
// contents is a name, not such a path: "..\..\notes.dat" in the profile folder is a file of
// that folder, and mended it would lead out of it. While a PathsAsWritten lives (on this thread),
// every path given to the functions of this file is taken exactly as written: "\" is part of a
// name, letter case is not matched, and StripDir, StripExt and ExtractDir cut at "/" only. The
// caller resolves the folder it lists before it makes one.
class PathsAsWritten {
 public:
  PathsAsWritten();
  ~PathsAsWritten();
  PathsAsWritten(const PathsAsWritten&) = delete;
  PathsAsWritten& operator=(const PathsAsWritten&) = delete;
};

enum FileKind : int { FILETYPE_NONE = 0, FILETYPE_FILE = 1, FILETYPE_DIR = 2 };
int FileType(const std::string& path);
// True for a regular file or a link to one. FileType calls a FIFO, a socket or a device a file
// too, but opening or reading one can wait for ever: readers open regular files only.
bool RegularFile(const std::string& path);
int64_t FileSize(const std::string& path);  // -1 when missing
// Creates a folder (and, with recurse, every missing parent). True when it exists afterwards;
// false with errno holding the first refusal's cause.
bool CreateDir(const std::string& path, bool recurse = false);
bool DeleteFile(const std::string& path);
bool DeleteDir(const std::string& path, bool recurse = false);
bool RenameFile(const std::string& from, const std::string& to);
bool CopyFile(const std::string& from, const std::string& to);
// Moves a file that could not be read out of the way, to path + ".bad" or the first free
// path + ".bad<n>" (n from 2), so it is never overwritten. False when it could not be moved.
bool MoveFileAside(const std::string& path, std::string& movedTo);
// What stands where a file the game keeps for the player (options, hiscores) belongs, before it
// is read: nothing, an empty regular file, a regular file with bytes in it (or one of the
// system's own, whose size says nothing: LoadBoundedBytes refuses it), or something that cannot
// be read as a file at all (a folder, a FIFO, a device, a link that loops or leads nowhere).
enum KeptFileState : int {
  KEPTFILE_MISSING = 0,
  KEPTFILE_EMPTY = 1,
  KEPTFILE_PRESENT = 2,
  KEPTFILE_NOT_A_FILE = 3
};
int KeptFileState(const std::string& path);
// A kept file that could not be read is moved aside (MoveFileAside), byte for byte, before
// anything replaces it, and the player is told: "The <what> file <path> could not be read
// (<reason>); it was moved to <aside> and <instead>." False, told "... nor moved aside; <instead
// when stuck>", when it could not be moved; the caller then leaves it where it is.
// `movedTo`, when given, receives where it went ("" when it was not moved).
bool KeepDamagedFileAside(const std::string& what, const std::string& path,
                          const std::string& reason, const std::string& instead,
                          const std::string& insteadWhenStuck, std::string* movedTo = nullptr);
std::string CurrentDir();
bool ChangeDir(const std::string& path);
// $HOME, without a trailing "/"; a relative HOME is taken against the folder the program was
// started in (NoteStartFolder), not the one it works in. Its characters are kept: paths under
// it are mended ("\" read as "/", letter case matched) only after the home folder's part.
std::string HomeDir();
// Notes the working folder as the one the program was started in; the start-up calls it before
// it enters the game's own folder.
void NoteStartFolder();
// An exclusive lock on the file at `path` (made when missing), held until the process ends: the
// system lets it go when the process ends, however it ends, so a crash never leaves it stuck.
enum FileLockState : int {
  LOCK_HELD = 0,         // this process holds it now
  LOCK_TAKEN = 1,        // another process holds it
  LOCK_UNAVAILABLE = 2,  // no lock file could be opened or locked
};
int HoldFileLock(const std::string& path);
// The lock of a folder that one process at a time may write in: an exclusive lock on the folder
// itself, which no file standing at a name in it can switch off, and the one on `lockFile` in it
// (HoldFileLock), which earlier versions of the program took. LOCK_TAKEN when another process
// holds either; LOCK_HELD when this one holds the folder's (the file's may be unavailable:
// a link, a file it may not open); LOCK_UNAVAILABLE when neither can be had (a file system
// without locks), errno then telling why the folder's could not.
int HoldFolderLock(const std::string& folder, const std::string& lockFile);
// The lock is held on the folder itself, which keeps it when the folder is deleted, moved away or
// replaced by another of its name: whether the path still names the folder this process locked
// (HoldFolderLock, asked with the same path).
enum LockedFolderStateKind : int {
  FOLDER_NOT_LOCKED = 0,   // this process holds no lock on a folder of that path
  FOLDER_STILL_THERE = 1,  // the path names the locked folder
  FOLDER_GONE = 2,         // nothing, no folder or another folder stands at the path now
  FOLDER_UNREADABLE = 3,   // the path could not be looked at (errno tells why): not known gone
};
int LockedFolderState(const std::string& folder);
// The same of the locked folder `path` lies in, or is (taken as written, "/" alone separating
// its parts); FOLDER_NOT_LOCKED when it lies in none.
int LockedFolderStateOf(const std::string& path);
// The state LockedFolderState answered last for `folder` (FOLDER_STILL_THERE before it was first
// asked; FOLDER_NOT_LOCKED when no lock is held on it), without a call to the disk: for a thread
// that must not wait on a disk that does not answer.
int LockedFolderStateAsLastSeen(const std::string& folder);
// A change the player asked for of one file (a delete, a new name), made only where it was asked:
// in the folder that holds the file, reached from the locked folder it lies in (HoldFolderLock)
// through the descriptor that holds that folder's lock, never through another folder put at the
// locked one's path since; a file in no locked folder is changed where its path leads. A new
// name never replaces what stands there: on a file system that offers neither a rename that
// replaces nothing nor a second name for a file (exFAT or FAT through FUSE), the name is looked
// at again right before a plain rename, and only what another program makes there in between is
// replaced. A new name that names the file already (another letter case of its name on a file
// system that ignores case) is reached through a third name, free in the same folder, the file
// put back where the second step cannot be made: a file system is never asked to rename a file
// to another name of itself. The path is taken as written ("/" alone separates its parts); the
// new name is a plain name of the same folder.
enum FileChange : int {
  CHANGE_MADE = 0,
  CHANGE_NAME_TAKEN = 1,   // something stands at the new name (letter case as written): kept
  CHANGE_FOLDER_GONE = 2,  // the locked folder is gone from its path (LockedFolderState): nothing
                           // is touched
  CHANGE_FAILED = 3,       // errno tells why
};
int DeleteFileInPlace(const std::string& path);
int RenameFileInPlace(const std::string& path, const std::string& newName);
namespace file_changes {
// For the tests: the ways of a rename that replaces nothing a file system refuses, refused as
// one that does not offer them refuses them, so that the change takes its other way: a rename
// that replaces nothing (a network file system: a second name is made instead), and also a
// second name for a file (exFAT or FAT through FUSE: the new name is looked at again right
// before a plain rename).
enum RenamesRefused : int {
  REFUSES_NOTHING = 0,
  REFUSES_NOREPLACE = 1,
  REFUSES_NOREPLACE_AND_LINKS = 2,
};
void RefuseRenamesWithoutReplacing(int refused);
// For the tests: `hook` (none: empty) runs in each change of a file once its folder was looked at
// and found, right before the file is deleted or renamed: another program's move of a folder at
// that moment.
void BeforeEachChange(std::function<void()> hook);
}  // namespace file_changes
namespace file_locks {
// For a process that runs several tests one after the other (headless::Restart): every lock this
// process holds (HoldFileLock, HoldFolderLock) is let go, as the end of a process lets them go.
void LetGoOfEveryLock();
}  // namespace file_locks

std::string StripDir(const std::string& path);  // "a/b/c.png" -> "c.png"
std::string StripExt(const std::string& path);  // "a/b/c.png" -> "a/b/c"
std::string ExtractDir(const std::string& path);  // "a/b/c.png" -> "a/b"
std::string ExtractExt(const std::string& path);  // "a/b/c.png" -> "png"

// Folder listing: every entry (including "." and ".."), then "".
class TDir;
using DirPtr = std::shared_ptr<TDir>;
DirPtr ReadDir(const std::string& path);  // null when the folder cannot be read
std::string NextFile(const DirPtr& dir);
void CloseDir(const DirPtr& dir);
// Sorted names of a folder's entries without "." and "..".
std::vector<std::string> LoadDir(const std::string& path);

// ---- Streams ---------------------------------------------------------------------------------
// Little-endian. Reading past the end raises FrameworkError("Error reading from stream").

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to n bytes, returns how many were read.
  virtual int64_t Read(void* buffer, int64_t n) = 0;
  virtual int64_t Write(const void* buffer, int64_t n) = 0;
  virtual int64_t Pos() const = 0;
  virtual int64_t Seek(int64_t pos) = 0;  // returns the new position
  virtual int64_t Size() const = 0;
  virtual bool Eof() const { return Pos() >= Size(); }
  virtual void Flush() {}
  virtual void Close() {}
};
using StreamPtr = std::shared_ptr<TStream>;

// Each is null when the path cannot be opened, or names a folder, a FIFO, a socket or a device.
StreamPtr ReadFile(const std::string& path);
// Told the path of every ReadFile and LoadBytes by path that finds no file to open (headless
// runs keep a record of them); null, the default, tells nobody.
void SetFailedOpenObserver(void (*observer)(const std::string& path));
StreamPtr WriteFile(const std::string& path);  // creates or truncates
StreamPtr OpenFile(const std::string& path);   // read and write
StreamPtr ReadStream(const std::string& path);
StreamPtr WriteStream(const std::string& path);
void CloseFile(const StreamPtr& stream);
void CloseStream(const StreamPtr& stream);
int64_t StreamPos(const StreamPtr& stream);
int64_t StreamSize(const StreamPtr& stream);
int64_t SeekStream(const StreamPtr& stream, int64_t pos);
bool Eof(const StreamPtr& stream);
void FlushStream(const StreamPtr& stream);
// Streams are little-endian already; returns the stream itself.
StreamPtr LittleEndianStream(const StreamPtr& stream);

int ReadByte(const StreamPtr& stream);   // 0..255
int ReadShort(const StreamPtr& stream);  // 0..65535
int32_t ReadInt(const StreamPtr& stream);
float ReadFloat(const StreamPtr& stream);
// Reads exactly n bytes (raises at the end of the stream).
void ReadBytes(const StreamPtr& stream, void* buffer, int64_t n);
std::string ReadLine(const StreamPtr& stream);  // without the line end; "" at the end
void WriteByte(const StreamPtr& stream, int value);
void WriteShort(const StreamPtr& stream, int value);
void WriteInt(const StreamPtr& stream, int32_t value);
void WriteFloat(const StreamPtr& stream, float value);
void WriteBytes(const StreamPtr& stream, const void* buffer, int64_t n);
void WriteLine(const StreamPtr& stream, const std::string& line);
// Reads a whole stream or regular file into bytes (empty on failure). By path, a file of the
// system's own (see LoadBoundedBytes) is not read.
std::vector<uint8_t> LoadBytes(const StreamPtr& stream);
bool LoadBytes(const std::string& path, std::vector<uint8_t>& out);
// Whether an open file lies on a disk, not on one of the file systems whose files the system
// makes up as they are read (process and kernel state): their sizes say nothing
// (/proc/self/pagemap reports 0 and gives gigabytes), and no file of a player's lives there.
bool OnADisk(int fd);
// A size as the player is told it: "4 MB", "1 GB", else in bytes.
std::string SizeText(int64_t bytes);
// What a bounded read of a file found.
enum LoadOutcome : int {
  LOAD_READ = 0,         // the whole file is in the bytes
  LOAD_NOT_OPENED = 1,   // missing, no regular file, or it could not be opened or read
  LOAD_TOO_LARGE = 2,    // it holds more bytes than the bound
  LOAD_NOT_ON_DISK = 3,  // a file of the system's own (in /proc, /sys, ...), not one on a disk
};
// Reads a whole regular file of at most `mostBytes` bytes. The file is checked through the
// descriptor it is read from, so nothing can take its place between the check and the read; a
// file that reports a small size but gives more (a file of the system's own) is cut off at the
// bound all the same. `out` is empty unless the outcome is LOAD_READ.
int LoadBoundedBytes(const std::string& path, int64_t mostBytes, std::vector<uint8_t>& out);
// Why a bounded read refused a file, as the player is told it ("it is larger than 4 MB"); empty
// for LOAD_READ.
std::string LoadOutcomeText(int outcome, int64_t mostBytes);
// Writes bytes to a temporary file in the same folder, flushes it and renames it over `path`;
// through a symbolic link, over the file the link leads to (the link stays). The new file keeps
// the old one's mode where the file system keeps modes; one that keeps none (FAT) still gets
// the bytes. False, with errno holding the cause (a read-only folder, a full disk, the file-size
// limit, ...), when the save failed: the file on disk is then as it was. `stage`, when given, is
// told how far the save has come (SaveStage), with `context`.
bool SaveBytesSafely(const std::string& path, const std::vector<uint8_t>& bytes,
                     void (*stage)(void* context, int stage) = nullptr, void* context = nullptr);
// Every temporary a save makes is named "<file>" + kSaveTemporaryMark + "save-" and six letters
// or digits; flushed whole, it is renamed to the same with "whole-" before it goes in place.
constexpr char kSaveTemporaryMark[] = ".mirethorn-";
// Whether the whole temporary at `temporary` is taken by the game's own reader of `file` (its
// path), read as that reader reads the file: within its bound, never past it. False, with `why`
// saying what keeps it from being read, otherwise.
using ReadsWhole = bool (*)(const std::string& file, const std::string& temporary,
                            std::string& why);
// Clears `folder` of the temporaries that saves cut short (a crash, a kill, a power cut before
// the rename) left there: regular files named as SaveBytesSafely names them, and nothing else.
// One flushed whole goes over its file when `readsWhole` says the file's reader takes it: on a
// file system where a rename over a file is not one step, it may be the only whole copy. One that
// is not taken (or with no `readsWhole`) is moved aside (MoveFileAside) and named
// (KeepDamagedFileAside); the file beside it stays. Only a process that alone writes in the
// folder (it holds its lock) may call it: another's save in progress would lose its temporary.
void RemoveCutShortSavesIn(const std::string& folder, ReadsWhole readsWhole);
// For an ending that will not wait for a save under way (its flush held by a disk that does not
// answer): removes the temporary of each save whose bytes are not yet flushed, which the next
// start would remove too, so that the file beside it stays as the last whole save left it and no
// temporary is left where no file is. A temporary flushed whole is never touched. A call to the
// disk: only on a thread that may wait on it.
void RemoveUnflushedTemporaries();
// How far a save of SaveBytesSafely has come: begun (the file is as it was), replaced (the file
// holds the new bytes, the folder not yet flushed), done, failed. Every save is also told to the
// one observer (the tests count saves by it).
enum SaveStage { SAVE_BEGUN, SAVE_REPLACED, SAVE_DONE, SAVE_FAILED };
void SetSaveObserver(void (*observer)(const std::string& file, int stage));

// ---- Banks -----------------------------------------------------------------------------------

class TBank {
 public:
  explicit TBank(int64_t size = 0) : bytes(static_cast<size_t>(size), 0) {}
  std::vector<uint8_t> bytes;
  int64_t Size() const { return static_cast<int64_t>(bytes.size()); }
  void Resize(int64_t size) { bytes.resize(static_cast<size_t>(size), 0); }
  uint8_t* Buf() { return bytes.data(); }
};
using BankPtr = std::shared_ptr<TBank>;

BankPtr CreateBank(int64_t size = 0);
BankPtr LoadBank(const std::string& path);  // null when unreadable
int64_t BankSize(const BankPtr& bank);
void ResizeBank(const BankPtr& bank, int64_t size);
// Reads up to count bytes from the stream into the bank at offset; returns the count read.
int64_t ReadBank(const BankPtr& bank, const StreamPtr& stream, int64_t offset, int64_t count);
int64_t WriteBank(const BankPtr& bank, const StreamPtr& stream, int64_t offset, int64_t count);
void CopyBank(const BankPtr& src, int64_t srcOffset, const BankPtr& dst, int64_t dstOffset,
              int64_t count);
// Peeks and pokes outside the bank raise FrameworkError.
int PeekByte(const BankPtr& bank, int64_t offset);
int PeekShort(const BankPtr& bank, int64_t offset);
int32_t PeekInt(const BankPtr& bank, int64_t offset);
void PokeByte(const BankPtr& bank, int64_t offset, int value);
void PokeShort(const BankPtr& bank, int64_t offset, int value);
void PokeInt(const BankPtr& bank, int64_t offset, int32_t value);

// A stream over memory: a bank, or bytes that the stream owns.
StreamPtr CreateRamStream(const BankPtr& bank, bool readable = true, bool writable = true);
StreamPtr CreateRamStream(std::vector<uint8_t> bytes, bool readable = true, bool writable = true);
// The bytes written to a RAM stream so far (for a stream made by CreateRamStream).
std::vector<uint8_t> RamStreamBytes(const StreamPtr& stream);

// ---- Text files ------------------------------------------------------------------------------

// Decodes by the first bytes: FF FE UTF-16 little-endian, FE FF UTF-16 big-endian, EF BB BF
// UTF-8; otherwise one byte per character. Raises FrameworkError when it cannot be read.
String LoadText(const std::string& path);
String LoadText(const StreamPtr& stream);
String DecodeText(const std::vector<uint8_t>& bytes);
// One byte per character, or UTF-16 little-endian after FF FE when a character is above 255.
std::vector<uint8_t> EncodeText(const String& text);
bool SaveText(const String& text, const std::string& path);
