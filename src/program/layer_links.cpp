// The hooks of the lower layers, each pointed at its owner (see the header).
#include "program/layer_links.h"

#include <memory>
#include <string>
#include <vector>

#include "datafiles/tsc_file.h"
#include "game/levels/level_sequencer.h"
#include "game/saved/saved_block.h"
#include "game/saved/saved_board.h"
#include "game/saved/saved_game.h"
#include "play/mode_road.h"
#include "play/puzzle/saved_puzzle.h"
#include "play/quest_level_setup.h"
#include "profiles/profile_manager.h"
#include "program/loading.h"
#include "program/title_screen.h"
#include "screens/title_pictures.h"
#include "services/options.h"

namespace {

// The quest's game in progress, as the options' save keeps it, set in the current profile's keys:
// the board, the block in hand, a picture puzzle, the quest's progress, the spells, the
// statistics and the sphere.
void SetQuestInProgressKeys() {
  saveBoard(u"runes", 0);
  SaveLastBlock(u"runes", 0);
  SavePuzzles(0);
  SaveProfile(0);
  SaveSpells(u"runes", 0);
  SaveLevelStats(0);
  SaveMagicSphere(0);
}

// The game in progress set in the profile's keys, then the profile written once.
void SaveQuestInProgress() {
  SetQuestInProgressKeys();
  if (profile) profile->SaveProfile();
}

// A store of its own holding copies of every key and group of `store`, in the same order.
TSCFilePtr CopyOfStore(const TSCFilePtr& store) {
  TSCFilePtr copy = CreateTSCFile();
  for (const TSCKeyPtr& key : *store->keys) copy->keys->AddLast(std::make_shared<TTSCKey>(*key));
  for (const TSCGroupPtr& group : *store->groups)
    copy->groups->AddLast(std::make_shared<TTSCGroup>(*group));
  return copy;
}

// The profile file as SaveQuestInProgress would write it now. The keys are set in a copy of the
// profile's store, put in its place only meanwhile: the game's own keys stay as they are.
bool QuestInProgressBytes(std::string& path, std::vector<uint8_t>& bytes) {
  path.clear();
  if (!profile || !profile->current || !profile->current->tscFile) return true;
  // Keys half set together are no state to save; what was made before stands.
  if (ProfileSavesTogether::Open()) return false;
  TProfile& current = *profile->current;
  struct PutBack {
    TProfile& profile;
    TSCFilePtr own;
    ~PutBack() { profile.tscFile = std::move(own); }
  } putBack{current, current.tscFile};
  current.tscFile = CopyOfStore(putBack.own);
  SetQuestInProgressKeys();
  path = current.path;
  bytes = current.FileBytes();
  return true;
}

void LinkOptions() {
  optionsLinks.hasProfiles = [] { return profile && profile->GetProfilesList()->Count() != 0; };
  optionsLinks.selectProfile = [](const String& name) { profile->SelectProfile(name); };
  optionsLinks.currentProfile = [](String& name) {
    if (!profile->current) return false;
    name = profile->current->name;
    return true;
  };
  optionsLinks.questLevel = [](int32_t startingLevel) {
    return sequencer ? sequencer->currentLevel : startingLevel;
  };
  optionsLinks.saveGameInProgress = SaveQuestInProgress;
  optionsLinks.gameInProgressBytes = QuestInProgressBytes;
}

}  // namespace

void LinkLayers() {
  LinkOptions();
  questLevelSetup = SetUpQuestLevel;
  stopTitleMusic = [] {
    if (titleScreen) titleScreen->stopMusic();
  };
  titlePicture = [] { return titleScreen ? titleScreen->titleImage : nullptr; };
  levelSelectorCaption = [] { return titleScreen ? titleScreen->selectorCaption : nullptr; };
  loadingPicture = [] { return loading ? loading->screenImage : nullptr; };
}
