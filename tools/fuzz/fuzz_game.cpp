#include "fuzz_game.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/data_folders.h"
#include "services/song_manager.h"
#include "play/puzzle/puzzle_manager.h"
#include "bca_encoder.h"
#include "fuzz_folder.h"
#include "platform/common/errors.h"
#include "platform/common/text.h"
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "platform/sound/sound.h"
#include "platform/video/graphics.h"
#include "support/board_game.h"
#include "support/scripted_player.h"
#include "toolkit/spark.h"
#include "program/layer_links.h"

namespace fuzz_game {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

struct State {
  std::string home;
  std::string bundle;  // ends with '/'
  // The entries of each shipped archive, (stored name, entry data) in order, and the archive
  // they make.
  std::map<std::string, std::vector<std::pair<std::string, std::vector<uint8_t>>>> archives;
  std::map<std::string, std::vector<uint8_t>> shipped;
};
State& S() {
  static State state;
  return state;
}

bool ReadAll(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

int32_t GetInt(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k) v |= static_cast<uint32_t>(b[at + k]) << (8 * k);
  return static_cast<int32_t>(v);
}

// The (stored name, data) pairs of a well-formed archive, as the packer wrote it.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Entries(const std::string& path) {
  std::vector<uint8_t> b;
  if (!ReadAll(path, b) || b.size() < 8 || std::memcmp(b.data(), bca::kMagic, 4) != 0)
    Fail("not a shipped archive: " + path);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  size_t at = 8;
  for (int32_t k = 0, count = GetInt(b, 4); k < count; ++k) {
    const size_t nameLength = static_cast<size_t>(GetInt(b, at));
    at += 4;
    std::string name(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + nameLength));
    at += nameLength;
    const size_t size = static_cast<size_t>(GetInt(b, at));
    at += 4;
    entries.emplace_back(name, std::vector<uint8_t>(b.begin() + static_cast<long>(at),
                                                    b.begin() + static_cast<long>(at + size)));
    at += size;
  }
  return entries;
}

// Songs are decoded whole, which takes long under the sanitizers and reads no file under test:
// every song of the game folder is cached as the shortest sound effect, under both prefixes.
void QuietSongs(const std::string& game) {
  fs::path shortest;
  for (const fs::directory_entry& e : fs::directory_iterator(game + "/sfx/fx"))
    if (e.path().extension() == ".ogg" && (shortest.empty() || e.file_size() < fs::file_size(shortest)))
      shortest = e.path();
  const SoundPtr quiet = shortest.empty() ? nullptr : LoadSound(shortest.string(), 0);
  if (!songManager) songManager = std::make_shared<TSongManager>();
  for (const char* folder : {"sfx", "sfx/story"}) {
    if (!fs::is_directory(game + "/" + folder)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(game + "/" + folder)) {
      if (e.path().extension() != ".ogg") continue;
      for (const std::string& prefix : {std::string(), S().bundle}) {
        auto song = std::make_shared<TMusicFile>();
        song->name = prefix + folder + "/" + e.path().filename().string();
        song->loaded = 1;
        song->sound = quiet;
        songManager->songs->AddLast(song);
      }
    }
  }
}

// The packer's coding of an entry (bca::EncodeEntry), each block's coding kept for the next
// input. Coding a block tries every pattern in it, each comparison through the sanitizer's
// memcmp, which made this a tenth of a game-level input's time; an input differs from the one it
// was made from in a few places, so most of its blocks were coded before. A block's coding
// depends on its bytes alone: the entry is the packer's, byte for byte (checked now and then).
class EntryCoder {
 public:
  std::vector<uint8_t> Entry(const std::vector<uint8_t>& content, size_t blockSize) {
    std::vector<uint8_t> payload = Pass(content, blockSize);
    int passes = 1;
    while (passes < bca::kMaxPasses) {
      std::vector<uint8_t> again = Pass(payload, blockSize);
      if (again.size() >= payload.size()) break;
      payload.swap(again);
      ++passes;
    }
    std::vector<uint8_t> entry = bca::EntryData(passes, static_cast<int32_t>(blockSize), payload);
    if (++entries_ % kCheckedEvery == 1 && entry != bca::EncodeEntry(content, blockSize))
      Fail("the kept block codings made another entry than the packer's");
    return entry;
  }

 private:
  // Past this many kept blocks (some 20 MB) they are forgotten and kept anew.
  static constexpr size_t kMostBlocks = 65536;
  static constexpr uint64_t kCheckedEvery = 64;

