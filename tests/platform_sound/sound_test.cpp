// Sounds, channels and the mixer, over Ogg files encoded here with libvorbisenc.
#include "platform/common/steady_time.h"
#include "platform/sound/sound.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/media_file.h"
#include "platform/headless/headless.h"
#include "platform/sound/sound_internal.h"
#include "platform_sound/ogg_fixtures.h"
#include "support/game_fixtures.h"
#include "support/process_fixtures.h"
#include "support/processor_waits.h"
#include "support/test_support.h"

namespace {

// A tone saved as an Ogg file and loaded back.
SoundPtr ToneSound(const std::string& name, double hz, float amplitude, double seconds = 0.1,
                   int flags = 0) {
  const std::string path =
      WriteBytes(name, EncodeOgg(Tone(hz, seconds, 2, kMixRate, amplitude), 2, kMixRate));
  return LoadSound(path, flags);
}

std::vector<int16_t> Pull(int frames, int chunk = 1000) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * kMixChannels, 12345);
  for (int done = 0; done < frames; done += chunk) {
    MixAudio(out.data() + static_cast<size_t>(done) * kMixChannels, std::min(chunk, frames - done));
  }
  return out;
}

bool AllSilent(const std::vector<int16_t>& samples, size_t from = 0) {
  return std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end(),
                     [](int16_t s) { return s == 0; });
}

// Whether `heard` is the mixer's sample for channels whose samples sum to `sum`: the sum itself
// up to the limiter's knee, above it a sample of the sum's sign between the knee and full scale,
// no larger than the sum.
testing::AssertionResult Mixed(int16_t heard, int sum) {
  const int knee = static_cast<int>(sound_internal::kMixKnee);
  const int size = std::abs(static_cast<int>(heard));
  if (std::abs(sum) <= knee ? heard == sum
                            : (heard < 0) == (sum < 0) && size >= knee &&
                                  size <= std::abs(sum) && size < 32767)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << heard << " heard for a sum of " << sum;
}

// Whether `heard` holds the samples of `expected`, from the start of both: where not, the first
// sample that differs (its frame and channel, and both values) and the lengths.
testing::AssertionResult SameSamples(const std::vector<int16_t>& heard,
                                     const std::vector<int16_t>& expected) {
  const auto [h, e] = std::mismatch(heard.begin(), heard.end(), expected.begin(), expected.end());
  if (h == heard.end() && e == expected.end()) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << heard.size() << " samples heard, " << expected.size() << " expected";
  if (h != heard.end() && e != expected.end()) {
    const auto at = static_cast<size_t>(h - heard.begin());
    failure << "; the first that differs, sample " << at << " (frame " << at / kMixChannels
            << ", channel " << at % kMixChannels << "): " << *h << " heard, " << *e
            << " expected";
  }
  return failure;
}

TEST(Sound, SurroundFilesKeepTheirFrontPair) {
  // Only the front right channel sounds; it must come out on the right alone.
  const struct {
    int channels;
    int frontRight;
  } cases[] = {{2, 1}, {3, 2}, {4, 1}, {5, 2}};
  for (const auto& c : cases) {
    const std::vector<float> mono = Tone(441.0, 0.1, 1, kMixRate, 0.5f);
    std::vector<float> samples(mono.size() * c.channels, 0.0f);
    for (size_t i = 0; i < mono.size(); ++i) samples[i * c.channels + c.frontRight] = mono[i];
    SoundPtr sound =
        LoadSound(WriteBytes("surround.ogg", EncodeOgg(samples, c.channels, kMixRate)));
    ASSERT_TRUE(sound) << c.channels;
    double left = 0.0, right = 0.0;
    const auto& s = sound->data->samples;
    for (size_t i = 0; i < s.size(); i += 2) {
      left += std::abs(s[i]);
      right += std::abs(s[i + 1]);
    }
    EXPECT_GT(right, 20.0 * left + 1.0) << c.channels;
  }
}

TEST(Sound, FlagOneMakesTheSoundLoop) {
  EXPECT_TRUE(ToneSound("a.ogg", 440.0, 0.5f, 0.05, SOUND_LOOP)->loop);
  EXPECT_FALSE(ToneSound("b.ogg", 440.0, 0.5f, 0.05, 0)->loop);
}

TEST(Sound, PathIsMatchedWithoutRegardToCase) {
  WriteBytes("Sfx/Fx4/Beep.ogg", EncodeOgg(Tone(440.0, 0.05, 1, 22050, 0.5f), 1, 22050));
  EXPECT_TRUE(LoadSound(test_support::TempHome() + "/sfx/fx4/BEEP.ogg"));
  EXPECT_TRUE(LoadSound(test_support::TempHome() + "\\SFX\\fx4\\beep.ogg"));
}

