// The start-up checks of the game's archives: the five level packs, and every entry the game
// reads from each of its archives.
#pragma once
#include <string>
#include <vector>

#include "platform/common/text.h"

// 1 when the archive holds the entry `entryName` + ".bbc" (letters A-Z folded). A missing,
// unreadable, foreign, empty or damaged archive gives 0; nothing is shown or raised.
int BBFileExist(const std::string& archivePath, const String& entryName);
// The level-pack archives that lack "pack.txt" (missing, unreadable, damaged or without the
// entry), in the order they are asked. All five are always asked.
std::vector<std::string> DamagedLevelPacks();
// 1 when each of the five level-pack archives holds "pack.txt".
int CheckLPFiles();

// An archive of the game folder and the entries (without ".bbc") the game reads from it.
struct GameArchive {
  const char* path;
  std::vector<String> entries;
};
// Every archive of the game folder with every entry the game reads from it.
const std::vector<GameArchive>& GameArchives();
// The archives of the game folder that cannot give the game every entry it reads from them: an
// archive missing or unreadable, cut short or damaged, or an entry that is missing or does not
// expand. In the order of GameArchives; nothing is shown or raised. The entries' text is not
// parsed: a text that does not load is told by the load that reads it (LoadTSCFileBB). Each
// entry read whole is kept expanded for the game's first load of it (KeepExpandedBBEntry).
std::vector<std::string> DamagedGameArchives();
