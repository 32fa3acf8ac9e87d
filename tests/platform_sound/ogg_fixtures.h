// What the sound tests share: Ogg Vorbis files encoded here with libvorbisenc from tones made in
// code, written into the test's home; the zero crossings that tell a tone's pitch; a file's rate
// and channels.
#pragma once
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sound/sound.h"
#include "support/test_support.h"

namespace {

// A Vorbis encoder writing an Ogg file into `out`, its three header packets already written.
struct VorbisEncoder {
  VorbisEncoder(int channels, long rate, float quality, int serial) {
    vorbis_info_init(&vi);
    ready = vorbis_encode_init_vbr(&vi, channels, rate, quality) == 0;
    vorbis_comment_init(&vc);
    if (!ready) return;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &page) != 0) WritePage();
  }
  ~VorbisEncoder() {
    if (ready) {
      ogg_stream_clear(&os);
      vorbis_block_clear(&vb);
      vorbis_dsp_clear(&vd);
    }
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
  }
  void WritePage() {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }

  std::vector<uint8_t> out;
  bool ready = false;
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  ogg_stream_state os;
  ogg_page page;
};

// Encodes interleaved float samples (-1..1) as an Ogg Vorbis file.
inline std::vector<uint8_t> EncodeOgg(const std::vector<float>& interleaved, int channels, long rate) {
  VorbisEncoder enc(channels, rate, 0.5f, 1234);
  if (!enc.ready) return {};
  vorbis_dsp_state& vd = enc.vd;
  vorbis_block& vb = enc.vb;
  ogg_stream_state& os = enc.os;
  ogg_page& page = enc.page;
  auto writePage = [&enc](const ogg_page&) { enc.WritePage(); };
  const long frames = static_cast<long>(interleaved.size()) / channels;
  long done = 0;
  bool ended = false;
  while (!ended) {
    const long n = std::min<long>(1024, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[(done + i) * channels + c];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          writePage(page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    if (n <= 0 && !ended) {
      while (ogg_stream_flush(&os, &page) != 0) writePage(page);
      ended = true;
    }
  }
  return std::move(enc.out);
}

// A sine tone of `seconds`, the same on every channel.
inline std::vector<float> Tone(double hz, double seconds, int channels, long rate, float amplitude) {
  const long frames = std::lround(seconds * static_cast<double>(rate));
  std::vector<float> samples;
  for (long i = 0; i < frames; ++i) {
    const float v =
        amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
    for (int c = 0; c < channels; ++c) samples.push_back(v);
  }
  return samples;
}

inline std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = test_support::TempHome() + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// How many times the left channel's samples cross zero.
inline int ZeroCrossings(const std::vector<int16_t>& samples) {
  int count = 0;
  for (size_t i = kMixChannels; i < samples.size(); i += kMixChannels) {
    if ((samples[i - kMixChannels] < 0) != (samples[i] < 0)) ++count;
  }
  return count;
}

// A sound file's rate and channels.
struct FormatCase {
  long rate;
  int channels;
};

// A case prints as its rate and channels: that is its test's name (the bytes of the case, which
// GoogleTest prints otherwise, hold padding that changes from run to run).
inline void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.rate << " Hz " << (c.channels == 1 ? "mono" : "stereo");
}

}  // namespace