TEST(Sound, MissingOrBadFilesGiveNoSound) {
  const std::vector<uint8_t> ogg = EncodeOgg(Tone(440.0, 0.1, 2, kMixRate, 0.5f), 2, kMixRate);
  ASSERT_GT(ogg.size(), 200u);
  std::vector<uint8_t> scrambled = ogg;
  for (size_t i = 60; i < scrambled.size(); ++i) scrambled[i] = static_cast<uint8_t>(i * 131 + 7);
  const std::string text = "not a sound at all\n";
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty.ogg", {}},
      {"text.ogg", std::vector<uint8_t>(text.begin(), text.end())},
      {"header-only.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40)},
      {"scrambled.ogg", scrambled},
      {"png.ogg", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(LoadSound(WriteBytes(c.name, c.bytes))) << c.name;
    EXPECT_FALSE(LoadSound(WriteBytes(c.name, c.bytes), SOUND_LOOP)) << c.name;
  }
  EXPECT_FALSE(LoadSound(test_support::TempHome() + "/no-such-file.ogg"));
  EXPECT_FALSE(LoadSound(""));
  EXPECT_FALSE(LoadSound(test_support::TempHome()));  // a folder
}

TEST(Sound, FileCutShortKeepsWhatComesBeforeTheCut) {
  // Long enough to be kept encoded if it were whole: a cut file is decoded whole at loading.
  const std::vector<uint8_t> ogg = EncodeOgg(Tone(440.0, 8.0, 1, 22050, 0.5f), 1, 22050);
  const std::vector<uint8_t> cut(ogg.begin(),
                                 ogg.begin() + static_cast<std::ptrdiff_t>(ogg.size() * 3 / 4));
  SoundPtr sound = LoadSound(WriteBytes("cut.ogg", cut));
  ASSERT_TRUE(sound);
  EXPECT_FALSE(sound->data->encoded);
  EXPECT_GT(sound->data->Frames(), 2 * kMixRate);
  EXPECT_LT(sound->data->Frames(), 8 * kMixRate);
}

namespace {

// A song of `seconds` at `rate`, mono, made quickly: one packet of a steady `hz` tone, repeated
// with its granule positions counted on. `serial` names its logical stream.
std::vector<uint8_t> LongSong(int seconds, int serial, long rate = 8000, double hz = 300.0) {
  const std::vector<float> tone = Tone(hz, 3.0, 1, rate, 0.4f);
  VorbisEncoder enc(1, rate, 0.0f, serial);
  EXPECT_TRUE(enc.ready);
  vorbis_info& vi = enc.vi;
  vorbis_dsp_state& vd = enc.vd;
  vorbis_block& vb = enc.vb;
  // The packets of the tone; one from its middle is a long block between long blocks.
  std::vector<std::vector<uint8_t>> packets;
  float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(tone.size()));
  std::copy(tone.begin(), tone.end(), buffer[0]);
  vorbis_analysis_wrote(&vd, static_cast<int>(tone.size()));
  while (vorbis_analysis_blockout(&vd, &vb) == 1) {
    vorbis_analysis(&vb, nullptr);
    vorbis_bitrate_addblock(&vb);
    ogg_packet packet;
    while (vorbis_bitrate_flushpacket(&vd, &packet) != 0)
      packets.emplace_back(packet.packet, packet.packet + packet.bytes);
  }
  std::vector<uint8_t> steady = packets[packets.size() / 2];
  ogg_packet probe{steady.data(), static_cast<long>(steady.size()), 0, 0, 0, 0};
  const long half = vorbis_packet_blocksize(&vi, &probe) / 2;
  EXPECT_EQ(half * 2, vorbis_info_blocksize(&vi, 1));
  const int64_t count = int64_t{seconds} * rate / half + 1;
  for (int64_t k = 0; k < count; ++k) {
    ogg_packet packet{steady.data(), static_cast<long>(steady.size()), 0, k + 1 == count,
                      k * half, k + 3};
    ogg_stream_packetin(&enc.os, &packet);
    while (ogg_stream_pageout(&enc.os, &enc.page) != 0) enc.WritePage();
  }
  while (ogg_stream_flush(&enc.os, &enc.page) != 0) enc.WritePage();
  return std::move(enc.out);
}

// Sounds of more than `bytes` are read where they lie while it lives, as large ones are.
struct SoundsReadFromTheirFilesOver {
  explicit SoundsReadFromTheirFilesOver(int64_t bytes) {
    platform_internal::SetMostSoundBytesInMemory(bytes);
  }
  ~SoundsReadFromTheirFilesOver() { platform_internal::SetMostSoundBytesInMemory(int64_t{8} << 20); }
};

std::vector<uint8_t> Chained(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The process's resident memory now, in MB.
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

}  // namespace

// A long song streams whether it is whole, damaged or a chain of streams, with its memory
// bounded: a 2-hour song cut by 100 bytes at its end was decoded whole, gigabytes at the mixer's
// rate, and one made of two streams was refused once it passed five minutes. A damaged one says
// so.
TEST(Sound, LongSongsStreamWholeDamagedOrChainedInBoundedMemory) {
  test_support::BoundMemoryFromHere();
  const std::vector<uint8_t> song = LongSong(2 * 3600, 7);
  std::vector<uint8_t> flipped = song;
  flipped[flipped.size() / 2] ^= 0x10;
  const char* kDamaged = "it is damaged and plays only as far as it can be read";
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    double seconds;
    const char* problem;
  } cases[] = {
      {"intact.ogg", song, 7200.0, ""},
      {"cut.ogg", std::vector<uint8_t>(song.begin(), song.end() - 100), 7200.0, kDamaged},
      {"flipped.ogg", flipped, 7200.0, kDamaged},
      {"chain.ogg", Chained(song, LongSong(600, 8)), 7800.0, ""},
  };
  std::vector<int16_t> intactStart;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem = "unchanged";
    SoundPtr sound = LoadSound(WriteBytes(c.name, c.bytes), 0, &problem);
    ASSERT_TRUE(sound);
    EXPECT_EQ(problem, c.problem);
    EXPECT_TRUE(sound->data->encoded);
    EXPECT_NEAR(static_cast<double>(sound->data->Frames()) / kMixRate, c.seconds, 10.0);
    PlaySound(sound);
    const std::vector<int16_t> start = Pull(20000, 997);
    StopAllChannels();
    EXPECT_FALSE(AllSilent(start));
    if (intactStart.empty()) intactStart = start;
    EXPECT_TRUE(SameSamples(start, intactStart)) << "against the intact song's start";
  }
  EXPECT_LT(test_support::PeakResidentMb(), 200.0);
}