  // bca::EncodePass with each block's coding looked up first.
  std::vector<uint8_t> Pass(const std::vector<uint8_t>& input, size_t blockSize) {
    std::vector<uint8_t> out;
    bca::PutInt(out, static_cast<int32_t>(input.size()));
    const size_t blocks = input.size() / blockSize;
    for (size_t b = 0; b < blocks; ++b) {
      const std::string_view block(reinterpret_cast<const char*>(input.data() + b * blockSize), blockSize);
      auto found = coded_.find(block);
      if (found == coded_.end()) {
        if (coded_.size() >= kMostBlocks) coded_.clear();
        std::vector<uint8_t> coding;
        bca::EncodeBlock(input.data() + b * blockSize, blockSize, coding);
        found = coded_.emplace(std::string(block), std::move(coding)).first;
      }
      out.insert(out.end(), found->second.begin(), found->second.end());
    }
    out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(blocks * blockSize), input.end());
    return out;
  }

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  std::unordered_map<std::string, std::vector<uint8_t>, Hash, std::equal_to<>> coded_;
  uint64_t entries_ = 0;
};

}  // namespace

void Init() {
  State& s = S();
  if (!s.home.empty()) return;
  LinkLayers();
  s.home = fuzz_folder::Folder("mirethorn-fuzz-");
  setenv("HOME", s.home.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string game = MIRETHORN_GAME_DIR;
  if (chdir(game.c_str()) != 0) Fail("no game folder at " + game + " (build the game first)");
  // The archives are copied, the pictures and sounds reached through links.
  s.bundle = s.home + "/bundle/";
  fs::create_directories(s.bundle + "data");
  for (const fs::directory_entry& e : fs::directory_iterator(game)) {
    const std::string name = e.path().filename().string();
    if (name != "data") fs::create_symlink(e.path(), s.bundle + name);
  }
  for (const fs::directory_entry& e : fs::directory_iterator(game + "/data")) {
    const std::string name = e.path().filename().string();
    fs::copy_file(e.path(), s.bundle + "data/" + name);
    if (e.path().extension() != ".bca") continue;
    s.archives[name] = Entries(e.path().string());
    s.shipped[name] = bca::BuildArchive(s.archives[name]);
  }
  // Everything the game prints about damaged data would flood the fuzzer's own output.
  if (!std::getenv("FUZZ_GAME_VERBOSE") && !std::freopen("/dev/null", "w", stdout))
    Fail("cannot quiet standard output");
  headless::Enable();
  headless::SetFrameCap(0);
  if (!Graphics(800, 600, 0)) Fail("no headless screen");
  // Every drawing call still checks its arguments and keeps the drawing state; the pixels are
  // drawn one frame in three, which takes about a third off an input's time and keeps nearly
  // every edge that drawing every frame reaches.
  headless::SetSparseDrawing(3);
  ResetDrawingState();
  test_support::MakeBoardGame();
  bundleDir = s.bundle;
  QuietSongs(game);
}


void PutEntry(const std::string& archive, const std::string& entry, const uint8_t* data,
              size_t size) {
  State& s = S();
  auto found = s.archives.find(archive);
  if (found == s.archives.end()) Fail("no shipped archive " + archive);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries = found->second;
  const std::string stored = entry + ".bbc";
  static EntryCoder coder;
  const std::vector<uint8_t> encoded = coder.Entry(std::vector<uint8_t>(data, data + size), 64);
  bool replaced = false;
  for (auto& [name, bytes] : entries) {
    if (name == stored) {
      bytes = encoded;
      replaced = true;
    }
  }
  if (!replaced) entries.emplace_back(stored, encoded);
  if (!WriteAll(s.bundle + "data/" + archive, bca::BuildArchive(entries)))
    Fail("cannot write the archive copy");
}

void Restore(const std::string& archive) {
  State& s = S();
  if (!WriteAll(s.bundle + "data/" + archive, s.shipped.at(archive)))
    Fail("cannot write the archive copy");
}

namespace {
struct FramesDone {};
}  // namespace

void Play(int frames, const std::function<void()>& run, bool player,
          const std::function<void(int frame, int shown)>& onFrame) {
  const int first = headless::FrameNumber();
  test_support::ScriptedPlayer scripted;
  scripted.playing = player;
  scripted.onFrame = [&](int shown) {
    const int frame = shown - first;
    if (frame >= frames) throw FramesDone{};
    if (onFrame) onFrame(frame, shown);
    return true;
  };
  // Should anything take the callback away, the cap still ends the run (and fails it).
  headless::SetFrameCap(first + frames + 2);
  try {
    run();
  } catch (const FramesDone&) {
  } catch (const ProgramEnded&) {
  } catch (const FrameworkError& e) {
    if (std::string(e.what()) == "frame cap reached") Fail("the frames ran past the cap");
    // The game refuses data it cannot use with its message and status 255; a message that
    // names nothing is no clear refusal.
    if (std::strlen(e.what()) == 0) Fail("a framework error without a message");
  } catch (const TextError& e) {
    Fail("a text error escaped the game: " + e.what());
  }
  headless::SetFrameCap(0);
  headless::ClearScript();
}

void EndPuzzle() {
  puzzle->grid->Clear();
  TSpark::destroyAll();
  if (puzzle->music) puzzle->music->stop();
  puzzle->music = nullptr;
}

}  // namespace fuzz_game
