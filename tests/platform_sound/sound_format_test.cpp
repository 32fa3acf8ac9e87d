// Ogg files of every rate and channel count, converted to the mixer's rate in stereo.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sound/sound.h"
#include "platform_sound/ogg_fixtures.h"

namespace {

class SoundFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(SoundFormat, IsConvertedToTheMixerRateInStereo) {
  const FormatCase c = GetParam();
  const std::vector<float> tone = Tone(441.0, 0.25, c.channels, c.rate, 0.5f);
  const long inFrames = static_cast<long>(tone.size()) / c.channels;
  const std::string path = WriteBytes("tone.ogg", EncodeOgg(tone, c.channels, c.rate));
  SoundPtr sound = LoadSound(path);
  ASSERT_TRUE(sound);
  ASSERT_TRUE(sound->data);
  EXPECT_FALSE(sound->loop);
  const auto& samples = sound->data->samples;
  EXPECT_EQ(sound->data->Frames(), std::llround(static_cast<double>(inFrames) * kMixRate / c.rate));
  // The pitch survives the resampling: 441 Hz for a quarter second crosses zero about 220 times.
  EXPECT_NEAR(ZeroCrossings(samples), 220, 6);
  if (c.channels == 1) {
    for (size_t i = 0; i < samples.size(); i += 2) ASSERT_EQ(samples[i], samples[i + 1]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SoundFormat,
                         testing::Values(FormatCase{44100, 2}, FormatCase{44100, 1},
                                         FormatCase{22050, 1}, FormatCase{48000, 2},
                                         FormatCase{32000, 2}));

}  // namespace
