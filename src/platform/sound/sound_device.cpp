// The audio device: opened at the first sound, fed by the mixer from SDL's audio callback, and
// kept by a thread of its own that takes it back when it goes away.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/clock/run_mode.h"
#include "platform/common/memory.h"
#include "platform/common/words_out.h"
#include "platform/sound/sound_hold.h"
#include "platform/sound/sound_internal.h"

namespace sound_internal {

namespace {

// The frames of one pass of the audio device: 2,048 frames, 46 ms at 44,100 Hz. A sound server
// keeps about one pass queued ahead of what is heard: the longer the pass, the longer the device
// may wait its turn on a busy machine before the sound drops out, and the longer a click waits
// for its sound (the next pass, then the one queued ahead of it).
constexpr int kDeviceFrames = 2048;

void AudioCallback(void*, Uint8* stream, int len) {
  const int frames = len / static_cast<int>(sizeof(int16_t) * kMixChannels);
  MixPass(reinterpret_cast<int16_t*>(stream), frames, true);
  ++TheMixer().devicePasses;
}

// Mixes `frames` frames that go nowhere, a pass of the device's size at a time: the channels
// move on as a device would move them.
void MixIntoNothing(int64_t frames) {
  constexpr int kPass = kDeviceFrames;
  int16_t buffer[kPass * kMixChannels];
  for (; frames > 0; frames -= kPass)
    MixPass(buffer, static_cast<int>(std::min<int64_t>(frames, kPass)), true);
}

// How often a device that is missing is looked for: a quarter of a second after it went (or
// after the first start found none), then twice as long each time, up to once a minute. A
// device that comes soon is taken at once, and one that stays away costs a try a minute. A
// device lost again less than kSteadyDevice after it came back goes on from the gap it had, so
// that a device that comes and goes is not told of again and again.
using RetryClock = std::chrono::steady_clock;
constexpr RetryClock::duration kFirstRetry = std::chrono::milliseconds(250);
constexpr RetryClock::duration kLongestRetry = std::chrono::seconds(60);
constexpr RetryClock::duration kSteadyDevice = std::chrono::seconds(10);

RetryClock::duration NextRetryGap(RetryClock::duration gap) {
  return std::min<RetryClock::duration>(gap * 2, kLongestRetry);
}

// What the tests read of the keeper: devices opened, and the times the missing device was tried
// (when each try began), each recorded once the try is over.
struct KeeperRecord {
  std::mutex mutex;
  int opens = 0;
  std::vector<RetryClock::time_point> tries;
};

KeeperRecord& Record() {
  static KeeperRecord* record = new KeeperRecord;  // never destroyed, as the keeper
  return *record;
}

// Opens the audio device in the mixer's format, held still (`paused`) or playing; 0 when none
// opens.
SDL_AudioDeviceID OpenDevice(bool paused) {
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = kMixChannels;
  want.samples = kDeviceFrames;
  want.callback = AudioCallback;
  SDL_AudioSpec have;
  // No allowed changes: SDL converts to whatever the hardware wants.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device != 0) {
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
    std::lock_guard<std::mutex> lock(Record().mutex);
    ++Record().opens;
  }
  return device;
}

// Keeps the audio device, or looks for one while there is none. A device can go away while the
// game runs: the sound server is stopped or started again, a headset is pulled out. SDL then
// marks it stopped, or (with some servers) its passes just stop coming. The keeper closes it,
// says so once, lets the channels move on in real time as the device would, and opens a device
// again (on the same driver, taken up afresh, since its connection to the server went with it)
// as often as NextRetryGap says until one opens, and says that too; the sound comes back where
// the channels are. A game that started with no device at all looks for one the same way, so
// that a sound server started later is heard. All of it happens on the keeper's own thread, so a
// server slow to answer never holds a frame; only this thread touches the device after the
// first start.
class DeviceKeeper {
 public:
  static DeviceKeeper& The() {
    static DeviceKeeper* keeper = new DeviceKeeper;  // never destroyed, as the mixer
    return *keeper;
  }
  // Takes on the device just opened on `driver`, or (`device` 0) looks for one on it (any
  // driver when `driver` is null or empty); false when no thread could be started.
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
    if (!running_ && device != 0 && !headless::Enabled())
      SDL_PauseAudioDevice(device, held ? 1 : 0);
  }

 private:
  using Clock = RetryClock;
  // The device's passes come every 46 ms; none while the keeper looked on time for this long
  // means that it stopped.
  static constexpr auto kSilentDevice = std::chrono::seconds(2);
  // A look at the device this much later than it was due means that the keeper itself did not
  // run meanwhile: the process was stopped (Ctrl+Z, a debugger, a frozen group) or starved, and
  // the device with it. That time is not counted as the device's silence, nor as time the
  // channels moved on.
  static constexpr auto kLateLook = std::chrono::milliseconds(500);
  // A device is looked at ten times a second while it plays, twice while it is held still.
  static constexpr auto kPlayingLook = std::chrono::milliseconds(100);
  static constexpr auto kHeldLook = std::chrono::milliseconds(500);
  // Without a device the channels move on four times a second, as a device would move them; the
  // thread sleeps between, and while the game rests it sleeps until the next try.
  static constexpr auto kSilentMixLook = std::chrono::milliseconds(250);

