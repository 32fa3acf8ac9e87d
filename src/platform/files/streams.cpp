// Streams over POSIX: a stream over a C file, a stream over memory, and reading and writing them.
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/common/errors.h"
#include "platform/files/files_internal.h"

namespace files_internal {

// Thrown by ReadExactly, and so by every ReadByte, ReadShort, ReadInt, ReadFloat and ReadBytes,
// when fewer bytes come than asked or the stream is null.
const char kReadError[] = "Error reading from stream";

}  // namespace files_internal

namespace {

using files_internal::kReadError;

// Set by SetFailedOpenObserver; null means nobody is told. ReadFile and LoadBoundedBytes call it
// with the path as the caller gave it, not the resolved one. WriteFile and OpenFile never do.
void (*g_failedOpenObserver)(const std::string&) = nullptr;

void NoteFailedOpen(const std::string& path) {
  if (g_failedOpenObserver) g_failedOpenObserver(path);
}
const char kWriteError[] = "Error writing to stream";

// ---- A stream over a C file ----

class FileStream : public TStream {
 public:
  // Owns `f` from here on: the destructor closes it unless Close already has.
  explicit FileStream(FILE* f) : file_(f) {}
  ~FileStream() override { Close(); }

  // Returns fread's count, which may be short at the end of the file or on an error; ReadExactly
  // turns a short count into a throw.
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
  // A negative position becomes 0. Both flags are cleared because fseeko is itself the positioning
  // call that Switch would otherwise add before the next change of direction.
  int64_t Seek(int64_t pos) override {
    if (!file_) return -1;
    if (pos < 0) pos = 0;
    fseeko(file_, static_cast<off_t>(pos), SEEK_SET);
    writing_ = false;
    reading_ = false;
    return Pos();
  }
  // Flushes first so that bytes still in the C buffer count in the size fstat reports; 0 when
  // closed or when fstat fails.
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
  // Nulling `file_` makes a second Close, and the destructor after an explicit Close, do nothing.
  void Close() override {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }

