// The mixer: the channels the game starts, pauses and stops, and the pass that sums the playing
// ones into the device's samples. A channel is a small state record shared by the game's handle
// and the mixer: the mixer keeps every started channel until it ends or is stopped, so a channel
// plays on when the game drops its handle. The SDL audio callback and MixAudio run the same
// mixing pass, and headless runs move the channels on by the virtual clock with it.
//
// The game's calls and the mixing pass do not share a lock for long: a call sets what it asks
// for on the channel's game side under the mixer's `mutex`, and the pass, under a lock of its own
// (`mixing`), takes those requests over at its start and hands back the channels that ended at
// its end. The audio device's pass only tries `mutex`: when a game thread holds it (a busy
// machine may take that thread off the processor in the middle of a call, for tens of
// milliseconds), the pass mixes the channels as it last took them, and the requests wait for the
// next pass. Other passes (MixAudio pulls, a headless run's virtual clock) wait for it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/files/mixing_pass.h"
#include "platform/sound/sound_hold.h"
#include "platform/sound/sound_internal.h"

using sound_internal::Mixer;
using sound_internal::TheMixer;

ChannelState::~ChannelState() = default;

namespace sound_internal {

// Never destroyed: the audio thread may still run while static objects are torn down.
Mixer& TheMixer() {
  static Mixer* mixer = new Mixer;
  return *mixer;
}

namespace {

constexpr int kChunkFrames = 512;

// The sum of the channels is limited softly, so that no sample ever reaches full scale however
// many sounds play at once (a clear of many lines over a song at full volume). Up to the knee the
// sum passes as it is: every sound the game ships peaks below it, so any one of them, and most
// moments, sound as mixed. Above it the sum bends smoothly (its slope 1 at the knee) as tanh does
// towards the ceiling. tanh alone comes within rounding of the ceiling from a sum of about
// 42,600, and would hold every larger sum there, a flat top; so from a sum one room over the knee
// (where tanh has come three quarters of the way) the bend goes on, as steep there, as an
// inverse square root that nears one step under the ceiling and never gets there. The loudest
// the game makes, every sound it ships at once at full volume (ten times the knee), still comes
// out 41 steps under the ceiling, and a larger sum still gives a larger sample.
constexpr float kRoom = kMixCeiling - kMixKnee;
// Where tanh hands over: the sum one knee's room over the knee, tanh(1) of the room.
constexpr float kTailStart = kMixKnee + kRoom;
constexpr double kE2 = 7.38905609893065;  // e squared: tanh(1) = (e^2 - 1) / (e^2 + 1)
constexpr double kTanhAtTail = (kE2 - 1.0) / (kE2 + 1.0);
// The highest the tail nears (a float that rounds below the ceiling), and the room it has left
// where it starts.
constexpr float kTailTop = kMixCeiling - 1.0f;
constexpr float kTailRoom = static_cast<float>(kTailTop - (kMixKnee + kRoom * kTanhAtTail));
// The tail's sum scale, which gives it tanh's slope (1 - tanh^2) where it starts.
constexpr float kTailSpan =
    static_cast<float>(kTailRoom / (2.0 * (1.0 - kTanhAtTail * kTanhAtTail)));

float Limit(float sum) {
  const float size = std::fabs(sum);
  if (!(size > kMixKnee)) return sum;
  const float bent = size <= kTailStart
                         ? kMixKnee + kRoom * std::tanh((size - kMixKnee) / kRoom)
                         : kTailTop - kTailRoom / std::sqrt(1.0f + (size - kTailStart) / kTailSpan);
  return std::copysign(bent, sum);
}

// Adds one channel's next `frames` (at most kChunkFrames) frames into `acc`, or only moves it
// on by them when `acc` is null; marks the channel ended at the end of a sound that does not
// loop. Called with the mixing lock held.
void MixChannel(ChannelState& ch, float* acc, int frames, bool devicePass) {
  const SoundData& data = *ch.playing;
  const int64_t total = data.Frames();
  const float volume = ch.mixVolume;
  int16_t decoded[kChunkFrames * kMixChannels];
  if (acc && data.encoded && !ch.ahead &&
      (!ch.stream || ch.stream->Source() != data.encoded.get()))
    ch.stream = std::make_unique<SoundStream>(data.encoded);
  int done = 0;
  while (done < frames) {
    if (ch.pos >= total) {
      if (!ch.mixLoop || total == 0) {
        ch.mixActive = false;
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
  if (ch.pos >= total && !ch.mixLoop) ch.mixActive = false;
}

// The mixing side lets go of what a channel that left the mixer held.
void LetGo(ChannelState& ch) {
  ch.mixActive = false;
  ch.playing.reset();
  ch.stream.reset();
  ch.ahead.reset();
}

// Brings the two sides together, with both locks held: the channels the passes found ended are
// ended for the game too (unless the game started them again meanwhile), the game's requests
// are taken over (a sound started since the last look begins at its first frame, `fresh`), and
// the channels that ended leave the mixer.
void TakeRequests(Mixer& mixer) {
  for (auto& ch : mixer.mixed) {
    if (!ch->mixActive && ch->mixedStarts == ch->starts) ch->active = false;
  }
  for (auto& ch : mixer.channels) {
    if (ch->mixedStarts != ch->starts) {
      ch->mixedStarts = ch->starts;
      ch->playing = ch->sound;
      ch->ahead = std::move(ch->startAhead);
      ch->mixLoop = ch->loop;
      ch->pos = 0;
      ch->fresh = ch->settling;
    }
    ch->mixActive = ch->active;
    ch->mixPaused = ch->paused;
    ch->mixVolume = ch->volume;
  }
  // Channels that ended leave the mixer; the game's handle (if any) still reads their state.
  for (auto& ch : mixer.mixed) {
    if (!ch->inMixer || !ch->active) LetGo(*ch);
  }
  for (auto& ch : mixer.channels) {
    if (!ch->active) {
      ch->inMixer = false;
      ch->startAhead.reset();
      LetGo(*ch);
    }
  }
  auto left = std::remove_if(mixer.channels.begin(), mixer.channels.end(),
                             [](const std::shared_ptr<ChannelState>& ch) { return !ch->inMixer; });
  mixer.channels.erase(left, mixer.channels.end());
  mixer.mixed.assign(mixer.channels.begin(), mixer.channels.end());
}

// TakeRequests when the game's side can be had: the device's pass never waits for it.
void Meet(Mixer& mixer, bool wait) {
  std::unique_lock<std::mutex> lock(mixer.mutex, std::defer_lock);
  if (wait) lock.lock();
  else if (!lock.try_lock()) return;
  TakeRequests(mixer);
}

// True on a thread while it runs a mixing pass.
thread_local bool mixing = false;

}  // namespace

// The game starts a sound and sets its volume right after: the sound must not be heard at the
// old volume in between. So the audio device's pass leaves out a sound started since its
// previous pass while the game has made no other call on its channel (it is settling), and plays
// it from the pass after; one whose volume (or pause) was set is played from the next pass on,
// so that a click is heard a pass sooner. Pulls through MixAudio take every started channel at
// once.

void MixPass(int16_t* out, int frames, bool devicePass) {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mixing);
  mixing = true;
  Meet(mixer, !devicePass);
  float acc[kChunkFrames * kMixChannels];
  int done = 0;
  while (done < frames) {
    const int n = std::min(kChunkFrames, frames - done);
    if (out) std::fill(acc, acc + n * kMixChannels, 0.0f);
    for (auto& ch : mixer.mixed) {
      if (!ch->mixActive || ch->mixPaused || !ch->playing || (devicePass && ch->fresh)) continue;
      MixChannel(*ch, out ? acc : nullptr, n, devicePass);
    }
    if (out) {
      int16_t* dst = out + static_cast<size_t>(done) * kMixChannels;
      for (int i = 0; i < n * kMixChannels; ++i) dst[i] = ToSample(Limit(acc[i]));
    }
    done += n;
  }
  if (devicePass) {
    for (auto& ch : mixer.mixed) ch->fresh = false;
  }
  Meet(mixer, !devicePass);
  mixing = false;
}

}  // namespace sound_internal

namespace {

ChannelPtr Start(const SoundPtr& sound, const ChannelPtr& channel, bool paused) {
  if (!sound || !sound->data || sound->data->Frames() == 0) return nullptr;
  sound_internal::EnsureDevice();
  ChannelPtr ch = channel ? channel : std::make_shared<TChannel>();
  if (!ch->state) ch->state = std::make_shared<ChannelState>();
  // Made before the lock is taken: the ring a song read from its file is decoded into.
  std::shared_ptr<sound_internal::ReadAhead> ahead;
  const auto& encoded = sound->data->encoded;
  if (encoded && encoded->source.file) {
    // Without a thread to read ahead (none could be made), the mixer decodes it as it plays.
    ahead = std::make_shared<sound_internal::ReadAhead>(encoded, sound->data->Frames(), sound->loop);
    if (!sound_internal::FeedAhead(ahead)) ahead.reset();
  }
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  ChannelState& st = *ch->state;
  st.sound = sound->data;
  st.loop = sound->loop;
  st.active = true;
  st.paused = paused;
  st.startAhead = std::move(ahead);
  st.settling = true;
  ++st.starts;
  if (!st.inMixer) {
    st.inMixer = true;
    mixer.channels.push_back(ch->state);
  }
  return ch;
}

}  // namespace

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
  channel->state->settling = false;
  channel->state->active = false;
  channel->state->paused = false;
}

void PauseChannel(const ChannelPtr& channel) {
  if (!channel || !channel->state) return;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  channel->state->settling = false;
  channel->state->paused = true;
}

void ResumeChannel(const ChannelPtr& channel) {
  if (!channel || !channel->state) return;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  channel->state->settling = false;
  channel->state->paused = false;
}

void SetChannelVolume(const ChannelPtr& channel, float volume) {
  if (!channel || !channel->state) return;
  if (!(volume > 0.0f)) volume = 0.0f;  // NaN too
  if (volume > 1.0f) volume = 1.0f;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  channel->state->settling = false;
  channel->state->volume = volume;
}

int ChannelPlaying(const ChannelPtr& channel) {
  if (!channel || !channel->state) return 0;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  return channel->state->active ? 1 : 0;
}

void MixAudio(int16_t* out, int frames) {
  if (!out || frames <= 0) return;
  sound_internal::MixPass(out, frames, false);
}

namespace platform_internal {

void MixDevicePass(int16_t* out, int frames) {
  if (out && frames > 0) sound_internal::MixPass(out, frames, true);
}

}  // namespace platform_internal

static bool MixingHere() { return sound_internal::mixing; }
[[maybe_unused]] const bool kMixingAnswered = (mixing_pass::AnswerInMixingPass(MixingHere), true);

namespace {
// The frames owed are counted from the clock's start, so that 16 and 17 ms steps add up to the
// rate.
int64_t g_msGone = 0;
int64_t g_framesGone = 0;
}  // namespace

void sound_hold::AdvanceChannels(int32_t ms) {
  if (ms <= 0) return;
  g_msGone += ms;
  const int64_t due = g_msGone * kMixRate / 1000;
  const int64_t owed = std::min<int64_t>(due - g_framesGone, std::numeric_limits<int>::max());
  const auto frames = static_cast<int>(owed);
  g_framesGone = due;
  sound_internal::MixPass(nullptr, frames, true);
}

void sound_hold::RestartChannelClock() {
  g_msGone = 0;
  g_framesGone = 0;
}

void StopAllChannels() {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  for (auto& ch : mixer.channels) {
    ch->active = false;
    ch->paused = false;
    ch->inMixer = false;
    ch->startAhead.reset();
  }
  mixer.channels.clear();
}