// A chain of streams longer than five minutes plays to its end, each stream at its own rate: 200
// s of a 300 Hz tone at 8000 Hz, then 107 s of a 500 Hz tone at 11,025 Hz. It played as silence.
TEST(Sound, AChainedSongPlaysEachStreamInTurnAtItsOwnRate) {
  const std::string path =
      WriteBytes("chained.ogg", Chained(LongSong(200, 1, 8000, 300.0), LongSong(107, 2, 11025, 500.0)));
  SoundPtr sound = LoadSound(path);
  ASSERT_TRUE(sound);
  const int64_t frames = sound->data->Frames();
  EXPECT_NEAR(static_cast<double>(frames) / kMixRate, 307.0, 1.0);
  ChannelPtr channel = PlaySound(sound);
  std::vector<int16_t> second(static_cast<size_t>(kMixRate) * kMixChannels);
  std::vector<int> crossings;
  for (int64_t done = 0; done + kMixRate <= frames; done += kMixRate) {
    MixAudio(second.data(), kMixRate);
    crossings.push_back(ZeroCrossings(second));
  }
  Pull(2 * kMixRate, 997);
  EXPECT_EQ(ChannelPlaying(channel), 0);
  StopAllChannels();
  ASSERT_GE(crossings.size(), 306u);
  for (const int at : {10, 150, 198}) EXPECT_NEAR(crossings[at], 600, 40) << "second " << at;
  for (const int at : {201, 250, 305}) EXPECT_NEAR(crossings[at], 1000, 40) << "second " << at;
}

// A song file of more than a few megabytes is read where it lies as it plays: loading it costs no
// more memory than a short one, whatever its length. What any song read from its file costs once
// (the audio device, the thread that reads ahead) is paid by a short one first.
TEST(Sound, ALargeSongFileIsReadWhereItLies) {
  const std::vector<uint8_t> bytes = LongSong(4 * 3600, 9, 44100, 440.0);
  ASSERT_GT(bytes.size(), 16u << 20);
  const std::string path = WriteBytes("large.ogg", bytes);
  {
    const SoundsReadFromTheirFilesOver threshold(1024);
    PlaySound(ToneSound("warm.ogg", 441.0, 0.5f, 1.5));
    Pull(1000);
    StopAllChannels();
  }
  const double before = ResidentMb();
  SoundPtr sound = LoadSound(path);
  ASSERT_TRUE(sound);
  PlaySound(sound);
  EXPECT_FALSE(AllSilent(Pull(50000, 997)));
  EXPECT_LT(ResidentMb() - before, 4.0);
  StopAllChannels();
}

// By hand (--gtest_also_run_disabled_tests, under /usr/bin/time -v), for their figures: a chained
// song of 400 s and one of two hours, read from their files, play to their ends.
TEST(Sound, DISABLED_ChainedSongsOf400SecondsAndTwoHoursPlayToTheirEnds) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    double seconds;
  } songs[] = {
      {"400-seconds.ogg", Chained(LongSong(200, 1, 44100, 440.0), LongSong(200, 2, 22050, 300.0)), 400.0},
      {"two-hours.ogg", Chained(LongSong(3600, 3, 44100, 440.0), LongSong(3600, 4, 22050, 300.0)), 7200.0},
  };
  for (const auto& song : songs) {
    const std::string path = WriteBytes(song.name, song.bytes);
    const auto start = std::chrono::steady_clock::now();
    const double before = ResidentMb();
    SoundPtr sound = LoadSound(path);
    ASSERT_TRUE(sound);
    ChannelPtr channel = PlaySound(sound);
    std::vector<int16_t> block(static_cast<size_t>(kMixRate) * kMixChannels);
    int64_t heard = 0, silentSeconds = 0;
    double most = 0.0;
    while (ChannelPlaying(channel)) {
      MixAudio(block.data(), kMixRate);
      heard += kMixRate;
      if (AllSilent(block)) ++silentSeconds;
      most = std::max(most, ResidentMb() - before);
    }
    std::printf("%s: file %.1f MB, %.1f s of sound; played %.1f s (%lld silent seconds) in %.1f "
                "s; resident memory grew by %.1f MB at most while it played\n",
                song.name, song.bytes.size() / 1048576.0,
                static_cast<double>(sound->data->Frames()) / kMixRate,
                static_cast<double>(heard) / kMixRate, static_cast<long long>(silentSeconds),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                most);
    EXPECT_GE(static_cast<double>(heard) / kMixRate, song.seconds - 1.0);
    EXPECT_LE(silentSeconds, 1);
  }
}

// Sounds of a second or more are kept encoded and decoded by each channel as it plays: what is
// heard must be the whole decoding's samples, to the seam of a loop and the end of a sound that
// stops, whether the file is kept in memory or (a large one) read where it lies. A file read
// where it lies is decoded ahead of the mixer, which reads no file: it was read inside the
// mixing pass, under the lock every call into the mixer takes.
TEST(Sound, LongSoundsPlayTheSamplesOfTheirWholeDecoding) {
  const FormatCase formats[] = {{kMixRate, 1}, {32000, 2}, {22050, 1}};
  for (const bool fromFile : {false, true}) {
    const SoundsReadFromTheirFilesOver threshold(fromFile ? 1024 : int64_t{8} << 20);
    for (const FormatCase& f : formats) {
      const std::vector<uint8_t> ogg =
          EncodeOgg(Tone(441.0, 1.5, f.channels, f.rate, 0.5f), f.channels, f.rate);
      const std::string path = WriteBytes("long.ogg", ogg);
      for (const bool loop : {false, true}) {
        SCOPED_TRACE(testing::Message() << f.rate << " Hz, " << f.channels << " channels, loop "
                                        << loop << (fromFile ? ", read from its file" : ""));
        std::vector<int16_t> whole;
        ASSERT_TRUE(platform_internal::DecodeWholeVorbis(ogg, loop, whole));
        SoundPtr sound = LoadSound(path, loop ? SOUND_LOOP : 0);
        ASSERT_TRUE(sound);
        EXPECT_TRUE(sound->data->encoded);
        EXPECT_TRUE(sound->data->samples.empty());
        const int64_t frames = sound->data->Frames();
        ASSERT_EQ(frames * kMixChannels, static_cast<int64_t>(whole.size()));

        ChannelPtr channel = PlaySound(sound);
        const std::vector<int16_t> out = Pull(static_cast<int>(frames * 2 + 777), 997);
        for (size_t i = 0; i < out.size(); ++i) {
          const int16_t heard = i < whole.size() ? whole[i] : loop ? whole[i % whole.size()] : 0;
          ASSERT_EQ(out[i], heard) << "sample " << i;
        }
        EXPECT_EQ(ChannelPlaying(channel), loop ? 1 : 0);

        // Started again on its channel, and a second channel alongside: both from the start.
        PlaySound(sound, channel);
        const std::vector<int16_t> again = Pull(3000, 512);
        for (size_t i = 0; i < again.size(); ++i) ASSERT_EQ(again[i], whole[i]) << "sample " << i;
        ChannelPtr second = PlaySound(sound);
        const std::vector<int16_t> both = Pull(1000, 512);
        for (size_t i = 0; i < both.size(); ++i) {
          ASSERT_TRUE(Mixed(both[i], whole[i + 6000] + whole[i])) << "sample " << i;
        }
        StopAllChannels();
      }
    }
  }
  EXPECT_EQ(media_reads::MediaReadsWhileMixing(), 0);
}

