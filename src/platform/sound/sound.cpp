// Sounds loaded for the game to play.
//
// A short sound is decoded whole with libvorbisfile and converted once to the mixer's format
// (44100 Hz, stereo, signed 16-bit). A longer one (a song, a voice, many effects) is kept as its
// Ogg file and each channel playing it decodes it as it goes, to the very samples a whole
// decoding gives: loading stays quick and a song costs its file's size, not ten times that; a
// file of more than a few megabytes is read where it lies, so that a song of hours costs no
// more than one of minutes, and a feeder thread decodes it ahead of each channel playing it: the
// mixing pass never reads a file. A chain of streams plays one after the other.
//
// Each part has its own room: sound_decoding.cpp decodes the files, sound_read_ahead.cpp decodes
// a song read from its file ahead of its channels, sound_mixer.cpp holds the channels and sums
// them, sound_device.cpp opens the audio device and keeps it.
#include "platform/sound/sound.h"

#include "platform/common/memory.h"
#include "platform/files/files.h"
#include "platform/files/media_file.h"
#include "platform/sound/sound_internal.h"

SoundPtr LoadSound(const std::string& path, int flags, std::string* problem) {
  std::string why;
  auto tell = [&](std::string text) {
    if (problem) *problem = std::move(text);
  };
  tell("");
  if (path.empty()) return nullptr;
  MediaFilePtr file = MediaFile::Open(path, &why);
  if (!file) {
    tell(why);
    return nullptr;
  }
  OggSource source;
  if (file->Size() <= sound_internal::MostBytesInMemory()) {
    memory_pages::ReservePopulated(source.bytes, static_cast<size_t>(file->Size()));
    source.bytes.resize(static_cast<size_t>(file->Size()));
    source.bytes.resize(file->ReadAt(0, source.bytes.data(), source.bytes.size()));
  } else {
    source.file = std::move(file);
  }
  const bool loop = (flags & SOUND_LOOP) != 0;
  auto data = std::make_shared<SoundData>();
  bool damaged = false;
  if (!sound_internal::LoadSoundData(std::move(source), loop, *data, &damaged)) {
    tell("it is damaged or not an Ogg Vorbis sound");
    return nullptr;
  }
  if (damaged) tell("it is damaged and plays only as far as it can be read");
  sound_internal::EnsureDevice();
  auto sound = std::make_shared<TSound>();
  sound->data = std::move(data);
  sound->loop = loop;
  return sound;
}

