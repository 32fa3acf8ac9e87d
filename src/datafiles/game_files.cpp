#include "datafiles/game_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/files/files.h"
#include "platform/sound/sound.h"

const std::vector<const char*>& GameFiles() {
  static const std::vector<const char*> files = {
#include "datafiles/game_file_list.inc"
  };
  return files;
}

namespace {

using Bytes = std::vector<uint8_t>;

// Up to `n` bytes of the stream from `pos`; fewer where the file ends or a read fails.
Bytes ReadAt(const StreamPtr& stream, int64_t pos, int64_t n) {
  Bytes bytes(static_cast<size_t>(n));
  if (n <= 0 || stream->Seek(pos) != pos) return {};
  int64_t got = 0;
  while (got < n) {
    const int64_t step = stream->Read(bytes.data() + got, n - got);
    if (step <= 0) break;
    got += step;
  }
  bytes.resize(static_cast<size_t>(got));
  return bytes;
}

uint32_t Big32(const Bytes& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
         uint32_t{b[at + 3]};
}
uint32_t Big16(const Bytes& b, size_t at) { return (uint32_t{b[at]} << 8) | uint32_t{b[at + 1]}; }
bool Holds(const Bytes& b, size_t at, const char* text, size_t n) {
  return at + n <= b.size() && std::memcmp(b.data() + at, text, n) == 0;
}

// A window of the stream for walking a file's chunks or segments from its head: each read takes
// the window's size, where the walk has come to, so a file costs what is walked of it. The window
// starts small, for the headers at a file's head, and grows to kWindow for a longer walk.
class Walk {
 public:
  Walk(const StreamPtr& stream, int64_t size) : stream_(stream), size_(size) {}
  // The `n` bytes (at most 16) at `pos`; null when the file ends first.
  const uint8_t* At(int64_t pos, int64_t n) {
    if (pos < 0 || n > size_ - pos) return nullptr;
    if (pos < from_ || pos + n > from_ + static_cast<int64_t>(bytes_.size())) {
      from_ = pos;
      bytes_ = ReadAt(stream_, pos, std::min(window_, size_ - pos));
      window_ = std::min(2 * window_, kWindow);
      if (static_cast<int64_t>(bytes_.size()) < n) return nullptr;
    }
    return bytes_.data() + (pos - from_);
  }

 private:
  static constexpr int64_t kWindow = 65536;
  int64_t window_ = 1024;
  const StreamPtr& stream_;
  int64_t size_;
  int64_t from_ = 0;
  Bytes bytes_;
};

uint32_t Big32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t Big16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | uint32_t{p[1]}; }

bool PngWhole(const StreamPtr& stream, int64_t size) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR";
  static const char kEnd[] = "\0\0\0\0IEND\xae\x42\x60\x82";
  const Bytes head = ReadAt(stream, 0, 24);
  if (!Holds(head, 0, kSignature, 16) || Big32(head, 16) == 0 || Big32(head, 20) == 0) return false;
  // Nearly every PNG ends with its end chunk.
  if (size >= 24 + 12 && Holds(ReadAt(stream, size - 12, 12), 0, kEnd, 12)) return true;
  // Where more follows it, the end chunk is found as the loader finds it, chunk after chunk, and
  // what follows is left unread.
  Walk walk(stream, size);
  for (int64_t pos = 8;;) {
    const uint8_t* chunk = walk.At(pos, 8);
    if (!chunk || Big32(chunk) > 0x7fffffffu) return false;
    const int64_t end = pos + 12 + int64_t{Big32(chunk)};
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) return Big32(chunk) == 0 && end <= size;
    pos = end;
  }
}

// The position of the next marker at or after `pos` (its 0xff), as libjpeg finds one: other bytes
// before it are passed over, and so are fill bytes (0xff) before its code. -1 at the file's end.
int64_t NextMarker(Walk& walk, int64_t pos) {
  for (;; ++pos) {
    const uint8_t* at = walk.At(pos, 2);
    if (!at) return -1;
    if (at[0] == 0xff && at[1] != 0xff) return pos;
  }
}

// The marker codes that have no length after them: the restart markers and TEM.
bool Standalone(uint8_t code) { return (code >= 0xd0 && code <= 0xd7) || code == 0x01; }

// Where the segment of the marker at `pos` ends: after the marker alone, or after the length
// its segment gives; -1 for a length too short to be one.
int64_t PastSegment(Walk& walk, int64_t pos, uint8_t code) {
  if (Standalone(code)) return pos + 2;
  const uint8_t* length = walk.At(pos + 2, 2);
  if (!length || Big16(length) < 2) return -1;
  return pos + 2 + int64_t{Big16(length)};
}

// The end marker follows the frame header that ends at `from`: the segments are passed over by
// their lengths, and the coded data of each scan up to the marker after it (a coded 0xff is
// followed by 0, and the restart markers lie within). What follows the end marker is left unread.
bool JpegEndsAfter(Walk& walk, int64_t from) {
  bool inScan = false;
  for (int64_t pos = from;;) {
    if (inScan) {
      // In coded data, a 0xff followed by 0 is a coded byte, not a marker.
      const uint8_t* at = walk.At(pos, 2);
      if (!at) return false;
      if (at[0] != 0xff || at[1] == 0) {
        pos += at[0] == 0xff ? 2 : 1;
        continue;
      }
    }
    pos = NextMarker(walk, pos);
    if (pos < 0) return false;
    const uint8_t code = walk.At(pos, 2)[1];
    if (code == 0xd9) return true;
    if (code == 0xd8) return false;
    pos = PastSegment(walk, pos, code);
    if (pos < 0) return false;
    // A restart marker lies within a scan's coded data, which goes on after it.
    if (!Standalone(code)) inScan = code == 0xda;
  }
}

