// The sound's channels held still or moved on apart from the audio device's own pace: a game
// at rest holds its sound (input/input.cpp), and a headless run, with no device pulling samples,
// moves the channels on by its virtual clock (headless/headless.cpp).
#pragma once
#include <cstdint>

namespace sound_hold {

// The sound device held still (`held`) or playing again: a game at rest (RestWhileUnseen) plays
// on where it stopped once its window is back.
void HoldSound(bool held);
// Headless runs pull no samples from a device: their channels move on by the virtual clock's
// steps instead (`ms` of sound each), so that sounds end, and leave the mixer, as they would
// with a sound card.
void AdvanceChannels(int32_t ms);
// The steps counted from a virtual clock that starts again.
void RestartChannelClock();

}  // namespace sound_hold
