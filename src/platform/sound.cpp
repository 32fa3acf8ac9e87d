// Sounds, channels and the mixer.
//
// A short sound is decoded whole with libvorbisfile and converted once to the mixer's format
// (44100 Hz, stereo, signed 16-bit). A longer one (a song, a voice, many effects) is kept as its
// Ogg file and each channel playing it decodes it as it goes, to the very samples a whole
// decoding gives: loading stays quick and a song costs its file's size, not ten times that; a
// file of more than a few megabytes is read where it lies, so that a song of hours costs no
// more than one of minutes, and a feeder thread decodes it ahead of each channel playing it: the
// mixing pass never reads a file. A chain of streams plays one after the other. A channel is a
// small state record shared by the game's handle and the mixer: the mixer keeps every started
// channel until it ends or is stopped, so a channel plays on when the game drops its handle. The
// SDL audio callback and MixAudio run the same mixing pass, and headless runs move the channels
// on by the virtual clock with it; one mutex guards the channel records.
#include "platform/sound.h"

#include <SDL.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/media_file.h"
#include "platform/internal.h"

// ---- Decoding ---------------------------------------------------------------------------------

// A sound's Ogg file: kept in memory, or (a large one) read where it lies as it plays.
struct OggSource {
  std::vector<uint8_t> bytes;
  MediaFilePtr file;
  int64_t Size() const { return file ? file->Size() : static_cast<int64_t>(bytes.size()); }
  size_t ReadAt(int64_t pos, void* dst, size_t n) const {
    if (file) return file->ReadAt(pos, dst, n);
    if (pos < 0 || pos >= Size()) return 0;
    n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), Size() - pos));
    std::memcpy(dst, bytes.data() + pos, n);
    return n;
  }
};

// A sound kept encoded. `frames` is its length at the mixer's rate as its pages tell it.
struct EncodedSound {
  OggSource source;
  bool loop = false;  // resampled towards the first frame at the end
};

