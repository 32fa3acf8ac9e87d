/*
 * Implements the digit-strip countdown. Set or Start schedules the first tick a second ahead, each
 * State call takes at most one second off once that time has passed, and Draw shows what is left
 * as minutes and seconds.
 */
#include "toolkit/clock.h"

#include <cmath>

#include "platform/process/system.h"

namespace {
// One second after now, wrapping like the program clock.
int32_t OneSecondFromNow() {
  // The addition is done in unsigned arithmetic, so it wraps without overflow before converting
  // back.
  return static_cast<int32_t>(static_cast<uint32_t>(MilliSecs()) + 1000u);
}
}  // namespace

AnimClockPtr CreateAnimClock(const ImageSource& path, const DimPtr& dim, int frames) {
  auto clock = std::make_shared<TAnimClock>();
  clock->dim = dim;
  PixmapPtr strip = FLoadPixmap(path);
  if (strip && frames > 0) {
    clock->digits = LoadAnimImage(strip, PixmapWidth(strip) / frames, PixmapHeight(strip), 0,
                                  frames, DEFAULT_IMAGE_FLAGS);
  }
  return clock;
}

void TAnimClock::Set(int value) {
  // Also reschedules the tick, so the first second comes off a full second after this call.
  seconds = static_cast<float>(value);
  nextTickMs = OneSecondFromNow();
}

void TAnimClock::Start() { nextTickMs = OneSecondFromNow(); }

void TAnimClock::Stop() { seconds = 0.0f; }

int TAnimClock::Stopped() { return seconds == 0.0f ? 1 : 0; }

int TAnimClock::State() {
  if (!(seconds >= 0.0f)) seconds = 0.0f;  // negative or not a number
  if (seconds == 0.0f) return 0;
  // Not yet past the due time (read across the clock's wrap-around).
  if (ElapsedMs(MilliSecs(), nextTickMs) <= 0) return 0;
  // At most one second per call. A late call still removes only one second and counts the next
  // tick from now, so delays are not made up.
  seconds -= 1.0f;
  nextTickMs = OneSecondFromNow();
  return 0;
}

void TAnimClock::Draw() {
  if (!dim) return;
  const float left = dim->Left();
  const float top = dim->Top();
  const float s = seconds;
  const float inMinute = std::fmod(s, 60.0f);
  // For example, 125 seconds gives units cell 5, tens cell 0 and minutes cell 2, read as 2:05.
  DrawImage(digits, left + 53, top, static_cast<int>(std::fmod(inMinute, 10.0f)));
  DrawImage(digits, left + 35, top, static_cast<int>(inMinute / 10.0f));
  DrawImage(digits, left + 18, top - 2, 10);
  DrawImage(digits, left, top, static_cast<int>(s / 60.0f));
}