  void Run() {
    const bool headless = headless::Enabled();
    Mixer& mixer = TheMixer();
    bool paused = headless;  // as it was opened
    uint64_t seen = mixer.devicePasses.load();
    Clock::time_point lastLook = Clock::now();
    Clock::duration silentFor{0};
    Clock::duration retryGap = kFirstRetry;
    Clock::time_point retryAt = lastLook + retryGap;
    Clock::time_point backAt = lastLook - kSteadyDevice;
    Clock::time_point movedTo = lastLook;
    bool still = headless;
    for (;;) {
      Clock::duration rest = kSilentMixLook;
      if (device_ != 0) rest = still ? kHeldLook : kPlayingLook;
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
      // Time the keeper did not run is nobody's silence: the device stood still with the rest of
      // the process.
      const Clock::duration sinceLook = now - lastLook;
      const bool late = sinceLook > rest + kLateLook;
      lastLook = now;
      if (late) {
        silentFor = Clock::duration(0);
        movedTo = now;
      }
      if (device_ != 0) {
        if (still != paused) {
          SDL_PauseAudioDevice(device_, still ? 1 : 0);
          paused = still;
          silentFor = Clock::duration(0);
        }
        const char* why = nullptr;
        if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
          why = "the system took it away";
        } else if (!paused) {
          const uint64_t passes = mixer.devicePasses.load();
          if (passes != seen || late) {
            seen = passes;
            silentFor = Clock::duration(0);
          } else {
            silentFor += sinceLook;
            if (silentFor > kSilentDevice) why = "it stopped playing";
          }
        }
        if (!why) continue;
        // Told before the device is closed (closing one that stopped may wait for it), and
        // before the game can see it gone: whoever sees the device gone or back finds it said.
        words_out::SayLine(words_out::kError,
                           std::string("Mirethorn lost its sound device (") + why +
                               "); the game plays on without sound and takes the device back "
                               "when it returns.");
        mixer.device = 0;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        lost_ = true;
        now = Clock::now();
        lastLook = now;
        movedTo = now;
        retryGap = now - backAt < kSteadyDevice ? NextRetryGap(retryGap) : kFirstRetry;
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
      // Recorded once it is made: whoever reads a try that found nothing knows that it is over.
      {
        std::lock_guard<std::mutex> lock(Record().mutex);
        Record().tries.push_back(now);
      }
      now = Clock::now();
      lastLook = now;
      if (device_ == 0) {
        retryGap = NextRetryGap(retryGap);
        retryAt = now + retryGap;
        continue;
      }
      paused = still;
      seen = mixer.devicePasses.load();
      silentFor = Clock::duration(0);
      backAt = now;
      // A device found for the first time is not news; one that comes back is.
      if (lost_) words_out::SayLine(words_out::kError, "Mirethorn has its sound device back.");
      mixer.device = device_;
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
  bool lost_ = false;  // a device was lost since the start
};

}  // namespace

// Opens the audio device once, and has the keeper look for one when none opens (no sound
// server yet, a card that is busy): the mixer serves MixAudio pulls and the channels report
// their state meanwhile.
void EnsureDevice() {
  Mixer& mixer = TheMixer();
  if (mixer.deviceTried) return;
  mixer.deviceTried = true;
  const bool headless = headless::Enabled();
  memory_pages::PoolSdlMemory();
  SDL_AudioDeviceID device = 0;
  const char* driver = nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    driver = SDL_GetCurrentAudioDriver();
    device = OpenDevice(headless);
  }
  mixer.device = device;
  DeviceKeeper::The().Start(device, driver);
}

}  // namespace sound_internal

bool AudioDeviceOpen() { return sound_internal::TheMixer().device.load() != 0; }

void sound_hold::HoldSound(bool held) { sound_internal::DeviceKeeper::The().Hold(held); }

namespace platform_internal {

int SoundDeviceOpens() {
  sound_internal::KeeperRecord& record = sound_internal::Record();
  std::lock_guard<std::mutex> lock(record.mutex);
  return record.opens;
}

std::vector<int64_t> SoundDeviceTries() {
  sound_internal::KeeperRecord& record = sound_internal::Record();
  std::lock_guard<std::mutex> lock(record.mutex);
  std::vector<int64_t> ms;
  for (const auto& at : record.tries)
    ms.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch())
                     .count());
  return ms;
}

}  // namespace platform_internal