size_t OggPageLength(const uint8_t* p, size_t left) {
  if (left < 27 || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return 0;
  const size_t headerLen = 27 + static_cast<size_t>(p[26]);
  if (left < headerLen) return 0;
  size_t bodyLen = 0;
  for (size_t i = 27; i < headerLen; ++i) bodyLen += p[i];
  if (left - headerLen < bodyLen) return 0;
  unsigned char header[27 + 255];
  std::memcpy(header, p, headerLen);
  ogg_page page{header, static_cast<long>(headerLen), const_cast<uint8_t*>(p + headerLen),
                static_cast<long>(bodyLen)};
  ogg_page_checksum_set(&page);
  if (std::memcmp(header + 22, p + 22, 4) != 0) return 0;
  return headerLen + bodyLen;
}

namespace {

// Sounds this long or longer (at the mixer's rate) are kept encoded when their file is one
// whole stream: a second of sound costs more to decode than a channel's start does to open the
// decoder.
constexpr int64_t kStreamFrames = 1LL * kMixRate;
// A damaged file, or a chain of streams, is kept encoded too once it is this long: its pages may
// tell its length wrong, which only a whole decoding finds out. A shorter one is decoded whole
// (what comes before the damage).
constexpr int64_t kDamagedStreamFrames = 60LL * kMixRate;
// The most frames decoded whole: five minutes, about 53 MB of samples. A sound that its pages
// called short and that decodes longer is kept encoded after all.
constexpr int64_t kMostWholeFrames = 5LL * 60 * kMixRate;
// Files up to this size are kept in memory; larger ones are read where they lie as they play,
// so that a song of any length costs the same memory.
constexpr int64_t kMostBytesInMemory = 8LL << 20;
int64_t mostBytesInMemory = kMostBytesInMemory;  // lowered by tests

// A decoder's place in its file. A file read where it lies is read a piece at a time (the
// decoder asks for a few kilobytes at once): a disk that is slow to answer each read, or one
// that has just stalled, is caught up with quickly.
struct SourceCursor {
  static constexpr size_t kPiece = 64 << 10;
  const OggSource* source = nullptr;
  int64_t pos = 0;
  std::vector<uint8_t> piece;  // the file's bytes from pieceStart
  int64_t pieceStart = 0;
};

size_t CursorRead(void* ptr, size_t size, size_t count, void* cursor) {
  auto* c = static_cast<SourceCursor*>(cursor);
  if (size == 0) return 0;
  const size_t want = size * count;
  size_t got = 0;
  if (!c->source->file) {
    got = c->source->ReadAt(c->pos, ptr, want);
  } else {
    const int64_t pieceEnd = c->pieceStart + static_cast<int64_t>(c->piece.size());
    if (c->pos < c->pieceStart || c->pos >= pieceEnd) {
      c->piece.resize(SourceCursor::kPiece);
      c->piece.resize(c->source->ReadAt(c->pos, c->piece.data(), c->piece.size()));
      c->pieceStart = c->pos;
    }
    const auto at = static_cast<size_t>(c->pos - c->pieceStart);
    got = std::min(want, c->piece.size() - std::min(at, c->piece.size()));
    if (got > 0) std::memcpy(ptr, c->piece.data() + at, got);
  }
  got = got / size * size;
  c->pos += static_cast<int64_t>(got);
  return got / size;
}

int16_t ToSample(float value) {
  if (!(value > -32768.0f)) return -32768;  // also catches NaN
  if (value > 32767.0f) return 32767;
  return static_cast<int16_t>(std::lrintf(value));
}

int16_t SampleFromFloat(float v) { return ToSample(v * 32767.0f); }

// An Ogg Vorbis decoder over a file, read front to back without seeking: a file cut short still
// gives what comes before the cut, and a chain of streams plays one stream after the other.
class VorbisReader {
 public:
  VorbisReader() = default;
  VorbisReader(const VorbisReader&) = delete;
  VorbisReader& operator=(const VorbisReader&) = delete;
  ~VorbisReader() {
    if (open_) ov_clear(&vf_);
  }

  // False when the bytes are not Ogg Vorbis or name no rate or channels.
  bool Open(const OggSource& source) {
    cursor_ = SourceCursor();
    cursor_.source = &source;
    ov_callbacks callbacks{CursorRead, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&cursor_, &vf_, nullptr, 0, callbacks) < 0) return false;
    open_ = true;
    vorbis_info* info = ov_info(&vf_, -1);
    return info && info->rate > 0 && info->channels > 0;
  }

  // The next block's frames, as the front pair, with the rate and the serial number of the
  // stream they belong to; 0 at the end, or at damage past which nothing can be read.
  long Read(const float** left, const float** right, long* rate, long* serial) {
    for (;;) {
      float** pcm = nullptr;
      int link = 0;
      const long n = ov_read_float(&vf_, &pcm, 4096, &link);
      if (n == OV_HOLE) continue;
      if (n <= 0) return 0;
      vorbis_info* li = ov_info(&vf_, -1);
      if (!li || li->rate <= 0 || li->channels <= 0) return 0;
      // Mono plays on both sides; of more channels the front pair is kept. Vorbis puts the front
      // right second in stereo and quadraphonic files, third (after the centre) in the others.
      const int channels = li->channels;
      *left = pcm[0];
      *right = channels == 1                      ? pcm[0]
               : (channels == 2 || channels == 4) ? pcm[1]
                                                  : pcm[2];
      *rate = li->rate;
      *serial = ov_serialnumber(&vf_, -1);
      return n;
    }
  }

 private:
  SourceCursor cursor_;
  OggVorbis_File vf_{};
  bool open_ = false;
};

int64_t ResampledFrames(int64_t inFrames, long rate) {
  if (rate == kMixRate) return inFrames;
  return std::max<int64_t>(1, std::llround(static_cast<double>(inFrames) * kMixRate / rate));
}

// What a walk over an Ogg file's pages tells: whether the file is whole (one logical stream,
// every page complete with its checksum right, the last one ending the stream), whether it is
// one stream (not a chain of them; damage skipped, as the decoder skips it), and its length at
// the mixer's rate: each stream's last granule position, which in a Vorbis stream counts the
// frames it decodes to, at the rate its first page names.
struct OggPages {
  bool whole = false;
  bool damaged = false;  // pages that do not read right, or a last stream that does not end
  bool oneStream = true;
  int64_t frames = 0;
};

// The bytes of a file from a place on, a window at a time, for the walk over its pages.
class PageWindow {
 public:
  explicit PageWindow(const OggSource& source) : source_(source) {}
  // At least `want` bytes from `pos` where the file has them; *got tells how many there are.
  const uint8_t* At(int64_t pos, size_t want, size_t* got) {
    const int64_t size = source_.Size();
    if (!source_.file) {
      *got = static_cast<size_t>(size - pos);
      return source_.bytes.data() + pos;
    }
    const int64_t end = start_ + static_cast<int64_t>(buffer_.size());
    if (pos < start_ || std::min<int64_t>(pos + static_cast<int64_t>(want), size) > end) {
      const auto wanted = static_cast<int64_t>(std::max<size_t>(want, kWindow));
      buffer_.resize(static_cast<size_t>(std::min<int64_t>(wanted, size - pos)));
      buffer_.resize(source_.ReadAt(pos, buffer_.data(), buffer_.size()));
      start_ = pos;
    }
    *got = static_cast<size_t>(start_ + static_cast<int64_t>(buffer_.size()) - pos);
    return buffer_.data() + (pos - start_);
  }

 private:
  static constexpr size_t kWindow = 1 << 20;
  const OggSource& source_;
  std::vector<uint8_t> buffer_;
  int64_t start_ = 0;
};

OggPages WalkOggPages(const OggSource& source) {
  OggPages pages;
  auto le = [](const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
  };
  constexpr size_t kLongestPage = 27 + 255 + 255 * 255;
  PageWindow window(source);
  const int64_t size = source.Size();
  int64_t pos = 0;
  uint64_t serial = 0;
  bool first = true;
  bool damaged = false;
  bool ended = false;
  long rate = 0;
  int64_t lastGranule = -1;
  auto endStream = [&] {
    if (lastGranule > 0 && rate > 0) pages.frames += ResampledFrames(lastGranule, rate);
    lastGranule = -1;
  };
  while (pos < size) {
    size_t left = 0;
    const uint8_t* p = window.At(pos, kLongestPage, &left);
    if (left == 0) break;
    const size_t length = OggPageLength(p, left);
    if (length == 0) {
      // Damage: on to the next place where a page may begin.
      damaged = true;
      const void* next = left > 1 ? memmem(p + 1, left - 1, "OggS", 4) : nullptr;
      if (next) pos += static_cast<const uint8_t*>(next) - p;
      else if (pos + static_cast<int64_t>(left) >= size) break;
      else pos += static_cast<int64_t>(left) - 3;
      continue;
    }
    const uint64_t pageSerial = le(p + 14, 4);
    const bool begins = (p[5] & 2) != 0;
    if (first || (begins && pageSerial != serial)) {
      // The first page of a stream: the one before it (if any) is done, and the identification
      // header that this page carries names the new one's rate.
      if (!first) {
        pages.oneStream = false;
        endStream();
      }
      serial = pageSerial;
      ended = false;
      const size_t body = 27 + static_cast<size_t>(p[26]);
      if (length >= body + 16 && p[body] == 1 && std::memcmp(p + body + 1, "vorbis", 6) == 0) {
        const long named = static_cast<long>(le(p + body + 12, 4));
        if (named > 0) rate = named;
      }
    } else if (pageSerial != serial || ended) {
      // A page of no stream being played, or after its end.
      pages.oneStream = false;
    }
    first = false;
    if (pageSerial == serial) {
      const int64_t granule = static_cast<int64_t>(le(p + 6, 8));
      if (granule != -1) lastGranule = granule;
      ended = ended || (p[5] & 4) != 0;
    }
    pos += static_cast<int64_t>(length);
  }
  endStream();
  pages.damaged = damaged || !ended;
  pages.whole = !pages.damaged && pages.oneStream;
  return pages;
}

int16_t Interpolate(float va, float vb, float frac) {
  return SampleFromFloat(va + (vb - va) * frac);
}

// One channel's decoding of an encoded sound, the same from one start to the next: each stream
// of a chain resampled from its own rate to the mixer's (linearly: output frame i of a stream
// lies between its input frames at i x rate / 44100), one after the other; a looping sound
// interpolates its last frames towards its first, so the seam is smooth. Frames are asked for
// in order; a frame further on is reached by decoding on to it, one behind the next (a restart,
// a loop) decodes again from the start. Only the frames still needed are kept, so a song of any
// length costs a few blocks.
class SoundStream {
 public:
  explicit SoundStream(std::shared_ptr<const EncodedSound> source) : source_(std::move(source)) {}
  const EncodedSound* Source() const { return source_.get(); }

  // Output frames [from, from + n) into `dst`, interleaved. Past the end of what the file
  // gives, its last frame is held.
  void Render(int64_t from, int n, int16_t* dst) {
    if (next_ < 0 || from < next_) {
      Restart();
      next_ = 0;
    }
    // Frames passed over are decoded a block at a time, so that memory stays bounded.
    int16_t passed[kPassBlock * kMixChannels];
    while (next_ < from)
      RenderNext(static_cast<int>(std::min<int64_t>(kPassBlock, from - next_)), passed);
    RenderNext(n, dst);
  }

  // The output frame after the last, once the decoding has reached it; -1 before.
  int64_t End() const { return LastStream() ? streamStart_ + StreamFrames() : -1; }

 private:
  static constexpr int kPassBlock = 1024;

  // The next `n` output frames into `dst`.
  void RenderNext(int n, int16_t* dst) {
    const int64_t from = next_;
    for (int i = 0; i < n; ++i) {
      const int64_t local = Enter(from + i);
      const double step = static_cast<double>(rate_) / kMixRate;
      const double p = static_cast<double>(local) * step;
      int64_t a = rate_ == kMixRate ? local : static_cast<int64_t>(p);
      if (streamDone_ && a >= Decoded()) a = Decoded() - 1;
      keep_ = std::max<int64_t>(a, 0);
      if (rate_ == kMixRate) {
        dst[2 * i] = SampleFromFloat(In(a, 0));
        dst[2 * i + 1] = SampleFromFloat(In(a, 1));
        continue;
      }
      const float frac = static_cast<float>(p - static_cast<double>(a));
      int64_t b = a + 1;
      Have(b);
      const bool seam = streamDone_ && b >= Decoded();
      if (seam) b = Decoded() - 1;
      const bool wrap = seam && source_->loop && LastStream();
      for (int c = 0; c < 2; ++c)
        dst[2 * i + c] = Interpolate(In(a, c), wrap ? first_[c] : In(b, c), frac);
    }
    next_ = from + n;
  }

  void Restart() {
    reader_ = std::make_unique<VorbisReader>();
    ended_ = !reader_->Open(source_->source);
    window_.clear();
    pending_.clear();
    windowStart_ = 0;
    keep_ = 0;
    streamStart_ = 0;
    streamDone_ = ended_;
    started_ = false;
    rate_ = kMixRate;
    if (!ended_) Have(0);
  }

  int64_t Decoded() const { return windowStart_ + static_cast<int64_t>(window_.size() / 2); }
  bool LastStream() const { return streamDone_ && ended_ && pending_.empty(); }
  int64_t StreamFrames() const { return ResampledFrames(Decoded(), rate_); }

  // Output frame `frame` in the stream it falls in: passes on to the next stream of a chain
  // when the current one ends before it. Its place in that stream.
  int64_t Enter(int64_t frame) {
    for (;;) {
      const int64_t local = frame - streamStart_;
      const double step = static_cast<double>(rate_) / kMixRate;
      const int64_t in = rate_ == kMixRate ? local : static_cast<int64_t>(local * step);
      Have(in + 1);
      if (!streamDone_ || LastStream() || local < StreamFrames()) return local;
      // The next stream begins with the block read ahead.
      streamStart_ += StreamFrames();
      window_.swap(pending_);
      pending_.clear();
      windowStart_ = 0;
      keep_ = 0;
      rate_ = pendingRate_;
      serial_ = pendingSerial_;
      streamDone_ = ended_;
    }
  }

  // Decodes until input frame `frame` of the current stream is there or the stream is done.
  void Have(int64_t frame) {
    while (frame >= Decoded() && !streamDone_) DecodeMore();
  }

  // Channel c of input frame `frame` of the current stream (held at its ends).
  float In(int64_t frame, int c) {
    Have(frame);
    if (frame >= Decoded()) frame = Decoded() - 1;
    if (frame < 0) return 0.0f;
    if (frame < windowStart_) return window_.empty() ? 0.0f : window_[static_cast<size_t>(c)];
    return window_[static_cast<size_t>(frame - windowStart_) * 2 + c];
  }

  void DecodeMore() {
    const float* left = nullptr;
    const float* right = nullptr;
    long rate = 0, serial = 0;
    const long n = reader_->Read(&left, &right, &rate, &serial);
    if (n <= 0) {
      ended_ = true;
      streamDone_ = true;
      return;
    }
    std::vector<float>* into = &window_;
    if (!started_) {
      started_ = true;
      first_[0] = left[0];
      first_[1] = right[0];
      rate_ = rate;
      serial_ = serial;
    } else if (serial != serial_ || rate != rate_) {
      // The next stream of a chain: its first block waits until this stream's frames are done.
      streamDone_ = true;
      pendingRate_ = rate;
      pendingSerial_ = serial;
      into = &pending_;
    } else {
      // Frames before the one the current output frame reads are done with.
      const int64_t drop = std::min(keep_, Decoded()) - windowStart_;
      if (drop > 0) {
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop) * 2);
        windowStart_ += drop;
      }
    }
    const size_t at = into->size();
    into->resize(at + static_cast<size_t>(n) * 2);
    for (long i = 0; i < n; ++i) {
      (*into)[at + 2 * i] = left[i];
      (*into)[at + 2 * i + 1] = right[i];
    }
  }

  std::shared_ptr<const EncodedSound> source_;
  std::unique_ptr<VorbisReader> reader_;
  std::vector<float> window_;   // decoded input frames of the current stream from windowStart_
  std::vector<float> pending_;  // the next stream's first block, read ahead
  int64_t windowStart_ = 0;
  int64_t keep_ = 0;         // the first input frame still needed
  int64_t next_ = -1;        // the output frame that follows the last rendered
  int64_t streamStart_ = 0;  // the output frame the current stream begins at
  long rate_ = kMixRate;
  long serial_ = 0;
  long pendingRate_ = kMixRate;
  long pendingSerial_ = 0;
  float first_[2] = {};       // the sound's first frame, for the seam of a looping sound
  bool started_ = false;      // a block was decoded since the start
  bool streamDone_ = false;   // the current stream has no more frames
  bool ended_ = false;        // the decoder has no more frames
};