// A disk that answers slowly never holds the audio device's pass: it plays silence where the
// song's frames are not decoded yet, and the song is heard once they are. The pass read the file
// itself and waited for it.
TEST(Sound, ASlowDiskNeverHoldsTheDevicesPassWhichPlaysSilenceUntilTheSongIsReady) {
  // How busy the machine kept the test, told at the end.
  test_support::ProcessorWaitReport waits;
  const SoundsReadFromTheirFilesOver threshold(1024);
  SoundPtr song = ToneSound("slow.ogg", 441.0, 0.5f, 3.0, SOUND_LOOP);
  ASSERT_TRUE(song && song->data->encoded);
  std::vector<int16_t> pass(512 * kMixChannels, 12345);
  media_reads::SetMediaReadDelay(2000);
  ChannelPtr channel = PlaySound(song);
  platform_internal::MixDevicePass(pass.data(), 512);  // the channel's first pass waits
  const auto start = std::chrono::steady_clock::now();
  platform_internal::MixDevicePass(pass.data(), 512);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 1.0) << "the pass waited for the disk";
  EXPECT_TRUE(AllSilent(pass));
  SetChannelVolume(channel, 0.5f);  // the game's calls into the mixer do not wait either
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  media_reads::SetMediaReadDelay(0);
  bool heard = false;
  for (int i = 0; i < 500 && !heard; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform_internal::MixDevicePass(pass.data(), 512);
    heard = !AllSilent(pass);
  }
  EXPECT_TRUE(heard);
  EXPECT_EQ(ChannelPlaying(channel), 1);
  StopAllChannels();
}

// The place in an Ogg file of its first page that ends at frame `frame` or later.
int64_t PageEndingAtOrAfter(const std::vector<uint8_t>& ogg, int64_t frame) {
  size_t pos = 0;
  while (pos < ogg.size()) {
    const size_t length = OggPageLength(ogg.data() + pos, ogg.size() - pos);
    if (length == 0) break;
    int64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = granule << 8 | ogg[pos + 6 + static_cast<size_t>(i)];
    if (granule >= frame) return static_cast<int64_t>(pos);
    pos += length;
  }
  return static_cast<int64_t>(ogg.size());
}

// A disk that stalls in the middle of a long song, while the reader decodes a block and the
// device passes on into that block: once the disk answers, the song plays on from where it is,
// and what was read is not read again. The block was dropped and the song decoded again from
// its first byte, which on a slow disk left it silent for minutes.
TEST(Sound, ASongWhoseDiskStallsMidwayPlaysOnFromWhereItIsWithoutReadingItAgain) {
  const SoundsReadFromTheirFilesOver threshold(1024);
  const std::vector<uint8_t> ogg = EncodeOgg(Tone(441.0, 12.0, 2, kMixRate, 0.5f), 2, kMixRate);
  std::vector<int16_t> whole;
  ASSERT_TRUE(platform_internal::DecodeWholeVorbis(ogg, false, whole));
  SoundPtr song = LoadSound(WriteBytes("stalled.ogg", ogg));
  ASSERT_TRUE(song && song->data->encoded);
  // The disk stops answering at the page that ends six seconds in; five are played first.
  const int64_t stallAt = PageEndingAtOrAfter(ogg, 6LL * kMixRate);
  media_reads::StallMediaReads(stallAt);
  ChannelPtr channel = PlaySound(song);
  int16_t frame[kMixChannels];
  platform_internal::MixDevicePass(frame, 1);  // the channel's first pass leaves it out
  int64_t pos = 5LL * kMixRate;
  const std::vector<int16_t> start = Pull(static_cast<int>(pos), 512);
  ASSERT_TRUE(std::equal(start.begin(), start.end(), whole.begin()));
  // The reader, decoding ahead, waits on the disk.
  for (int i = 0; i < 30000 && media_reads::MediaReadsStalled() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GT(media_reads::MediaReadsStalled(), 0);
  // The device plays what was decoded, then passes on into the block being decoded.
  bool dry = false;
  for (int i = 0; i < 3 * kMixRate && !dry; ++i, ++pos) {
    platform_internal::MixDevicePass(frame, 1);
    const int16_t* want = whole.data() + pos * kMixChannels;
    dry = frame[0] != want[0] || frame[1] != want[1];
    if (dry) {
      EXPECT_TRUE(frame[0] == 0 && frame[1] == 0) << "frame " << pos;
    }
  }
  ASSERT_TRUE(dry);
  media_reads::StallMediaReads(-1);
  // The song goes on at its place, from what the file gives past the stall.
  const std::vector<int16_t> after = Pull(kMixRate, 512);
  for (size_t i = 0; i < after.size(); ++i)
    ASSERT_EQ(after[i], whole[static_cast<size_t>(pos) * kMixChannels + i]) << "sample " << i;
  EXPECT_GE(media_reads::LowestMediaReadAfterStall(), stallAt);
  EXPECT_EQ(ChannelPlaying(channel), 1);
  StopAllChannels();
}

TEST(Sound, TwoChannelsAreSummedAndTheirLoudestSumsLimitedSoftly) {
  SoundPtr a = ToneSound("a.ogg", 300.0, 0.7f);
  SoundPtr b = ToneSound("b.ogg", 300.0, 0.6f);
  ASSERT_TRUE(a && b);
  ChannelPtr ca = PlaySound(a);
  ChannelPtr cb = PlaySound(b);
  ASSERT_TRUE(ca && cb);
  EXPECT_NE(ca, cb);
  EXPECT_NE(ca->state, cb->state);
  const int frames = static_cast<int>(std::min(a->data->Frames(), b->data->Frames()));
  const std::vector<int16_t> out = Pull(frames, 333);
  int beyondFullScale = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const int sum = a->data->samples[i] + b->data->samples[i];
    ASSERT_TRUE(Mixed(out[i], sum)) << "sample " << i;
    if (sum > 32767 || sum < -32768) ++beyondFullScale;
    // Larger sums stay larger: the curve bends the wave, it does not fold it.
    if (i >= kMixChannels) {
      const int before = a->data->samples[i - kMixChannels] + b->data->samples[i - kMixChannels];
      if (sum > before) {
        ASSERT_GE(out[i], out[i - kMixChannels]) << i;
      }
    }
  }
  EXPECT_GT(beyondFullScale, 100);
}

