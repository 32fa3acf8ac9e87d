/*
 * Walks the quest's level sequence. Start reads the sequence file and its FirstLevel and LastLevel
 * bounds, Get copies the current numbered entry into fileName and levelType, and setupLevel passes
 * that entry to questLevelSetup. nextLevel and levelExists move and test the position against
 * lastLevel.
 */
#include "game/levels/level_sequencer.h"

#include "services/data_folders.h"
#include "datafiles/bca_archive.h"
#include "platform/files/files.h"
#include "platform/process/system.h"

LevelSequencerPtr sequencer;
std::function<void(int32_t, const String&)> questLevelSetup;

void TLevelSequencer::Start(int32_t level) {
  currentLevel = level;
  tsc = CreateTSCFile();
  const std::string archive = bundleDir + "data/settings_lp.bca";
  // The sequence file is read only when the settings archive is on disk or SingleFileOffset is
  // positive; otherwise tsc stays as just created.
  if (FileType(archive) != FILETYPE_NONE || SingleFileOffset() > 0)
    LoadTSCFileBB(tsc, archive, S("sequencer.tsc"));
  firstLevel = GetTSCWholeNumberKey(tsc, S("Sequence"), S("FirstLevel"), 0);
  lastLevel = GetTSCWholeNumberKey(tsc, S("Sequence"), S("LastLevel"), 0);
}

int32_t TLevelSequencer::Get() {
  if (currentLevel < firstLevel || currentLevel > lastLevel) return 0;
  const String group =
      currentLevel == -1 ? S("Sequence::LevelA") : S("Sequence::Level") + FromInt(currentLevel);
  if (!tsc) tsc = CreateTSCFile();
  fileName = GetTSCStringKey(tsc, group, S("FileName"), 0);
  levelType = GetTSCWholeNumberKey(tsc, group, S("Type"), 0);
  return 1;
}

int32_t TLevelSequencer::setupLevel() {
  if (Get() == 0) return 0;
  if (questLevelSetup) questLevelSetup(levelType, fileName);
  return 1;
}

int32_t TLevelSequencer::nextLevel() {
  // The index cannot pass the largest int; past the last level it stops counting.
  if (currentLevel < INT32_MAX) ++currentLevel;
  return levelExists();
}

int32_t TLevelSequencer::levelExists() { return currentLevel <= lastLevel ? 1 : 0; }

int32_t LevelVoiceClip(int32_t currentLevel) {
  // The 64-bit sum cannot overflow at INT32_MAX. For example, level 3 gives (3+2)%5 = 0, which is
  // clip 8, and level -4 gives -2, raised to 3, which is clip 11.
  const int64_t remainder = (static_cast<int64_t>(currentLevel) + 2) % 5;
  return 8 + static_cast<int32_t>(remainder < 0 ? remainder + 5 : remainder);
}