// ---- Reading ahead ----------------------------------------------------------------------------

// A sound read where it lies is decoded ahead of each channel that plays it, by the feeder
// thread, into a ring of frames in the mixer's format: the mixing pass only copies them, so
// that a slow disk never holds the audio device, nor the mixer's lock that the game's calls
// take. This much is kept ready (some 350 KB a channel), decoded a block at a time.
constexpr int64_t kAheadFrames = 2LL * kMixRate;
constexpr int kFeedFrames = 4096;

class ReadAhead {
 public:
  ReadAhead(std::shared_ptr<const EncodedSound> sound, int64_t total, bool loop)
      : stream_(std::move(sound)),
        total_(total),
        loop_(loop),
        ring_(static_cast<size_t>(kAheadFrames) * kMixChannels),
        block_(static_cast<size_t>(kFeedFrames) * kMixChannels) {}

  // The channel's frames [pos, pos + n) (pos + n at most the sound's length) into `dst`, or
  // only passed over when `dst` is null. Frames not decoded yet are waited for when `wait`,
  // else silence: the song goes on from after them once the decoding has caught up.
  // Returns whether every frame was ready.
  bool Take(int64_t pos, int n, int16_t* dst, bool wait);

  // Decodes the next block ahead of the play position when there is room for it; false when
  // there was nothing to do. Only the feeder thread calls it.
  bool Fill();