// A ramp of sums, one step a frame, from under the limiter's knee to twice full scale (the
// right channel the same sums below zero). Up to the knee each sum is heard as it is; past it the
// sample bends away from the sum smoothly: never above it, below it once the bend has begun, with
// a slope of 1 at the knee (a sum just past it is heard within a step of itself), and no step
// anywhere: a sum one larger is heard the same or one larger, never less, never two more.
TEST(Sound, ARampOfSumsAcrossTheKneeBendsSmoothlyBelowTheSum) {
  const int knee = static_cast<int>(sound_internal::kMixKnee);
  const int ceiling = static_cast<int>(sound_internal::kMixCeiling);
  const int first = knee - 500, last = 2 * 32767;
  const int frames = last - first + 1;
  SoundPtr halves[2];
  for (int half = 0; half < 2; ++half) {
    halves[half] = std::make_shared<TSound>();
    halves[half]->data = std::make_shared<SoundData>();
    std::vector<int16_t>& samples = halves[half]->data->samples;
    for (int sum = first; sum <= last; ++sum) {
      const int part = half == 0 ? sum / 2 : sum - sum / 2;
      samples.push_back(static_cast<int16_t>(part));
      samples.push_back(static_cast<int16_t>(-part));
    }
    ASSERT_TRUE(PlaySound(halves[half]));
  }
  const std::vector<int16_t> out = Pull(frames, 4096);
  for (int frame = 0; frame < frames; ++frame) {
    const int sum = first + frame;
    const int heard = out[2 * static_cast<size_t>(frame)];
    SCOPED_TRACE("a sum of " + std::to_string(sum) + " heard as " + std::to_string(heard));
    ASSERT_EQ(out[2 * static_cast<size_t>(frame) + 1], -heard);
    if (sum <= knee) {
      ASSERT_EQ(heard, sum);
    }
    ASSERT_LE(heard, sum);
    if (sum <= knee + 200) {
      ASSERT_GE(heard, sum - 1);
    }
    if (sum >= knee + 400) {
      ASSERT_LT(heard, sum);
    }
    ASSERT_LT(heard, ceiling);
    if (frame > 0) {
      const int before = out[2 * static_cast<size_t>(frame - 1)];
      ASSERT_GE(heard, before);
      ASSERT_LE(heard, before + 1);
    }
  }
}

// The loudest moments the game can make: every sound it ships (its songs and every effect) at
// once, at each volume of the options, up to ten times the limiter's knee. No sample reaches
// full scale, where the sum was cut flat (41 samples did in a recorded half hour), nor the
// limiter's ceiling or the step under it, where tanh held every sum over about 42,600 in flat
// runs of up to 249 samples. And any one of them alone is heard as it was decoded.
TEST(Sound, EverySoundOfTheGameAtOnceAtEveryVolumeStaysUnderTheLimitersCeiling) {
  std::vector<SoundPtr> sounds;
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("sfx")) {
    if (entry.path().extension() != ".ogg") continue;
    SoundPtr sound = LoadSound(entry.path().string());
    ASSERT_TRUE(sound) << entry.path();
    sounds.push_back(sound);
    paths.push_back(entry.path().string());
  }
  ASSERT_GT(sounds.size(), 40u);
  for (size_t k = 0; k < sounds.size(); ++k) {
    const SoundPtr& sound = sounds[k];
    if (sound->data->encoded) continue;  // a song: heard alone in the tests above
    ChannelPtr channel = PlaySound(sound);
    const std::vector<int16_t> alone = Pull(static_cast<int>(sound->data->Frames()), 4096);
    ASSERT_TRUE(SameSamples(alone, sound->data->samples)) << paths[k] << " played alone";
  }
  const int ceiling = static_cast<int>(sound_internal::kMixCeiling);
  for (int tenths = 1; tenths <= 10; ++tenths) {
    const float volume = static_cast<float>(tenths) / 10.0f;
    SCOPED_TRACE("volume " + std::to_string(volume));
    for (const SoundPtr& sound : sounds) SetChannelVolume(PlaySound(sound), volume);
    const std::vector<int16_t> out = Pull(kMixRate, 1024);
    int atTheTop = 0;
    for (int16_t sample : out) atTheTop += std::abs(static_cast<int>(sample)) >= ceiling - 1;
    EXPECT_EQ(atTheTop, 0);
    const auto [low, high] = std::minmax_element(out.begin(), out.end());
    EXPECT_GT(*low, -32768);
    EXPECT_LT(*high, 32767);
    EXPECT_FALSE(AllSilent(out));
    StopAllChannels();
  }
}

