#include "datafiles/lp_check.h"

#include "datafiles/bca_archive.h"
#include "datafiles/tsc_file.h"
#include "platform/common/errors.h"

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

std::vector<std::string> DamagedGameArchives() {
  ForgetKeptBBEntries();
  std::vector<std::string> damaged;
  for (const GameArchive& archive : GameArchives()) {
    bool exists = false;
    const StreamPtr stream = OpenBBArchive(archive.path, exists);
    bool whole = stream != nullptr;
    // The archive may sit inside the executable, past its code.
    const int64_t start = stream ? stream->Pos() : 0;
    // Each entry is expanded, which finds every break of its layout; its text is parsed only by
    // the load that wants it, once: parsing all of them here cost a quarter of the start, and
    // the start loads few of them.
    std::vector<std::vector<uint8_t>> contents(archive.entries.size());
    for (size_t i = 0; whole && i < archive.entries.size(); ++i) {
      stream->Seek(start);
      whole = ReadBBEntry(stream, archive.entries[i], contents[i]) == BBEntryStatus::Found;
    }
    if (stream) CloseFile(stream);
    if (!whole) {
      damaged.push_back(archive.path);
      continue;
    }
    // Each entry is kept expanded for the game's first load of it: none is read twice.
    for (size_t i = 0; i < archive.entries.size(); ++i)
      KeepExpandedBBEntry(archive.path, archive.entries[i], std::move(contents[i]));
  }
  return damaged;
}