 private:
  // The place after `frame`'s last: a looping sound goes on from its start.
  int64_t After(int64_t frame) const { return loop_ && frame >= total_ ? 0 : frame; }
  // The play position is `frame`, away from what was decoded: that is dropped.
  void MoveTo(int64_t frame) {
    head_ = tail_ = frame;
    count_ = 0;
    first_ = 0;
    ++moves_;
  }
  bool Moved(uint64_t since) {
    std::lock_guard<std::mutex> lock(mutex_);
    return moves_ != since;
  }
  // Copies `n` frames between the ring at frame index `at` (wrapping) and `flat`.
  void CopyRing(size_t at, int n, int16_t* flat, bool intoRing);

  std::mutex mutex_;
  std::condition_variable ready_;
  SoundStream stream_;            // the feeder's only
  int64_t rendered_ = 0;          // the feeder's: the frame after the last it decoded
  const int64_t total_;
  const bool loop_;
  std::vector<int16_t> ring_;
  std::vector<int16_t> block_;    // the feeder's: the block being decoded
  int64_t head_ = 0;              // the sound's frame that the first frame held is
  int64_t tail_ = 0;              // the frame the next block decoded begins at
  int64_t count_ = 0;             // frames held
  size_t first_ = 0;              // the ring's frame index of the first frame held
  uint64_t moves_ = 0;            // counts the play position's moves away from what is held
};

// The thread that decodes ahead for every channel playing a sound read where it lies. Never
// destroyed: the mixer may still call it while static objects are torn down.
class Feeder {
 public:
  static Feeder& The() {
    static Feeder* feeder = new Feeder;
    return *feeder;
  }
  // Takes `ahead` on; false when no thread could be started for it.
  bool Add(const std::shared_ptr<ReadAhead>& ahead) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_ && !Start()) return false;
    started_ = true;
    list_.push_back(ahead);
    woken_ = true;
    wake_.notify_one();
    return true;
  }
  void Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    wake_.notify_one();
  }

 private:
  bool Start() {
    try {
      std::thread([this] { Run(); }).detach();
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  void Run() {
    std::vector<std::shared_ptr<ReadAhead>> live;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(list_, [](const std::weak_ptr<ReadAhead>& a) { return a.expired(); });
        for (const auto& a : list_) {
          if (auto held = a.lock()) live.push_back(std::move(held));
        }
      }
      bool busy = false;
      for (const auto& ahead : live) busy = ahead->Fill() || busy;
      // A channel let go meanwhile ends here, on this thread.
      live.clear();
      if (busy) continue;
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return woken_; });
      woken_ = false;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool started_ = false;
  std::vector<std::weak_ptr<ReadAhead>> list_;
};