TEST(Sound, LoopingSoundWrapsWithoutAGap) {
  SoundPtr sound = ToneSound("loop.ogg", 441.0, 0.5f, 0.05, SOUND_LOOP);
  ASSERT_TRUE(sound);
  ChannelPtr channel = PlaySound(sound);
  const auto& s = sound->data->samples;
  const int64_t frames = sound->data->Frames();
  const std::vector<int16_t> out = Pull(static_cast<int>(frames * 3 + 77), 997);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], s[i % s.size()]) << i;
  EXPECT_EQ(ChannelPlaying(channel), 1);
}

TEST(Sound, OneShotSoundEndsAndFallsSilent) {
  SoundPtr sound = ToneSound("once.ogg", 441.0, 0.5f, 0.05);
  ChannelPtr channel = PlaySound(sound);
  EXPECT_EQ(ChannelPlaying(channel), 1);
  const auto& s = sound->data->samples;
  const std::vector<int16_t> out = Pull(static_cast<int>(sound->data->Frames() + 500), 701);
  EXPECT_TRUE(std::equal(s.begin(), s.end(), out.begin()));
  EXPECT_TRUE(AllSilent(out, s.size()));
  EXPECT_EQ(ChannelPlaying(channel), 0);
}

TEST(Sound, PauseHoldsThePlaceResumeGoesOnStopEnds) {
  SoundPtr sound = ToneSound("p.ogg", 441.0, 0.5f, 0.1, SOUND_LOOP);
  const auto& s = sound->data->samples;
  ChannelPtr channel = PlaySound(sound);
  Pull(100);
  PauseChannel(channel);
  EXPECT_TRUE(AllSilent(Pull(300)));
  EXPECT_EQ(ChannelPlaying(channel), 1);
  ResumeChannel(channel);
  const std::vector<int16_t> resumed = Pull(200);
  EXPECT_TRUE(std::equal(resumed.begin(), resumed.end(), s.begin() + 100 * kMixChannels));
  StopChannel(channel);
  EXPECT_EQ(ChannelPlaying(channel), 0);
  EXPECT_TRUE(AllSilent(Pull(300)));
  ResumeChannel(channel);  // a stopped channel stays stopped
  EXPECT_EQ(ChannelPlaying(channel), 0);
  EXPECT_TRUE(AllSilent(Pull(300)));
}

TEST(Sound, VolumeSetAfterStartingAppliesFromTheFirstSample) {
  SoundPtr sound = ToneSound("v.ogg", 441.0, 0.8f, 0.05);
  const auto& s = sound->data->samples;
  const struct {
    float set;
    float heard;
  } cases[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f},
               {1.0f, 1.0f}, {1.5f, 1.0f},   {-1.0f, 0.0f}};
  for (const auto& c : cases) {
    ChannelPtr channel = PlaySound(sound);
    SetChannelVolume(channel, c.set);
    const std::vector<int16_t> out = Pull(static_cast<int>(sound->data->Frames()));
    for (size_t i = 0; i < s.size(); ++i) {
      ASSERT_EQ(out[i], static_cast<int16_t>(std::lrintf(s[i] * c.heard))) << c.set << " at " << i;
    }
    EXPECT_EQ(ChannelPlaying(channel), 0);
  }
}

// A sound started and given its volume, as the game plays its sounds, is heard from the audio
// device's very next pass, at that volume: it waited a whole pass more, some 46 ms after the
// click. One whose channel has had no call since its start still waits that pass, since its
// volume may be on its way.
TEST(Sound, ASoundGivenItsVolumeIsHeardFromTheDevicesNextPass) {
  SoundPtr sound = ToneSound("next.ogg", 441.0, 0.8f, 0.05);
  ASSERT_TRUE(sound);
  const auto& s = sound->data->samples;
  std::vector<int16_t> pass(256 * kMixChannels);
  ChannelPtr channel = PlaySound(sound);
  SetChannelVolume(channel, 0.5f);
  platform_internal::MixDevicePass(pass.data(), 256);
  for (size_t i = 0; i < pass.size(); ++i)
    ASSERT_EQ(pass[i], static_cast<int16_t>(std::lrintf(s[i] * 0.5f))) << "sample " << i;
  StopAllChannels();
  PlaySound(sound);
  platform_internal::MixDevicePass(pass.data(), 256);
  EXPECT_TRUE(AllSilent(pass));
  StopAllChannels();
}

TEST(Sound, CuedSoundWaitsForResume) {
  SoundPtr sound = ToneSound("c.ogg", 441.0, 0.8f, 0.05);
  const auto& s = sound->data->samples;
  ChannelPtr channel = CueSound(sound);
  ASSERT_TRUE(channel);
  SetChannelVolume(channel, 0.5f);
  EXPECT_TRUE(AllSilent(Pull(200)));
  ResumeChannel(channel);
  const std::vector<int16_t> out = Pull(200);
  for (size_t i = 0; i < out.size(); ++i)
    ASSERT_EQ(out[i], static_cast<int16_t>(std::lrintf(s[i] * 0.5f)));
}

TEST(Sound, ChannelPlaysOnWhenItsHandleIsDropped) {
  SoundPtr sound = ToneSound("d.ogg", 441.0, 0.5f, 0.05);
  PlaySound(sound);
  const auto& s = sound->data->samples;
  const std::vector<int16_t> out = Pull(static_cast<int>(sound->data->Frames()));
  EXPECT_TRUE(std::equal(s.begin(), s.end(), out.begin()));
}

