/*
 * Plays music at the options' music volume times a factor given with each call. playMusicStream
 * picks the level's song, either the game's copy or a custom-art copy, and falls back to a random
 * bundled song when there is none. It loads that song once into TSongManager's list and returns a
 * TAudioStream whose methods act on the channel the song last started. Songs stay in the list, so
 * a song played again reuses its sound. Problems with a song of the player's own are reported when
 * it is loaded.
 */
#include "services/song_manager.h"

#include "services/custom_file_notices.h"
#include "services/data_folders.h"
#include "services/options.h"
#include "platform/common/text.h"
#include "platform/files/files.h"
#include "platform/numbers/random_numbers.h"

SongManagerPtr songManager;

namespace {
float MusicVolume() { return options ? options->musicVol : 0.0f; }

// The song's sound; a song of the player's own that cannot be played, or only in part, is told.
SoundPtr LoadSongSound(const std::string& name, int32_t flags) {
  std::string problem;
  SoundPtr sound = LoadSound(name, flags, &problem);
  if (!problem.empty() && PlayersOwnFile(name))
    TellCustomFileProblem(sound ? CUSTOM_SONG_IN_PART : CUSTOM_SONG, name, problem);
  return sound;
}
}  // namespace

// Nothing to set up; it always returns 0.
int32_t InitMaxModStream() { return 0; }

ChannelPtr playMusic(const SoundPtr& sound, const ChannelPtr& channel, float volume) {
  // The given channel is always stopped, even when `sound` then does not start.
  if (channel && ChannelPlaying(channel)) StopChannel(channel);
  // For example, a musicVol of 0.5 and a volume of 0.8 give 0.4; with no options the product is 0
  // and nothing plays.
  const float v = MusicVolume() * volume;
  // Written so that a NaN product counts as "not above 0".
  if (!sound || !(v > 0.0f)) return nullptr;
  ChannelPtr started = PlaySound(sound);
  if (started) SetChannelVolume(started, v);
  return started;
}

std::string FindMusicFile(const std::string& path) {
  // A name with no file name in it (a level without a song names "") has no copy in the
  // custom-art folder: that folder itself is no song.
  if (StripDir(path).empty() && FileType(path) == FILETYPE_NONE) return std::string();
  return FindGameOrCustomArt(path);
}

AudioStreamPtr playMusicStream(const std::string& path, int32_t flags, float volume) {
  auto stream = std::make_shared<TAudioStream>();
  std::string song = FindMusicFile(path);
  // The fallback is one of the bundled game-song files, numbered by Rand(1, 7).
  if (song.empty()) song = bundleDir + "sfx/game-song-" + ToPath(FromInt(Rand(1, 7))) + ".ogg";
  // The manager is made on the first stream played.
  if (!songManager) songManager = std::make_shared<TSongManager>();
  stream->song = songManager->playSong(song, flags, volume);
  return stream;
}

void setStreamVolume(const AudioStreamPtr& stream, float volume) {
  if (stream) stream->setVolume(volume);
}

void stopSound(const ChannelPtr& channel) {
  if (channel) StopChannel(channel);
}

MusicFilePtr TSongManager::findSong(const std::string& name) {
  // Linear search by exact name.
  for (const MusicFilePtr& entry : *songs) {
    if (entry->name == name) return entry;
  }
  return nullptr;
}

MusicFilePtr TSongManager::loadSong(const std::string& name, int32_t flags) {
  MusicFilePtr entry = findSong(name);
  // A new entry is marked loaded even when its sound is null, so a failed load is not retried and
  // its problem is told once.
  if (!entry) {
    entry = std::make_shared<TMusicFile>();
    entry->sound = LoadSongSound(name, flags);
    entry->name = name;
    entry->loaded = 1;
    songs->AddLast(entry);
    return entry;
  }
  if (entry->loaded == 1) return entry;
  entry->sound = LoadSongSound(name, flags);
  entry->loaded = 1;
  return entry;
}

MusicFilePtr TSongManager::playSong(const std::string& name, int32_t flags, float volume) {
  MusicFilePtr entry = findSong(name);
  // Only a missing entry, or one with loaded 0, is loaded.
  if (!entry || entry->loaded == 0) entry = loadSong(name, flags);
  // Each play starts a new channel; the entry's previous channel is replaced here without being
  // stopped.
  entry->channel = playMusic(entry->sound, nullptr, volume);
  return entry;
}

namespace {
// With no song there is no channel, and the stream's methods do nothing.
ChannelPtr CurrentChannel(const MusicFilePtr& song) { return song ? song->channel : nullptr; }
}  // namespace

void TAudioStream::pause() {
  if (ChannelPtr c = CurrentChannel(song)) PauseChannel(c);
}

void TAudioStream::stop() {
  if (ChannelPtr c = CurrentChannel(song)) StopChannel(c);
}

void TAudioStream::free() {}

void TAudioStream::play() {
  if (ChannelPtr c = CurrentChannel(song)) ResumeChannel(c);
}

void TAudioStream::update() {}

// Sets the channel to `volume` itself, not multiplied by the music volume as playMusic does.
void TAudioStream::setVolume(float volume) {
  if (ChannelPtr c = CurrentChannel(song)) SetChannelVolume(c, volume);
}