void ReadAhead::CopyRing(size_t at, int n, int16_t* flat, bool intoRing) {
  const size_t capacity = ring_.size() / kMixChannels;
  size_t done = 0;
  while (done < static_cast<size_t>(n)) {
    const size_t index = (at + done) % capacity;
    const size_t run = std::min(static_cast<size_t>(n) - done, capacity - index);
    int16_t* ring = ring_.data() + index * kMixChannels;
    int16_t* other = flat + done * kMixChannels;
    if (intoRing) std::copy(other, other + run * kMixChannels, ring);
    else std::copy(ring, ring + run * kMixChannels, other);
    done += run;
  }
}

bool ReadAhead::Take(int64_t pos, int n, int16_t* dst, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (pos != head_) MoveTo(pos);
  while (wait && count_ < n) {
    Feeder::The().Wake();
    ready_.wait(lock);
  }
  const int got = static_cast<int>(std::min<int64_t>(n, count_));
  if (dst) {
    CopyRing(first_, got, dst, false);
    std::fill(dst + static_cast<size_t>(got) * kMixChannels,
              dst + static_cast<size_t>(n) * kMixChannels, int16_t{0});
  }
  first_ = (first_ + static_cast<size_t>(got)) % (ring_.size() / kMixChannels);
  count_ -= got;
  head_ = After(pos + got);
  // Frames that were not ready are passed over: the song keeps its time.
  if (got < n) MoveTo(After(pos + n));
  lock.unlock();
  Feeder::The().Wake();
  return got == n;
}

bool ReadAhead::Fill() {
  std::unique_lock<std::mutex> lock(mutex_);
  const int64_t capacity = static_cast<int64_t>(ring_.size() / kMixChannels);
  if (count_ >= capacity || tail_ >= total_) return false;
  const int64_t from = tail_;
  const int n = static_cast<int>(std::min({int64_t{kFeedFrames}, capacity - count_, total_ - from}));
  const uint64_t moves = moves_;
  lock.unlock();
  // The file is read here, off the mixer. A play position that moved on is reached by decoding
  // on to it (memory stays bounded); one behind the decoding (a loop's start) starts it again.
  while (rendered_ < from) {
    if (Moved(moves)) return true;
    const int skip = static_cast<int>(std::min<int64_t>(kFeedFrames, from - rendered_));
    stream_.Render(rendered_, skip, block_.data());
    rendered_ += skip;
  }
  stream_.Render(from, n, block_.data());
  rendered_ = from + n;
  lock.lock();
  // The play position may have moved on meanwhile (a slow disk): the ring is then empty and
  // begins where the channel now is. What the block holds from there on is kept, so that the
  // decoding goes on from its end and nothing is decoded twice.
  int64_t keepFrom = from;
  if (moves != moves_) {
    if (tail_ < from || tail_ >= from + n) return true;  // decoded for a place the channel left
    keepFrom = tail_;
  }
  const int kept = static_cast<int>(from + n - keepFrom);
  CopyRing((first_ + static_cast<size_t>(count_)) % static_cast<size_t>(capacity), kept,
           block_.data() + (keepFrom - from) * kMixChannels, true);
  count_ += kept;
  tail_ = After(from + n);
  ready_.notify_all();
  return true;
}

// Decodes a whole sound into the mixer's format, as a channel would play it from its start;
// false when it holds no sound, or is longer than kMostWholeFrames (`tooLong` then set).
bool DecodeWhole(const std::shared_ptr<const EncodedSound>& sound, std::vector<int16_t>& out,
                 bool* tooLong = nullptr) {
  constexpr int kBlock = 4096;
  SoundStream stream(sound);
  out.clear();
  int64_t done = 0;
  for (;;) {
    const int64_t end = stream.End();
    if (end >= 0 && done >= end) {
      out.resize(static_cast<size_t>(end) * kMixChannels);
      return !out.empty();
    }
    if (done >= kMostWholeFrames) {
      if (tooLong) *tooLong = true;
      out.clear();
      return false;
    }
    out.resize(static_cast<size_t>(done + kBlock) * kMixChannels);
    stream.Render(done, kBlock, out.data() + done * kMixChannels);
    done += kBlock;
  }
}

// Fills `data` from an Ogg Vorbis file: a whole file of a second or more, or a damaged file or a
// chain of streams of a minute or more, is kept encoded, any other decoded whole. False when the
// file is not Ogg Vorbis or holds no sound; `damaged` tells damage found in its pages.
bool LoadSoundData(OggSource source, bool loop, SoundData& data, bool* damaged) {
  const OggPages pages = WalkOggPages(source);
  *damaged = pages.damaged;
  auto encoded = std::make_shared<EncodedSound>();
  encoded->source = std::move(source);
  encoded->loop = loop;
  const int64_t streamFrom = pages.whole ? kStreamFrames : kDamagedStreamFrames;
  bool tooLong = false;
  if (pages.frames < streamFrom) {
    if (DecodeWhole(encoded, data.samples, &tooLong)) return true;
    if (!tooLong) return false;
  }
  // Something to play: the first block decodes.
  {
    VorbisReader reader;
    const float* left = nullptr;
    const float* right = nullptr;
    long rate = 0, serial = 0;
    if (!reader.Open(encoded->source) || reader.Read(&left, &right, &rate, &serial) <= 0)
      return false;
  }
  data.encodedFrames = std::max<int64_t>(pages.frames, tooLong ? kMostWholeFrames : 1);
  data.encoded = std::move(encoded);
  return true;
}

}  // namespace

bool platform_internal::DecodeWholeVorbis(const std::vector<uint8_t>& bytes, bool loop,
                                          std::vector<int16_t>& out) {
  auto sound = std::make_shared<EncodedSound>();
  sound->source.bytes = bytes;
  sound->loop = loop;
  return DecodeWhole(sound, out);
}

