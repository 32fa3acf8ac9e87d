// A picture or sound file read where it lies, a piece at a time, rather than copied into memory
// whole: a photo or a song of any length costs what is decoded of it, not its file's size.
//
// Only a plain file on a disk is opened, and only up to kMostMediaBytes: a link into /proc or
// /sys (whose files tell no size and can be read for ever), a FIFO, a device or a folder is
// refused as "not a plain file", a larger file as past the bound. What was wrong is kept in
// words a notice can show.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The largest picture or song file read: 1 GiB, far past any photo (a 108-megapixel camera's
// PNG is some 300 MB) or song (two hours at 320 kbit/s are 290 MB) a player could mean.
constexpr int64_t kMostMediaBytes = int64_t{1} << 30;

class MediaFile {
 public:
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;
  ~MediaFile();

  // The file at `path` (resolved as every reader resolves it), or null with `problem` saying
  // why ("it is not there", "it is not a plain file", "it is larger than 1 GB", or the
  // system's words). `most` bounds the size (tests pass a smaller one).
  static std::shared_ptr<MediaFile> Open(const std::string& path, std::string* problem,
                                         int64_t most = kMostMediaBytes);
  int64_t Size() const { return size_; }
  // Up to `n` bytes from `pos`; fewer only at the end of the file as it was opened (or where it
  // has since been cut), 0 past it or on a read error. Safe from several threads at once.
  size_t ReadAt(int64_t pos, void* buffer, size_t n) const;

 private:
  MediaFile(int fd, int64_t size) : fd_(fd), size_(size) {}
  int fd_;
  int64_t size_;
};
using MediaFilePtr = std::shared_ptr<MediaFile>;

// Reads a MediaFile front to back, for decoders that want a cursor.
struct MediaCursor {
  const MediaFile* file = nullptr;
  int64_t pos = 0;
  size_t Read(void* buffer, size_t n) {
    const size_t got = file->ReadAt(pos, buffer, n);
    pos += static_cast<int64_t>(got);
    return got;
  }
};

namespace media_reads {

// media_file.cpp, for the tests of the mixer: the reads of media files made by a thread in a
// mixing pass (none are), and a wait before every read, as a slow disk would make it.
int64_t MediaReadsWhileMixing();
void SetMediaReadDelay(int32_t ms);
// A disk that stops answering at byte `from` of every media file (-1: it answers again): the
// bytes of a read before it come, a read from it on waits. The reads waiting now, and the lowest
// place read since the stall ended (the largest int64_t before any).
void StallMediaReads(int64_t from);
int MediaReadsStalled();
int64_t LowestMediaReadAfterStall();

}  // namespace media_reads
