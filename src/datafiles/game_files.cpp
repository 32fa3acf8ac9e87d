#include "datafiles/game_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/sound.h"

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

bool PngWhole(const StreamPtr& stream, int64_t size) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR";
  static const char kEnd[] = "\0\0\0\0IEND\xae\x42\x60\x82";
  const Bytes head = ReadAt(stream, 0, 24);
  if (!Holds(head, 0, kSignature, 16) || Big32(head, 16) == 0 || Big32(head, 20) == 0) return false;
  return size >= 24 + 12 && Holds(ReadAt(stream, size - 12, 12), 0, kEnd, 12);
}

// The end marker lies in the last bytes after the frame header: the coded picture holds none,
// and a camera may write more after it (a picture of the picture, a film), which the loader
// leaves unread.
bool JpegEnds(const StreamPtr& stream, int64_t size, int64_t from) {
  constexpr int64_t kTail = 65536;
  from = std::max(from, size - kTail);
  const Bytes tail = ReadAt(stream, from, size - from);
  for (size_t at = tail.size(); at-- > 1;)
    if (tail[at - 1] == 0xff && tail[at] == 0xd9) return true;
  return false;
}

bool JpegWhole(const StreamPtr& stream, int64_t size) {
  if (size < 4 || !Holds(ReadAt(stream, 0, 3), 0, "\xff\xd8\xff", 3)) return false;
  // The segments up to the frame header; a file with more than this many before it is taken as
  // damaged rather than read on.
  constexpr int kMostSegments = 64;
  int64_t pos = 2;
  for (int i = 0; i < kMostSegments; ++i) {
    const Bytes seg = ReadAt(stream, pos, 9);
    if (seg.size() < 4 || seg[0] != 0xff) return false;
    const uint8_t marker = seg[1];
    if (marker == 0xff) {  // a fill byte before a marker
      ++pos;
      continue;
    }
    const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                       marker != 0xcc;
    if (frame)
      return seg.size() == 9 && Big16(seg, 5) != 0 && Big16(seg, 7) != 0 &&
             JpegEnds(stream, size, pos + 9);
    // Markers without a length, and the start of the scan, come only after the frame header.
    if (marker == 0xd8 || marker == 0xd9 || marker == 0xda || marker == 0x01 ||
        (marker >= 0xd0 && marker <= 0xd7))
      return false;
    const uint32_t length = Big16(seg, 2);
    if (length < 2) return false;
    pos += 2 + int64_t{length};
    if (pos >= size) return false;
  }
  return false;
}

bool OggWhole(const StreamPtr& stream, int64_t size) {
  constexpr size_t kPageHead = 27;
  if (!Holds(ReadAt(stream, 0, 5), 0, "OggS\0", 5)) return false;
  // A page holds at most 27 + 255 + 255 * 255 bytes, so the last one lies within the last 64 KB.
  constexpr int64_t kTail = 65536;
  const int64_t from = size > kTail ? size - kTail : 0;
  const Bytes tail = ReadAt(stream, from, size - from);
  if (static_cast<int64_t>(tail.size()) != size - from) return false;
  // Bytes of a packet may look like a page head by chance: only an intact page counts.
  for (size_t at = tail.size() >= kPageHead ? tail.size() - kPageHead + 1 : 0; at-- > 0;) {
    if (tail[at] == 'O' && OggPageLength(tail.data() + at, tail.size() - at) == tail.size() - at)
      return (tail[at + 5] & 0x04) != 0;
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
