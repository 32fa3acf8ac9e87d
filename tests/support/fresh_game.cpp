// The game's own objects and numbers as a process starts: for the test main, before each test
// of a process that runs several.
#include "support/fresh_game.h"

#include "datafiles/bca_archive.h"
#include "platform/files/files.h"
#include "game/board/board_manager.h"
#include "game/board/stone_entity.h"
#include "game/levels/captions.h"
#include "game/levels/level_manager.h"
#include "game/levels/level_sequencer.h"
#include "game/levels/level_timer.h"
#include "game/levels/points_manager.h"
#include "game/levels/slides_manager.h"
#include "game/pieces/blocks_manager.h"
#include "game/pieces/rune_manager.h"
#include "game/quest_flow.h"
#include "game/spells/bonus_manager_a.h"
#include "game/spells/boss_manager.h"
#include "game/spells/magic_sphere.h"
#include "game/spells/ring_emiter.h"
#include "game/spells/volcano_emiter.h"
#include "play/puzzle/puzzle_button.h"
#include "play/puzzle/puzzle_manager.h"
#include "play/ring/ring_game.h"
#include "program/gallery.h"
#include "program/loading.h"
#include "play/mode_road.h"
#include "program/main_loop.h"
#include "program/start_up.h"
#include "program/title_screen.h"
#include "screens/hiscores/hiscores_screen.h"
#include "screens/map/map_core.h"
#include "screens/menu/board_selector.h"
#include "screens/menu/options_window.h"
#include "screens/popups/popup_manager.h"
#include "screens/profiles/profile_loader.h"
#include "screens/title_pictures.h"
#include "screens/tutorial/tutorial.h"
#include "toolkit/comet.h"
#include "toolkit/container.h"
#include "toolkit/font.h"
#include "toolkit/spark.h"

namespace {

template <typename T>
void Fresh(T& value) {
  value = T{};
}

// A list the process starts with, empty.
template <typename T>
void FreshList(TListPtr<T>& list) {
  list = CreateList<T>();
}

// The numbers that start other than 0, as the executable holds them.
struct Numbers {
  int32_t offsetX1, offsetX2, offsetX3, offsetY, spaceY, gridWidth;
};
Numbers Now() {
  return Numbers{offsetX1, offsetX2, offsetX3, offsetY, spaceY, TPuzzleButton::gridWidth};
}
Numbers g_built;
// The links between the layers the program starts with (a test may put a recording one there),
// and the system's version as the start-up found it.
struct Links {
  std::function<int32_t(int32_t)> questLevelLoop;
  std::function<void(int32_t, const String&)> questLevelSetup;
  std::function<void()> stopTitleMusic;
  std::function<ImagePtr()> titlePicture, levelSelectorCaption, loadingPicture;
  OSVersionInfo versionInfo;
};
Links LinksNow() {
  return Links{questLevelLoop, questLevelSetup, stopTitleMusic, titlePicture,
               levelSelectorCaption, loadingPicture, VersionInfo};
}
Links g_builtLinks;

}  // namespace

void NoteTheGameAsBuilt() {
  g_built = Now();
  g_builtLinks = LinksNow();
}

void FreshGame() {
  // The screens and loops first, then what they hold; what the process starts with made anew
  // as it makes it (the lists empty, the comet emitter, the two slots of the program's fonts).
  Fresh(titleScreen);
  Fresh(gallery);
  Fresh(loading);
  Fresh(tutorial);
  Fresh(profileLoader);
  Fresh(popupManager);
  Fresh(boardSelector);
  Fresh(optionsWindow);
  Fresh(map);
  Fresh(ringGame);
  Fresh(puzzle);
  Fresh(sequencer);
  Fresh(level);
  Fresh(board);
  Fresh(blocks);
  Fresh(runes);
  Fresh(points);
  Fresh(slides);
  Fresh(timeManager);
  FreshList(captions);
  Fresh(bonusManagerAlt);
  Fresh(bossManager);
  Fresh(magicSphere);
  FreshList(ringEmiterList);
  FreshList(volcanoList);
  FreshList(stonesList);
  comet = std::make_shared<TCometEmiter>();
  FreshList(cometList);
  FreshList(SparkList);
  Fresh(sparkImages);
  Fresh(data);
  fonts = std::vector<FontPtr>(2);
  Fresh(TCaptions::match);
  Fresh(TCaptions::combo);
  Fresh(TCaptions::points);
  Fresh(TCaptions::cyfry);
  Fresh(TPuzzleButton::ramka);
  Fresh(TPuzzleButton::ramkaOn);
  Fresh(gameState);
  Fresh(quit);
  Fresh(skipLevel);
  Fresh(lastLevel);
  Fresh(levelReplays);
  Fresh(menuQuit);
  Fresh(readFromProfile);
  offsetX1 = g_built.offsetX1;
  offsetX2 = g_built.offsetX2;
  offsetX3 = g_built.offsetX3;
  offsetY = g_built.offsetY;
  spaceY = g_built.spaceY;
  TPuzzleButton::gridWidth = g_built.gridWidth;
  questLevelLoop = g_builtLinks.questLevelLoop;
  questLevelSetup = g_builtLinks.questLevelSetup;
  stopTitleMusic = g_builtLinks.stopTitleMusic;
  titlePicture = g_builtLinks.titlePicture;
  levelSelectorCaption = g_builtLinks.levelSelectorCaption;
  loadingPicture = g_builtLinks.loadingPicture;
  VersionInfo = g_builtLinks.versionInfo;
  // No archive entry kept from a start-up check for the first loads: a test's start reads them.
  ForgetKeptBBEntries();
  // The file system as the machine's own: every way of renaming offered, nothing done between
  // the look at the locked folder and a change.
  file_changes::RefuseRenamesWithoutReplacing(file_changes::REFUSES_NOTHING);
  file_changes::BeforeEachChange(nullptr);
}
