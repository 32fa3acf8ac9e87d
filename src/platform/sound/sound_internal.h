// What the rooms of the sound code share, and nothing else includes: the decoding
// (sound_decoding.cpp), the reading ahead of songs read from their file (sound_read_ahead.cpp),
// the mixer and its channels (sound_mixer.cpp) and the keeper of the audio device
// (sound_device.cpp). sound.cpp loads sounds over them.
#pragma once
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/common/memory.h"
#include "platform/files/media_file.h"
#include "platform/sound/sound.h"

// A sound's Ogg file: kept in memory, or (a large one) read where it lies as it plays.
struct OggSource {
  // Read into whole from the file: not zeroed first.
  std::vector<uint8_t, UnzeroedAllocator<uint8_t>> bytes;
  MediaFilePtr file;
  int64_t Size() const { return file ? file->Size() : static_cast<int64_t>(bytes.size()); }
  size_t ReadAt(int64_t pos, void* dst, size_t n) const;
};

// A sound kept encoded.
struct EncodedSound {
  OggSource source;
  bool loop = false;  // resampled towards the first frame at the end
};

namespace sound_internal {

// ---- Decoding (sound_decoding.cpp) -----------------------------------------------------------

// A float sample of full scale 32767 as a 16-bit one, rounded, held at the ends (NaN as the
// lowest).
int16_t ToSample(float value);

// Fills `data` from an Ogg Vorbis file: a whole file of a second or more, or a damaged file or a
// chain of streams of a minute or more, is kept encoded, any other decoded whole. False when the
// file is not Ogg Vorbis or holds no sound; `damaged` tells damage found in its pages.
bool LoadSoundData(OggSource source, bool loop, SoundData& data, bool* damaged);
// Files up to this size are kept in memory; larger ones are read where they lie as they play.
int64_t MostBytesInMemory();

// One channel's decoding of an encoded sound, the same from one start to the next: each stream
// of a chain resampled from its own rate to the mixer's (linearly: output frame i of a stream
// lies between its input frames at i x rate / 44100), one after the other; a looping sound
// interpolates its last frames towards its first, so the seam is smooth. Frames are asked for
// in order; a frame further on is reached by decoding on to it, one behind the next (a restart,
// a loop) decodes again from the start. Only the frames still needed are kept, so a song of any
// length costs a few blocks.
class SoundStream {
 public:
  explicit SoundStream(std::shared_ptr<const EncodedSound> source);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;
  const EncodedSound* Source() const;
  // Output frames [from, from + n) into `dst`, interleaved. Past the end of what the file
  // gives, its last frame is held.
  void Render(int64_t from, int n, int16_t* dst);
  // The output frame after the last, once the decoding has reached it; -1 before.
  int64_t End() const;

 private:
  class Decoder;
  std::unique_ptr<Decoder> decoder_;
};

// ---- Reading ahead (sound_read_ahead.cpp) ----------------------------------------------------

// A sound read where it lies is decoded ahead of each channel that plays it, by the feeder
// thread, into a ring of frames in the mixer's format: the mixing pass only copies them, so
// that a slow disk never holds the audio device, nor the mixer's lock that the game's calls
// take. This much is kept ready (some 350 KB a channel), decoded a block at a time.
constexpr int64_t kAheadFrames = 2LL * kMixRate;
constexpr int kFeedFrames = 4096;

class ReadAhead {
 public:
  ReadAhead(std::shared_ptr<const EncodedSound> sound, int64_t total, bool loop);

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

// Hands `ahead` to the feeder thread, which decodes it while it lives; false when no thread
// could be started for it (the mixer then decodes the sound as it plays).
bool FeedAhead(const std::shared_ptr<ReadAhead>& ahead);

}  // namespace sound_internal

// A channel's state, shared by the game's handle and the mixer. The game's side is what its
// calls ask for and read, guarded by the mixer's `mutex`; the mixing side is what the mixing pass
// plays, guarded by the mixer's `mixing` lock, and taken from the game's side at the start and
// the end of each pass (see sound_mixer.cpp).
struct ChannelState {
  ~ChannelState();
  // The game's side.
  std::shared_ptr<SoundData> sound;  // null when the channel holds nothing
  // What the feeder decodes ahead when `sound` is read where it lies; made when it starts.
  std::shared_ptr<sound_internal::ReadAhead> startAhead;
  bool loop = false;
  bool active = false;  // holds a sound that has neither ended nor been stopped
  bool paused = false;
  float volume = 1.0f;
  uint64_t starts = 0;   // counts the sounds started on the channel
  bool settling = false;  // started, and no call on the channel since (see sound_mixer.cpp)
  bool inMixer = false;  // listed among the mixer's channels