TEST(Sound, EachPlayGivesANewChannelAndAGivenChannelIsReplaced) {
  SoundPtr a = ToneSound("a.ogg", 300.0, 0.5f, 0.05);
  SoundPtr b = ToneSound("b.ogg", 500.0, 0.5f, 0.05);
  ChannelPtr first = PlaySound(a);
  ChannelPtr second = PlaySound(a);
  EXPECT_NE(first, second);
  StopChannel(second);
  Pull(100);
  ChannelPtr again = PlaySound(b, first);
  EXPECT_EQ(again, first);
  const std::vector<int16_t> out = Pull(200);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), b->data->samples.begin()));
}

TEST(Sound, NoSoundGivesNoChannelAndNullChannelsAreHarmless) {
  EXPECT_FALSE(PlaySound(nullptr));
  EXPECT_FALSE(CueSound(nullptr));
  EXPECT_FALSE(PlaySound(std::make_shared<TSound>()));
  ChannelPtr none;
  StopChannel(none);
  PauseChannel(none);
  ResumeChannel(none);
  SetChannelVolume(none, 0.5f);
  EXPECT_EQ(ChannelPlaying(none), 0);
  ChannelPtr blank = AllocChannel();
  ASSERT_TRUE(blank);
  EXPECT_EQ(ChannelPlaying(blank), 0);
  ResumeChannel(blank);
  EXPECT_TRUE(AllSilent(Pull(100)));
}

TEST(Sound, StopAllChannelsSilencesEverything) {
  SoundPtr sound = ToneSound("s.ogg", 441.0, 0.5f, 0.05, SOUND_LOOP);
  ChannelPtr a = PlaySound(sound);
  ChannelPtr b = PlaySound(sound);
  PlaySound(sound);
  StopAllChannels();
  EXPECT_EQ(ChannelPlaying(a), 0);
  EXPECT_EQ(ChannelPlaying(b), 0);
  EXPECT_TRUE(AllSilent(Pull(300)));
}

// The device stays silent in headless runs: real time moves nothing, the virtual clock and
// pulls do.
TEST(Sound, DummyDeviceOpensAndHeadlessRunsMoveOnlyByPullsAndTheVirtualClock) {
  SoundPtr sound = ToneSound("h.ogg", 441.0, 0.5f, 0.05);
  ASSERT_TRUE(sound);
  EXPECT_TRUE(AudioDeviceOpen());
  ChannelPtr channel = PlaySound(sound);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(ChannelPlaying(channel), 1);
  const std::vector<int16_t> out = Pull(100);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), sound->data->samples.begin()));
}

// Waits until `done` holds, for at most 30 s.
template <typename Done>
bool WaitUntil(Done done) {
  for (int i = 0; i < 3000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// Bytes the sound device writes to the FIFO `fd` (SDL's disk driver) within 30 s.
bool DeviceWrites(int fd) {
  pollfd ready{fd, POLLIN, 0};
  char bytes[4096];
  return poll(&ready, 1, 30000) == 1 && read(fd, bytes, sizeof bytes) > 0;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The sound server stopped and started again while a song plays: the device that went away is
// closed, and a device is opened again once the server answers; the song plays on where it was.
// It is said once that the sound was lost and once that it is back. The game played on silent
// for the rest of its run and said nothing. SDL's disk driver plays into a FIFO here: its reader
// closing is the server going away, a reader again is the server back.
TEST(Sound, ASoundDeviceThatGoesAwayIsOpenedAgainWhenItComesBackAndTheSongPlaysOn) {
  if (!app_test::FirstTestOfItsProcess()) return;
  std::signal(SIGPIPE, SIG_IGN);
  const std::string fifo = test_support::TempHome() + "/sound-server";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
  int server = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(server, 0);
  const std::vector<uint8_t> ogg = EncodeOgg(Tone(441.0, 3.0, 2, kMixRate, 0.5f), 2, kMixRate);
  std::vector<int16_t> whole;
  ASSERT_TRUE(platform_internal::DecodeWholeVorbis(ogg, true, whole));
  testing::internal::CaptureStderr();
  SoundPtr song = LoadSound(WriteBytes("server.ogg", ogg), SOUND_LOOP);
  ASSERT_TRUE(song);
  ASSERT_TRUE(AudioDeviceOpen());
  ASSERT_TRUE(DeviceWrites(server));
  ChannelPtr channel = PlaySound(song);
  std::vector<int16_t> heard = Pull(kMixRate / 2, 512);

  close(server);
  const bool lost = WaitUntil([] { return !AudioDeviceOpen(); });
  const std::vector<int16_t> meanwhile = Pull(kMixRate / 2, 512);
  server = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(server, 0);
  const bool back = WaitUntil([] { return AudioDeviceOpen(); });
  const bool writes = DeviceWrites(server);
  const std::vector<int16_t> after = Pull(kMixRate / 2, 512);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(lost);
  EXPECT_TRUE(back);
  EXPECT_TRUE(writes);
  EXPECT_EQ(Count(told, "Mirethorn lost its sound device (the system took it away); the game "
                        "plays on without sound and takes the device back when it returns.\n"),
            1u)
      << told;
  EXPECT_EQ(Count(told, "Mirethorn has its sound device back.\n"), 1u) << told;
  heard.insert(heard.end(), meanwhile.begin(), meanwhile.end());
  heard.insert(heard.end(), after.begin(), after.end());
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], whole[i]) << "sample " << i;
  EXPECT_EQ(ChannelPlaying(channel), 1);
  StopAllChannels();
  close(server);
}

// A game started with no sound device (no sound server yet) looks for one a quarter of a second
// later, then twice as long after each try (up to once a minute), and takes the device at the
// first try after it comes: its sound plays. The game had no sound for the whole run, and a lost
// device was tried every 2 s for as long as it was gone. SDL's disk driver stands for the
// server: its file lies in a folder that is not there until the server comes.
TEST(Sound, ADeviceMissingAtTheStartIsLookedForEverLessOftenAndTakenWhenItComes) {
  if (!app_test::FirstTestOfItsProcess()) return;
  const std::string folder = test_support::TempHome() + "/server";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (folder + "/card.raw").c_str(), 1);
  // Read before the first sound asks for the device: on a busy machine the test may be held off
  // a processor between the game's first look and any reading after it.
  const int64_t start = SteadyMs();
  SoundPtr sound = ToneSound("late.ogg", 441.0, 0.5f);
  ASSERT_TRUE(sound);
  EXPECT_FALSE(AudioDeviceOpen());
  // Tries after 250, 500, 1000 and 2000 ms find nothing; the server comes once the fourth is
  // over, and the next try, 4000 ms later, takes it (a test held off a processor that long
  // meanwhile sees the one after).
  const size_t kMissed = 4;
  const bool missed =
      WaitUntil([] { return platform_internal::SoundDeviceTries().size() >= kMissed; });
  ASSERT_TRUE(missed);
  EXPECT_FALSE(AudioDeviceOpen());
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const int64_t came = SteadyMs();
  const bool opened = WaitUntil([] { return AudioDeviceOpen(); });
  EXPECT_TRUE(opened);
  // The keeper looks no more once it has a device: the last try took it, the others found none.
  const std::vector<int64_t> tries = platform_internal::SoundDeviceTries();
  ASSERT_GT(tries.size(), kMissed);
  int64_t gap = 250;
  int64_t previous = start;
  // A busy machine only makes a gap longer.
  for (size_t i = 0; i < tries.size(); ++i, gap = std::min<int64_t>(gap * 2, 60000)) {
    EXPECT_GE(tries[i] - previous, gap - 5) << "try " << i;
    previous = tries[i];
  }
  // A try begun once the server had come would have taken it.
  EXPECT_LE(tries[tries.size() - 2], came) << "a try after the server came found nothing";
  EXPECT_EQ(platform_internal::SoundDeviceOpens(), 1);
  const bool writes = WaitUntil([&] { return std::filesystem::file_size(folder + "/card.raw") > 0; });
  EXPECT_TRUE(writes);
}