struct ChannelState {
  ~ChannelState();
  std::shared_ptr<SoundData> sound;  // null when the channel holds nothing
  // Decodes `sound` as it plays when it is kept encoded; made by the mixer, and let go when the
  // channel leaves it.
  std::unique_ptr<SoundStream> stream;
  // What the feeder decodes ahead when `sound` is read where it lies; made when it starts.
  std::shared_ptr<ReadAhead> ahead;
  bool loop = false;
  int64_t pos = 0;      // the next frame to mix
  bool active = false;  // holds a sound that has neither ended nor been stopped
  bool paused = false;
  bool fresh = false;    // started since the audio device's last pass
  bool inMixer = false;  // listed among the mixer's channels
  float volume = 1.0f;
};

ChannelState::~ChannelState() = default;

namespace {

struct Mixer {
  std::mutex mutex;
  std::vector<std::shared_ptr<ChannelState>> channels;
  bool deviceTried = false;
  std::atomic<SDL_AudioDeviceID> device{0};  // 0 while there is none
  std::atomic<uint64_t> devicePasses{0};     // the device's passes so far
};

// Never destroyed: the audio thread may still run while static objects are torn down.
Mixer& TheMixer() {
  static Mixer* mixer = new Mixer;
  return *mixer;
}

constexpr int kChunkFrames = 512;

// Adds one channel's next `frames` (at most kChunkFrames) frames into `acc`, or only moves it
// on by them when `acc` is null; marks the channel ended at the end of a sound that does not
// loop. Called with the mixer's mutex held.
void MixChannel(ChannelState& ch, float* acc, int frames, bool devicePass) {
  const SoundData& data = *ch.sound;
  const int64_t total = data.Frames();
  const float volume = ch.volume;
  int16_t decoded[kChunkFrames * kMixChannels];
  if (acc && data.encoded && !ch.ahead &&
      (!ch.stream || ch.stream->Source() != data.encoded.get()))
    ch.stream = std::make_unique<SoundStream>(data.encoded);
  int done = 0;
  while (done < frames) {
    if (ch.pos >= total) {
      if (!ch.loop || total == 0) {
        ch.active = false;
        return;
      }
      ch.pos = 0;
    }
    const int n = static_cast<int>(std::min<int64_t>(frames - done, total - ch.pos));
    if (ch.ahead) {
      // Decoded ahead: only copied (or passed over), and never waited for by the device.
      ch.ahead->Take(ch.pos, n, acc ? decoded : nullptr, !devicePass);
    }
    if (acc) {
      const int16_t* src = decoded;
      if (!ch.ahead) {
        if (data.encoded) ch.stream->Render(ch.pos, n, decoded);
        else src = data.samples.data() + ch.pos * kMixChannels;
      }
      float* dst = acc + static_cast<size_t>(done) * kMixChannels;
      for (int i = 0; i < n * kMixChannels; ++i) dst[i] += static_cast<float>(src[i]) * volume;
    }
    ch.pos += n;
    done += n;
  }
  if (ch.pos >= total && !ch.loop) ch.active = false;
}

// One mixing pass; with no `out`, the channels only move on, as far as the pass would have
// mixed. The audio device's pass leaves out channels started since its previous pass: the game
// starts a sound and sets its volume right after, and the sound must not be heard at the old
// volume in between. Pulls through MixAudio take every started channel at once.
thread_local bool mixing = false;

void MixPass(int16_t* out, int frames, bool devicePass) {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  mixing = true;
  float acc[kChunkFrames * kMixChannels];
  int done = 0;
  while (done < frames) {
    const int n = std::min(kChunkFrames, frames - done);
    if (out) std::fill(acc, acc + n * kMixChannels, 0.0f);
    for (auto& ch : mixer.channels) {
      if (!ch->active || ch->paused || !ch->sound || (devicePass && ch->fresh)) continue;
      MixChannel(*ch, out ? acc : nullptr, n, devicePass);
    }
    if (out) {
      int16_t* dst = out + static_cast<size_t>(done) * kMixChannels;
      for (int i = 0; i < n * kMixChannels; ++i) dst[i] = ToSample(acc[i]);
    }
    done += n;
  }
  if (devicePass) {
    for (auto& ch : mixer.channels) ch->fresh = false;
  }
  // Channels that ended leave the mixer; the game's handle (if any) still reads their state.
  for (auto& ch : mixer.channels) {
    if (!ch->active) {
      ch->inMixer = false;
      ch->stream.reset();
      ch->ahead.reset();
    }
  }
  auto left = std::remove_if(mixer.channels.begin(), mixer.channels.end(),
                             [](const std::shared_ptr<ChannelState>& ch) { return !ch->inMixer; });
  mixer.channels.erase(left, mixer.channels.end());
  mixing = false;
}

void AudioCallback(void*, Uint8* stream, int len) {
  const int frames = len / static_cast<int>(sizeof(int16_t) * kMixChannels);
  MixPass(reinterpret_cast<int16_t*>(stream), frames, true);
  ++TheMixer().devicePasses;
}

// Opens the audio device in the mixer's format, held still (`paused`) or playing; 0 when none
// opens.
SDL_AudioDeviceID OpenDevice(bool paused) {
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = kMixChannels;
  want.samples = 1024;
  want.callback = AudioCallback;
  SDL_AudioSpec have;
  // No allowed changes: SDL converts to whatever the hardware wants.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device != 0) SDL_PauseAudioDevice(device, paused ? 1 : 0);
  return device;
}

// Mixes `frames` frames that go nowhere, a pass of the device's size at a time: the channels
// move on as a device would move them.
void MixIntoNothing(int64_t frames) {
  constexpr int kPass = 1024;
  int16_t buffer[kPass * kMixChannels];
  for (; frames > 0; frames -= kPass)
    MixPass(buffer, static_cast<int>(std::min<int64_t>(frames, kPass)), true);
}

// Keeps the audio device once one has opened. A device can go away while the game runs: the
// sound server is stopped or started again, a headset is pulled out. SDL then marks it stopped,
// or (with some servers) its passes just stop coming. The keeper closes it, says so once, lets
// the channels move on in real time as the device would, and opens a device again (on the same
// driver, taken up afresh, since its connection to the server went with it) every second or
// two until one opens, and says that too; the sound comes back where the channels are. All of
// it happens on the keeper's own thread, so a server slow to answer never holds a frame; only
// this thread touches the device after it first opened.
class DeviceKeeper {
 public:
  static DeviceKeeper& The() {
    static DeviceKeeper* keeper = new DeviceKeeper;  // never destroyed, as the mixer
    return *keeper;
  }
  // Takes on the device just opened on `driver`; false when no thread could be started.
  bool Start(SDL_AudioDeviceID device, const char* driver) {
    device_ = device;
    driver_ = driver ? driver : "";
    try {
      std::thread([this] { Run(); }).detach();
    } catch (const std::system_error&) {
      return false;
    }
    running_ = true;
    return true;
  }
  // The device held still while the game rests, or playing again.
  void Hold(bool held) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
    woken_ = true;
    wake_.notify_one();
    // Without the keeper's thread, the device that opened is held here.
    const SDL_AudioDeviceID device = TheMixer().device.load();
    if (!running_ && device != 0 && !platform_internal::Headless())
      SDL_PauseAudioDevice(device, held ? 1 : 0);
  }