  // The mixing side.
  std::shared_ptr<SoundData> playing;  // the sound being mixed
  // Decodes `playing` as it plays when it is kept encoded; made by the mixer, and let go when
  // the channel leaves it.
  std::unique_ptr<sound_internal::SoundStream> stream;
  std::shared_ptr<sound_internal::ReadAhead> ahead;
  uint64_t mixedStarts = 0;  // the start being mixed
  bool mixLoop = false;
  bool mixActive = false;
  bool mixPaused = false;
  float mixVolume = 1.0f;
  int64_t pos = 0;     // the next frame to mix
  bool fresh = false;  // taken while settling, and left out of the audio device's next pass
};

namespace sound_internal {

// ---- The mixer (sound_mixer.cpp) -------------------------------------------------------------

// The mixer's limiter, in the 16-bit sample's units: sums up to the knee pass as they are (the
// loudest sound the game ships peaks at 29464), larger ones bend towards the ceiling, which no
// sample reaches.
constexpr float kMixKnee = 29500.0f;
constexpr float kMixCeiling = 32500.0f;

struct Mixer {
  // Taken by the game's calls, briefly; the audio device's pass only tries it, so that a game
  // thread taken off the processor while it holds it never holds the sound.
  std::mutex mutex;
  std::vector<std::shared_ptr<ChannelState>> channels;  // started and not yet ended (`mutex`)
  // Taken by the mixing passes.
  std::mutex mixing;
  std::vector<std::shared_ptr<ChannelState>> mixed;  // the channels the passes mix (`mixing`)
  bool deviceTried = false;
  std::atomic<SDL_AudioDeviceID> device{0};  // 0 while there is none
  std::atomic<uint64_t> devicePasses{0};     // the device's passes so far
};

// Never destroyed: the audio thread may still run while static objects are torn down.
Mixer& TheMixer();

// One mixing pass; with no `out`, the channels only move on, as far as the pass would have
// mixed. The audio device's pass leaves out channels started since its previous pass (see
// sound_mixer.cpp).
void MixPass(int16_t* out, int frames, bool devicePass);

// ---- The audio device (sound_device.cpp) -----------------------------------------------------

// Opens the audio device at the first call, or has it looked for until one opens. Without one
// the mixer still serves MixAudio pulls and the channels still report their state.
void EnsureDevice();

}  // namespace sound_internal

namespace platform_internal {

// sound_device.cpp, for the tests of the device's keeper: the audio devices opened so far, and
// the times (steady clock, ms) at which a missing device was looked for, each once that look is
// over.
int SoundDeviceOpens();
std::vector<int64_t> SoundDeviceTries();

// sound_decoding.cpp: an Ogg Vorbis file decoded whole into the mixer's format, as a short sound is at
// loading (the samples a long one's channels decode as it plays); false when it is not one or
// holds no sound.
bool DecodeWholeVorbis(const std::vector<uint8_t>& bytes, bool loop, std::vector<int16_t>& out);
// The largest sound file kept in memory; a larger one is read where it lies as it plays. Tests
// lower it to have a short sound read from its file.
void SetMostSoundBytesInMemory(int64_t bytes);
// One pass of the audio device's kind over `frames` frames (at most a few thousand), as the
// device's callback runs it: it never waits for a sound read from its file.
void MixDevicePass(int16_t* out, int frames);

}  // namespace platform_internal