// Without a device pulling samples, a headless run's sounds would never end: a long run would
// pile up every sound it ever started. They move on by the virtual clock instead, a sound
// started since the last step waiting for the next one, as it would for the device.
TEST(Sound, HeadlessChannelsMoveOnWithTheVirtualClock) {
  SoundPtr once = ToneSound("c1.ogg", 441.0, 0.5f, 0.05);
  SoundPtr looped = ToneSound("c2.ogg", 441.0, 0.5f, 0.05, SOUND_LOOP);
  ASSERT_TRUE(once && looped);
  ChannelPtr ends = PlaySound(once);
  ChannelPtr loops = PlaySound(looped);
  ChannelPtr paused = PlaySound(once);
  PauseChannel(paused);
  headless::AdvanceClock(1);  // started since the last step: nothing moves yet
  const int64_t lengthMs = once->data->Frames() * 1000 / kMixRate;
  headless::AdvanceClock(static_cast<int32_t>(lengthMs) - 1);
  EXPECT_EQ(ChannelPlaying(ends), 1);
  headless::AdvanceClock(2);
  EXPECT_EQ(ChannelPlaying(ends), 0);
  EXPECT_EQ(ChannelPlaying(loops), 1);
  EXPECT_EQ(ChannelPlaying(paused), 1);
  // Frames shown move it too, by their 16 and 17 ms.
  ResumeChannel(paused);
  for (int i = 0; i < 4; ++i) CountFrameShown();
  EXPECT_EQ(ChannelPlaying(paused), 0);
  EXPECT_EQ(ChannelPlaying(loops), 1);
}

TEST(Sound, ChannelsCanBeChangedWhileAnotherThreadMixes) {
  SoundPtr sound = ToneSound("t.ogg", 441.0, 0.5f, 0.02);
  std::atomic<bool> done{false};
  std::thread mixer([&done] {
    std::vector<int16_t> buffer(256 * kMixChannels);
    for (int i = 0; i < 20000 && !done; ++i) MixAudio(buffer.data(), 256);
  });
  for (int i = 0; i < 300; ++i) {
    ChannelPtr channel = PlaySound(sound);
    SetChannelVolume(channel, 0.5f);
    if (i % 3 == 0) PauseChannel(channel);
    if (i % 3 == 1) StopChannel(channel);
    if (i % 5 == 0) PlaySound(sound, channel);
    ResumeChannel(channel);
  }
  done = true;
  mixer.join();
  StopAllChannels();
  EXPECT_TRUE(AllSilent(Pull(100)));
}

// A game call held up midway, its thread taken off the processor while it holds the lock the
// game's calls take (a busy machine does that for tens of milliseconds), never holds the audio
// device's pass: the song plays on meanwhile. The pass waited for the call, and the song fell
// silent for as long as the game's thread was away.
TEST(Sound, AGameCallHeldUpMidwayNeverHoldsTheDevicesPass) {
  SoundPtr song = ToneSound("held.ogg", 441.0, 0.5f, 0.2, SOUND_LOOP);
  ASSERT_TRUE(song);
  ChannelPtr channel = PlaySound(song);
  std::vector<int16_t> pass(512 * kMixChannels, 12345);
  platform_internal::MixDevicePass(pass.data(), 512);  // the channel's first pass leaves it out
  std::atomic<bool> held{false}, passed{false}, heldThrough{false};
  std::thread game([&] {
    std::lock_guard<std::mutex> lock(sound_internal::TheMixer().mutex);
    held = true;
    for (int i = 0; i < 5000 && !passed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    heldThrough = passed.load();
  });
  while (!held) std::this_thread::yield();
  platform_internal::MixDevicePass(pass.data(), 512);
  passed = true;
  game.join();
  EXPECT_TRUE(heldThrough) << "the device's pass waited for the game's call";
  EXPECT_TRUE(std::equal(pass.begin(), pass.end(), song->data->samples.begin()));
  EXPECT_EQ(ChannelPlaying(channel), 1);
  StopAllChannels();
}

}  // namespace
