#include "datafiles/lp_check.h"

#include "datafiles/bca_archive.h"
#include "datafiles/tsc_file.h"
#include "platform/errors.h"

int BBFileExist(const std::string& archivePath, const String& entryName) {
  bool exists = false;
  StreamPtr archive = OpenBBArchive(archivePath, exists);
  if (!archive) return 0;
  int32_t dataSize = 0;
  // An archive that is empty, foreign or cut short fails like one without the entry.
  BBEntryStatus status = FindBBEntry(archive, entryName, dataSize);
  CloseFile(archive);
  return status == BBEntryStatus::Found ? 1 : 0;
}

std::vector<std::string> DamagedLevelPacks() {
  static const char* const kPacks[] = {
      "data/settings_lp.bca",     "data/runes_levels_lp.bca", "data/puzzle_levels_lp.bca",
      "data/ring_levels_lp.bca",  "data/popups_lp.bca",
  };
  std::vector<std::string> damaged;
  for (const char* pack : kPacks)
    if (!BBFileExist(pack, u"pack.txt")) damaged.push_back(pack);
  return damaged;
}

int CheckLPFiles() { return DamagedLevelPacks().empty() ? 1 : 0; }

const std::vector<GameArchive>& GameArchives() {
  static const std::vector<GameArchive> archives = {
#include "datafiles/game_archive_list.inc"
  };
  return archives;
}

namespace {
// The entry of the archive that starts at `start`, parsed; null when it is missing, does not
// expand or its text does not load.
TSCFilePtr EntryParsed(const StreamPtr& archive, int64_t start, const String& entry) {
  archive->Seek(start);
  std::vector<uint8_t> content;
  if (ReadBBEntry(archive, entry, content) != BBEntryStatus::Found) return nullptr;
  TSCFilePtr parsed = CreateTSCFile();
  try {
    LoadTSCFile(parsed, CreateRamStream(std::move(content)));
  } catch (const TextError&) {
    return nullptr;
  }
  return parsed;
}
}  // namespace

std::vector<std::string> DamagedGameArchives() {
  ForgetKeptBBEntries();
  std::vector<std::string> damaged;
  for (const GameArchive& archive : GameArchives()) {
    bool exists = false;
    const StreamPtr stream = OpenBBArchive(archive.path, exists);
    bool whole = stream != nullptr;
    // The archive may sit inside the executable, past its code.
    const int64_t start = stream ? stream->Pos() : 0;
    std::vector<TSCFilePtr> parsed;
    for (size_t i = 0; whole && i < archive.entries.size(); ++i) {
      parsed.push_back(EntryParsed(stream, start, archive.entries[i]));
      whole = parsed.back() != nullptr;
    }
    if (stream) CloseFile(stream);
    if (!whole) {
      damaged.push_back(archive.path);
      continue;
    }
    // Each entry is kept parsed for the game's first load of it: none is parsed twice.
    for (size_t i = 0; i < archive.entries.size(); ++i)
      KeepParsedBBEntry(archive.path, archive.entries[i], std::move(parsed[i]));
  }
  return damaged;
}