 private:
  // A C stream needs a positioning call between reading and writing.
  void Switch(bool toWrite) {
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
  // The bank is shared: writes through this stream are seen by anyone else holding it. The flags
  // only gate Read and Write, never Seek or Size.
  RamStream(BankPtr bank, bool readable, bool writable)
      : bank_(std::move(bank)), readable_(readable), writable_(writable) {}

  int64_t Read(void* buffer, int64_t n) override {
    if (!readable_ || n <= 0) return 0;
    // Clamped at 0 in case the bank shrank below `pos_`. Example: size 10, pos 8, n 5 gives count
    // 2, and pos ends at 10.
    int64_t avail = std::max<int64_t>(0, bank_->Size() - pos_);
    int64_t count = std::min(n, avail);
    if (count > 0) std::memcpy(buffer, bank_->Buf() + pos_, static_cast<size_t>(count));
    pos_ += count;
    return count;
  }
  int64_t Write(const void* buffer, int64_t n) override {
    if (!writable_ || n <= 0) return 0;
    // The bank grows to hold the write. Example: size 4, pos 2, a write of 5 resizes it to 7.
    // Since Seek never goes past Size, growth never leaves a gap.
    if (pos_ + n > bank_->Size()) bank_->Resize(pos_ + n);
    std::memcpy(bank_->Buf() + pos_, buffer, static_cast<size_t>(n));
    pos_ += n;
    return n;
  }
  int64_t Pos() const override { return pos_; }
  int64_t Seek(int64_t pos) override {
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

// Null when fopen fails; callers pass that on as a failed open.
StreamPtr OpenC(const std::string& path, const char* mode) {
  FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return nullptr;
  return std::make_shared<FileStream>(f);
}

// Nothing is asked for n <= 0, even of a null stream. A short read throws, with its bytes already
// consumed.
void ReadExactly(const StreamPtr& stream, void* buffer, int64_t n) {
  if (n <= 0) return;
  if (!stream || stream->Read(buffer, n) != n) throw FrameworkError(kReadError);
}

void WriteExactly(const StreamPtr& stream, const void* buffer, int64_t n) {
  if (n <= 0) return;
  if (!stream || stream->Write(buffer, n) != n) throw FrameworkError(kWriteError);
}

}  // namespace

// Only exact multiples take the larger unit: 3 << 30 gives "3 GB", 1536 << 20 gives "1536 MB", and
// 1000 gives "1000 bytes".
std::string SizeText(int64_t bytes) {
  if (bytes >= (int64_t{1} << 30) && bytes % (int64_t{1} << 30) == 0)
    return std::to_string(bytes >> 30) + " GB";
  if (bytes >= (int64_t{1} << 20) && bytes % (int64_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

// ---- Streams ----

void SetFailedOpenObserver(void (*observer)(const std::string& path)) {
  g_failedOpenObserver = observer;
}

// Only a regular file is opened, so a folder or a device reads as a failed open, and the observer
// hears of it.
StreamPtr ReadFile(const std::string& path) {
  std::string p = ResolvePath(path);
  StreamPtr stream = RegularFile(p) ? OpenC(p, "rb") : nullptr;
  if (!stream) NoteFailedOpen(path);
  return stream;
}

// An existing folder or device is refused; otherwise "wb" creates the file or cuts it to nothing.
StreamPtr WriteFile(const std::string& path) {
  std::string p = ResolvePath(path);
  if (FileType(p) != FILETYPE_NONE && !RegularFile(p)) return nullptr;
  return OpenC(p, "wb");
}

// An existing file keeps its bytes ("r+b"); a missing one is made empty ("w+b"). Both can be read
// and written.
StreamPtr OpenFile(const std::string& path) {
  std::string p = ResolvePath(path);
  const bool exists = FileType(p) != FILETYPE_NONE;
  if (exists && !RegularFile(p)) return nullptr;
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
bool Eof(const StreamPtr& stream) { return !stream || stream->Eof(); }
void FlushStream(const StreamPtr& stream) {
  if (stream) stream->Flush();
}
// The same stream comes back: every number is already read and written low byte first.
StreamPtr LittleEndianStream(const StreamPtr& stream) { return stream; }

int ReadByte(const StreamPtr& stream) {
  uint8_t b;
  ReadExactly(stream, &b, 1);
  return b;
}

// Unsigned, 0 to 65535. Example: bytes 0x34 then 0x12 give 0x1234.
int ReadShort(const StreamPtr& stream) {
  uint8_t b[2];
  ReadExactly(stream, b, 2);
  return b[0] | (b[1] << 8);
}

// Assembled unsigned, so no signed shift overflows, then cast: bytes FF FF FF FF give -1.
int32_t ReadInt(const StreamPtr& stream) {
  uint8_t b[4];
  ReadExactly(stream, b, 4);
  uint32_t v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return static_cast<int32_t>(v);
}

// The four bytes are the float's bits as stored, not a converted integer.
float ReadFloat(const StreamPtr& stream) {
  uint32_t bits = static_cast<uint32_t>(ReadInt(stream));
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void ReadBytes(const StreamPtr& stream, void* buffer, int64_t n) { ReadExactly(stream, buffer, n); }

// Reads one byte at a time until '\n' or until a read returns anything but 1, and drops one
// trailing '\r'. At the end of a stream it returns an empty string, the same as for an empty line.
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

// Only the low eight bits are written: 300 writes 44.
void WriteByte(const StreamPtr& stream, int value) {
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

// Always ends with '\n' alone, which ReadLine reads back whether or not '\r' preceded it.
void WriteLine(const StreamPtr& stream, const std::string& line) {
  WriteExactly(stream, line.data(), static_cast<int64_t>(line.size()));
  WriteExactly(stream, "\n", 1);
}

// Reads until Read returns 0 or less, so an error and the end look alike; the 64 KB buffer is on
// the stack.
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

// Every failure leaves `out` empty; only LOAD_READ leaves bytes in it.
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
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  // What is read is what is judged: the descriptor's own file.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return LOAD_NOT_OPENED;
  // A regular file that OnADisk refuses is told apart from one that cannot be opened.
  if (!OnADisk(fd)) return LOAD_NOT_ON_DISK;
  // A negative bound counts as 0, so only an empty file loads.
  const int64_t most = std::max<int64_t>(mostBytes, 0);
  // A file already larger than the bound is refused before any byte is read.
  if (st.st_size > most) return LOAD_TOO_LARGE;
  out.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  for (;;) {
    // One byte past the bound tells a file that grew (or lied about its size) from one that ends.
    const int64_t room = most - static_cast<int64_t>(out.size());
    // Example: bound 100 with 100 bytes held leaves room 0, so one byte is asked. A byte read
    // means the file grew (LOAD_TOO_LARGE); 0 means it ended (LOAD_READ).
    const size_t ask = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(sizeof buf), room + 1));
    ssize_t n = ::read(fd, buf, ask);
    if (n < 0) {
      // A read cut short by a signal is asked again; any other error counts as not opened.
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

// Empty for LOAD_READ; any code not named here reads as a file that cannot be opened.
std::string LoadOutcomeText(int outcome, int64_t mostBytes) {
  switch (outcome) {
    case LOAD_READ: return {};
    case LOAD_TOO_LARGE: return "it is larger than " + SizeText(mostBytes);
    case LOAD_NOT_ON_DISK: return "it is no file on a disk";
    default: return "the file cannot be opened";
  }
}

// The bound is one below INT64_MAX so that `room + 1` in LoadBoundedBytes cannot overflow.
bool LoadBytes(const std::string& path, std::vector<uint8_t>& out) {
  return LoadBoundedBytes(path, INT64_MAX - 1, out) == LOAD_READ;
}

// ---- Streams over a bank ----

StreamPtr CreateRamStream(const BankPtr& bank, bool readable, bool writable) {
  // A null bank gives a null stream, which every free function here treats as failed or empty.
  if (!bank) return nullptr;
  return std::make_shared<RamStream>(bank, readable, writable);
}

// The new bank owns the moved bytes; only the stream holds it.
StreamPtr CreateRamStream(std::vector<uint8_t> bytes, bool readable, bool writable) {
  auto bank = std::make_shared<TBank>();
  bank->bytes = std::move(bytes);
  return std::make_shared<RamStream>(bank, readable, writable);
}

// Returns a copy of the bank's bytes; a null stream or one not over memory gives an empty vector.
std::vector<uint8_t> RamStreamBytes(const StreamPtr& stream) {
  auto ram = std::dynamic_pointer_cast<RamStream>(stream);
  return ram ? ram->Bank()->bytes : std::vector<uint8_t>();
}
