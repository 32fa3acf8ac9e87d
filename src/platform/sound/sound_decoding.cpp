// Decoding: Ogg Vorbis files read front to back into the mixer's format (44100 Hz, stereo,
// signed 16-bit), each stream of a chain resampled from its own rate; the walk over a file's
// pages that tells its length and whether it is whole; the choice of decoding a sound whole at
// loading or keeping it encoded for its channels to decode as they play.
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/common/memory.h"
#include "platform/sound/sound_internal.h"

size_t OggSource::ReadAt(int64_t pos, void* dst, size_t n) const {
  if (file) return file->ReadAt(pos, dst, n);
  if (pos < 0 || pos >= Size()) return 0;
  n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), Size() - pos));
  std::memcpy(dst, bytes.data() + pos, n);
  return n;
}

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

namespace sound_internal {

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

}  // namespace

int16_t ToSample(float value) {
  if (!(value > -32768.0f)) return -32768;  // also catches NaN
  if (value > 32767.0f) return 32767;
  return static_cast<int16_t>(std::lrintf(value));
}

namespace {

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

}  // namespace

// The decoding behind a SoundStream (see sound_internal.h).
class SoundStream::Decoder {
 public:
  explicit Decoder(std::shared_ptr<const EncodedSound> source) : source_(std::move(source)) {}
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
      const int run = RenderDecoded(local, n - i, dst + 2 * i);
      if (run > 0) {
        i += run - 1;
        continue;
      }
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

  // Renders the frames from `local` of the current stream on (at most `most`) whose input frames
  // lie decoded already, with the one after them: the same samples as RenderNext's steps, a run
  // at a time. It stops where those steps would decode more, pass to the next stream or hold a
  // frame at the stream's end, and leaves that frame to them; the count rendered.
  int RenderDecoded(int64_t local, int most, int16_t* dst) {
    const bool sameRate = rate_ == kMixRate;
    const double step = static_cast<double>(rate_) / kMixRate;
    int k = 0;
    for (; k < most; ++k) {
      const int64_t at = local + k;
      if (streamDone_ && !LastStream() && at >= StreamFrames()) break;
      const double p = static_cast<double>(at) * step;
      const int64_t a = sameRate ? at : static_cast<int64_t>(p);
      if (a < windowStart_ || a + 1 >= Decoded()) break;
      const float* in = &window_[static_cast<size_t>(a - windowStart_) * 2];
      if (sameRate) {
        dst[2 * k] = SampleFromFloat(in[0]);
        dst[2 * k + 1] = SampleFromFloat(in[1]);
      } else {
        const float frac = static_cast<float>(p - static_cast<double>(a));
        dst[2 * k] = Interpolate(in[0], in[2], frac);
        dst[2 * k + 1] = Interpolate(in[1], in[3], frac);
      }
      keep_ = a;
    }
    return k;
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

SoundStream::SoundStream(std::shared_ptr<const EncodedSound> source)
    : decoder_(std::make_unique<Decoder>(std::move(source))) {}
SoundStream::~SoundStream() = default;
const EncodedSound* SoundStream::Source() const { return decoder_->Source(); }
void SoundStream::Render(int64_t from, int n, int16_t* dst) { decoder_->Render(from, n, dst); }
int64_t SoundStream::End() const { return decoder_->End(); }

int64_t MostBytesInMemory() { return mostBytesInMemory; }

namespace {

// Decodes a whole sound into the mixer's format, as a channel would play it from its start;
// false when it holds no sound, or is longer than kMostWholeFrames (`tooLong` then set). Room for
// `expectedFrames` (what its pages tell) is made at once: grown block by block, the samples were
// copied at every doubling.
bool DecodeWhole(const std::shared_ptr<const EncodedSound>& sound, std::vector<int16_t>& out,
                 bool* tooLong = nullptr, int64_t expectedFrames = 0) {
  constexpr int kBlock = 4096;
  SoundStream stream(sound);
  out.clear();
  const int64_t expected = std::clamp<int64_t>(expectedFrames, 0, kMostWholeFrames);
  memory_pages::ReservePopulated(out, static_cast<size_t>(expected + kBlock) * kMixChannels);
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
    memory_pages::ReservePopulated(out, static_cast<size_t>(done + kBlock) * kMixChannels);
    out.resize(static_cast<size_t>(done + kBlock) * kMixChannels);
    stream.Render(done, kBlock, out.data() + done * kMixChannels);
    done += kBlock;
  }
}

}  // namespace

bool LoadSoundData(OggSource source, bool loop, SoundData& data, bool* damaged) {
  const OggPages pages = WalkOggPages(source);
  *damaged = pages.damaged;
  auto encoded = std::make_shared<EncodedSound>();
  encoded->source = std::move(source);
  encoded->loop = loop;
  const int64_t streamFrom = pages.whole ? kStreamFrames : kDamagedStreamFrames;
  bool tooLong = false;
  if (pages.frames < streamFrom) {
    if (DecodeWhole(encoded, data.samples, &tooLong, pages.frames)) return true;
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

}  // namespace sound_internal

bool platform_internal::DecodeWholeVorbis(const std::vector<uint8_t>& bytes, bool loop,
                                          std::vector<int16_t>& out) {
  auto sound = std::make_shared<EncodedSound>();
  sound->source.bytes.assign(bytes.begin(), bytes.end());
  sound->loop = loop;
  return sound_internal::DecodeWhole(sound, out);
}

void platform_internal::SetMostSoundBytesInMemory(int64_t bytes) {
  sound_internal::mostBytesInMemory = bytes;
}