 private:
  using Clock = std::chrono::steady_clock;
  // The device's passes come every 23 ms; none for this long means that it stopped.
  static constexpr auto kSilentDevice = std::chrono::seconds(2);
  static constexpr auto kFirstRetry = std::chrono::milliseconds(250);
  static constexpr auto kLongestRetry = std::chrono::seconds(2);
  // A device lost again this soon after it came back is one that comes and goes: it is tried
  // less and less often, down to once a minute, so that its words do not fill the terminal.
  static constexpr auto kSteadyDevice = std::chrono::seconds(10);
  static constexpr auto kLongestFlappingRetry = std::chrono::seconds(60);

  void Run() {
    const bool headless = platform_internal::Headless();
    Mixer& mixer = TheMixer();
    bool paused = headless;  // as it was opened
    uint64_t seen = mixer.devicePasses.load();
    Clock::time_point lastPass = Clock::now();
    Clock::time_point retryAt = lastPass;
    Clock::duration retryGap = kFirstRetry;
    Clock::duration longestRetry = kLongestRetry;
    Clock::time_point backAt = lastPass - kSteadyDevice;
    Clock::time_point movedTo = lastPass;
    bool still = headless;
    for (;;) {
      // A device is looked at ten times a second while it plays, twice while it is held still;
      // without one, the channels move on fifty times a second, or (held still) nothing is done
      // until the next try.
      Clock::duration rest = std::chrono::milliseconds(20);
      if (device_ != 0) rest = std::chrono::milliseconds(still ? 500 : 100);
      else if (still) rest = std::max<Clock::duration>(retryAt - Clock::now(), Clock::duration(0));
      bool held = false;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, rest, [this] { return woken_; });
        woken_ = false;
        held = held_;
      }
      still = headless || held;
      Clock::time_point now = Clock::now();
      if (device_ != 0) {
        if (still != paused) {
          SDL_PauseAudioDevice(device_, still ? 1 : 0);
          paused = still;
          lastPass = now;
        }
        const char* why = nullptr;
        if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
          why = "the system took it away";
        } else if (!paused) {
          const uint64_t passes = mixer.devicePasses.load();
          if (passes != seen) {
            seen = passes;
            lastPass = now;
          } else if (now - lastPass > kSilentDevice) {
            why = "it stopped playing";
          }
        }
        if (!why) continue;
        // Told before the device is closed: closing one that stopped may wait for it.
        mixer.device = 0;
        std::fprintf(stderr,
                     "Mirethorn lost its sound device (%s); the game plays on without sound and "
                     "takes the device back when it returns.\n",
                     why);
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        now = Clock::now();
        movedTo = now;
        if (now - backAt < kSteadyDevice) {
          longestRetry = kLongestFlappingRetry;
          retryGap = std::min<Clock::duration>(retryGap * 2, longestRetry);
        } else {
          longestRetry = kLongestRetry;
          retryGap = kFirstRetry;
        }
        retryAt = now + retryGap;
        continue;
      }
      // Without a device the channels move on in real time, as they would with one (a headless
      // run's move on by its virtual clock, and a game at rest holds them).
      if (still) {
        movedTo = now;
      } else {
        const auto gone = std::chrono::duration_cast<std::chrono::microseconds>(now - movedTo);
        const int64_t frames = gone.count() * kMixRate / 1000000;
        MixIntoNothing(frames);
        movedTo += std::chrono::microseconds(frames * 1000000 / kMixRate);
      }
      if (now < retryAt) continue;
      device_ = Reopen(still);
      now = Clock::now();
      if (device_ == 0) {
        retryGap = std::min<Clock::duration>(retryGap * 2, longestRetry);
        retryAt = now + retryGap;
        continue;
      }
      paused = still;
      seen = mixer.devicePasses.load();
      lastPass = now;
      backAt = now;
      mixer.device = device_;
      std::fprintf(stderr, "Mirethorn has its sound device back.\n");
    }
  }

  // The driver taken up afresh and a device opened on it; 0 when none opens.
  SDL_AudioDeviceID Reopen(bool paused) {
    SDL_AudioQuit();
    if (SDL_AudioInit(driver_.empty() ? nullptr : driver_.c_str()) != 0) return 0;
    return OpenDevice(paused);
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool held_ = false;
  std::atomic<bool> running_{false};
  // The keeper thread's own.
  SDL_AudioDeviceID device_ = 0;
  std::string driver_;
};

// Without an audio device the channels still move on in real time, so sounds end and the game
// sees them end as it would with a sound card; the mixed samples go nowhere.
void StartSilentDevice() {
  std::thread([] {
    constexpr int kFrames = kMixRate / 50;
    std::vector<int16_t> buffer(static_cast<size_t>(kFrames) * kMixChannels);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
      next += std::chrono::milliseconds(20);
      std::this_thread::sleep_until(next);
      MixPass(buffer.data(), kFrames, true);
    }
  }).detach();
}