// The end marker lies in the last bytes after the frame header: the coded picture holds none.
bool JpegEndsInTail(const StreamPtr& stream, int64_t size, int64_t from) {
  constexpr int64_t kTail = 65536;
  from = std::max(from, size - kTail);
  // Nearly always in the last bytes: the last kilobyte is read first.
  const int64_t near = std::max(from, size - 1024);
  for (const int64_t start : {near, from}) {
    const Bytes tail = ReadAt(stream, start, size - start);
    for (size_t at = tail.size(); at-- > 1;)
      if (tail[at - 1] == 0xff && tail[at] == 0xd9) return true;
    if (start == from) break;
  }
  return false;
}

bool JpegWhole(const StreamPtr& stream, int64_t size) {
  if (size < 4 || !Holds(ReadAt(stream, 0, 3), 0, "\xff\xd8\xff", 3)) return false;
  // The markers up to the frame header, as libjpeg reads them.
  Walk walk(stream, size);
  for (int64_t pos = 2;;) {
    pos = NextMarker(walk, pos);
    if (pos < 0) return false;
    const uint8_t code = walk.At(pos, 2)[1];
    const bool frame = code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
    if (frame) {
      const uint8_t* header = walk.At(pos, 9);
      if (!header || Big16(header + 2) < 8 || Big16(header + 5) == 0 || Big16(header + 7) == 0)
        return false;
      const int64_t end = pos + 2 + int64_t{Big16(header + 2)};
      // Nearly every JPEG ends with its end marker, or has it in its last bytes; a camera may
      // write more after it (a film, megabytes of it), which the loader leaves unread.
      return JpegEndsInTail(stream, size, end) || JpegEndsAfter(walk, end);
    }
    // The start of a scan, or the file's start or end, before any frame header.
    if (code == 0xd8 || code == 0xd9 || code == 0xda) return false;
    pos = PastSegment(walk, pos, code);
    if (pos < 0) return false;
  }
}

bool OggWhole(const StreamPtr& stream, int64_t size) {
  constexpr size_t kPageHead = 27;
  if (!Holds(ReadAt(stream, 0, 5), 0, "OggS\0", 5)) return false;
  // A page holds at most 27 + 255 + 255 * 255 bytes, so the last one lies within the last 64 KB.
  // Nearly always within the last few kilobytes: those are read first. The page found is the
  // same either way: the one that starts last of those that end where the file ends.
  constexpr int64_t kTail = 65536;
  constexpr int64_t kNearTail = 8192;
  for (const int64_t length : {std::min(size, kNearTail), std::min(size, kTail)}) {
    const int64_t from = size - length;
    const Bytes tail = ReadAt(stream, from, length);
    if (static_cast<int64_t>(tail.size()) != length) return false;
    // Bytes of a packet may look like a page head by chance: only an intact page counts.
    for (size_t at = tail.size() >= kPageHead ? tail.size() - kPageHead + 1 : 0; at-- > 0;) {
      if (tail[at] == 'O' && OggPageLength(tail.data() + at, tail.size() - at) == tail.size() - at)
        return (tail[at + 5] & 0x04) != 0;
    }
    if (length == size) break;
  }
  return false;
}

bool FontWhole(const StreamPtr& stream, int64_t size) {
  const Bytes head = ReadAt(stream, 0, 12);
  if (head.size() < 12) return false;
  const uint32_t version = Big32(head, 0);
  if (version != 0x00010000u && !Holds(head, 0, "OTTO", 4) && !Holds(head, 0, "true", 4))
    return false;
  const uint32_t tables = Big16(head, 4);
  if (tables == 0 || 12 + 16 * int64_t{tables} > size) return false;
  const Bytes directory = ReadAt(stream, 12, 16 * int64_t{tables});
  if (directory.size() != 16 * size_t{tables}) return false;
  for (size_t t = 0; t < tables; ++t) {
    const int64_t offset = Big32(directory, 16 * t + 8);
    const int64_t length = Big32(directory, 16 * t + 12);
    if (offset + length > size) return false;
  }
  return true;
}

bool EndsWith(const std::string& text, const char* ending) {
  const size_t n = std::strlen(ending);
  return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

}  // namespace

bool GameFileWhole(const std::string& path) {
  const StreamPtr stream = ReadFile(path);  // null for one missing, unreadable or not plain
  if (!stream) return false;
  const int64_t size = stream->Size();
  bool whole = false;
  if (size > 0) {
    if (EndsWith(path, ".png") || EndsWith(path, ".jpg"))
      whole = Holds(ReadAt(stream, 0, 1), 0, "\x89", 1) ? PngWhole(stream, size) : JpegWhole(stream, size);
    else if (EndsWith(path, ".ogg"))
      whole = OggWhole(stream, size);
    else if (EndsWith(path, ".ttf"))
      whole = FontWhole(stream, size);
  }
  CloseFile(stream);
  return whole;
}

std::vector<std::string> DamagedGameFiles() {
  std::vector<std::string> damaged;
  for (const char* path : GameFiles())
    if (!GameFileWhole(path)) damaged.push_back(path);
  return damaged;
}
