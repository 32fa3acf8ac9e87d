// Reading ahead: the feeder thread decodes each song read from its file ahead of the channel
// that plays it, into a ring the mixing pass only copies from (see ReadAhead in
// sound_internal.h).
#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/sound/sound_internal.h"

namespace sound_internal {

namespace {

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

}  // namespace

ReadAhead::ReadAhead(std::shared_ptr<const EncodedSound> sound, int64_t total, bool loop)
    : stream_(std::move(sound)),
      total_(total),
      loop_(loop),
      ring_(static_cast<size_t>(kAheadFrames) * kMixChannels),
      block_(static_cast<size_t>(kFeedFrames) * kMixChannels) {}

bool FeedAhead(const std::shared_ptr<ReadAhead>& ahead) { return Feeder::The().Add(ahead); }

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

}  // namespace sound_internal