// Opens the audio device once. Without one (no driver, no sound card) the mixer still serves
// MixAudio pulls and the channels still report their state.
void EnsureDevice() {
  Mixer& mixer = TheMixer();
  if (mixer.deviceTried) return;
  mixer.deviceTried = true;
  const bool headless = platform_internal::Headless();
  platform_internal::PoolSdlMemory();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (!headless) StartSilentDevice();
    return;
  }
  const SDL_AudioDeviceID device = OpenDevice(headless);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (!headless) StartSilentDevice();
    return;
  }
  mixer.device = device;
  DeviceKeeper::The().Start(device, SDL_GetCurrentAudioDriver());
}

ChannelPtr Start(const SoundPtr& sound, const ChannelPtr& channel, bool paused) {
  if (!sound || !sound->data || sound->data->Frames() == 0) return nullptr;
  EnsureDevice();
  ChannelPtr ch = channel ? channel : std::make_shared<TChannel>();
  if (!ch->state) ch->state = std::make_shared<ChannelState>();
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  ChannelState& st = *ch->state;
  st.sound = sound->data;
  st.loop = sound->loop;
  st.pos = 0;
  st.active = true;
  st.paused = paused;
  st.fresh = true;
  st.ahead.reset();
  const auto& encoded = st.sound->encoded;
  if (encoded && encoded->source.file) {
    // Without a thread to read ahead (none could be made), the mixer decodes it as it plays.
    st.ahead = std::make_shared<ReadAhead>(encoded, st.sound->Frames(), st.loop);
    if (!Feeder::The().Add(st.ahead)) st.ahead.reset();
  }
  if (!st.inMixer) {
    st.inMixer = true;
    mixer.channels.push_back(ch->state);
  }
  return ch;
}

}  // namespace

SoundPtr LoadSound(const std::string& path, int flags, std::string* problem) {
  std::string why;
  auto tell = [&](std::string text) {
    if (problem) *problem = std::move(text);
  };
  tell("");
  if (path.empty()) return nullptr;
  MediaFilePtr file = MediaFile::Open(path, &why);
  if (!file) {
    tell(why);
    return nullptr;
  }
  OggSource source;
  if (file->Size() <= mostBytesInMemory) {
    source.bytes.resize(static_cast<size_t>(file->Size()));
    source.bytes.resize(file->ReadAt(0, source.bytes.data(), source.bytes.size()));
  } else {
    source.file = std::move(file);
  }
  const bool loop = (flags & SOUND_LOOP) != 0;
  auto data = std::make_shared<SoundData>();
  bool damaged = false;
  if (!LoadSoundData(std::move(source), loop, *data, &damaged)) {
    tell("it is damaged or not an Ogg Vorbis sound");
    return nullptr;
  }
  if (damaged) tell("it is damaged and plays only as far as it can be read");
  EnsureDevice();
  auto sound = std::make_shared<TSound>();
  sound->data = std::move(data);
  sound->loop = loop;
  return sound;
}

ChannelPtr PlaySound(const SoundPtr& sound, const ChannelPtr& channel) {
  return Start(sound, channel, false);
}

ChannelPtr CueSound(const SoundPtr& sound, const ChannelPtr& channel) {
  return Start(sound, channel, true);
}

ChannelPtr AllocChannel() {
  auto ch = std::make_shared<TChannel>();
  ch->state = std::make_shared<ChannelState>();
  return ch;
}

void StopChannel(const ChannelPtr& channel) {
  if (!channel || !channel->state) return;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  channel->state->active = false;
  channel->state->paused = false;
}

void PauseChannel(const ChannelPtr& channel) {
  if (!channel || !channel->state) return;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  channel->state->paused = true;
}

void ResumeChannel(const ChannelPtr& channel) {
  if (!channel || !channel->state) return;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  channel->state->paused = false;
}

void SetChannelVolume(const ChannelPtr& channel, float volume) {
  if (!channel || !channel->state) return;
  if (!(volume > 0.0f)) volume = 0.0f;  // NaN too
  if (volume > 1.0f) volume = 1.0f;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  channel->state->volume = volume;
}

int ChannelPlaying(const ChannelPtr& channel) {
  if (!channel || !channel->state) return 0;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  return channel->state->active ? 1 : 0;
}

void MixAudio(int16_t* out, int frames) {
  if (!out || frames <= 0) return;
  MixPass(out, frames, false);
}

namespace platform_internal {

void SetMostSoundBytesInMemory(int64_t bytes) { mostBytesInMemory = bytes; }

void MixDevicePass(int16_t* out, int frames) {
  if (out && frames > 0) MixPass(out, frames, true);
}

bool InMixingPass() { return mixing; }

void AdvanceChannels(int32_t ms) {
  if (ms <= 0) return;
  // The frames owed are counted from the start, so that 16 and 17 ms steps add up to the rate.
  static int64_t msGone = 0;
  static int64_t framesGone = 0;
  msGone += ms;
  const int64_t due = msGone * kMixRate / 1000;
  const int64_t owed = std::min<int64_t>(due - framesGone, std::numeric_limits<int>::max());
  const auto frames = static_cast<int>(owed);
  framesGone = due;
  MixPass(nullptr, frames, true);
}

}  // namespace platform_internal

void StopAllChannels() {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  for (auto& ch : mixer.channels) {
    ch->active = false;
    ch->paused = false;
    ch->inMixer = false;
    ch->stream.reset();
    ch->ahead.reset();
  }
  mixer.channels.clear();
}

bool AudioDeviceOpen() { return TheMixer().device.load() != 0; }

void platform_internal::HoldSound(bool held) { DeviceKeeper::The().Hold(held); }
