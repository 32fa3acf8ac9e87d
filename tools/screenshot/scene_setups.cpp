// The screens' set-ups shared by the screenshot scenarios and the bench.
#include "scene_setups.h"

#include <memory>
#include <string>

#include "services/data_folders.h"
#include "services/delta_time.h"
#include "services/mouse.h"
#include "services/options.h"
#include "services/sfx.h"
#include "services/song_manager.h"
#include "datafiles/tsc_file.h"
#include "game/board/board_manager.h"
#include "game/levels/level_manager.h"
#include "game/levels/level_sequencer.h"
#include "game/levels/level_timer.h"
#include "game/levels/points_manager.h"
#include "game/pieces/rune_manager.h"
#include "game/spells/boss_manager.h"
#include "game/spells/magic_sphere.h"
#include "game/spells/ring_emiter.h"
#include "play/mode_road.h"
#include "play/quest_level_setup.h"
#include "play/ring/ring_game.h"
#include "platform/headless/headless.h"
#include "platform/video/graphics.h"
#include "platform/video/drawing/image_font.h"
#include "profiles/hiscores.h"
#include "profiles/profile_manager.h"
#include "scenario.h"
#include "screens/map/map_core.h"
#include "screens/menu/options_window.h"
#include "screens/profiles/profile_loader.h"
#include "program/loading.h"
#include "program/title_screen.h"
#include "screens/tutorial/tutorial.h"
#include "toolkit/container.h"
#include "toolkit/font.h"
#include "toolkit/spark.h"

namespace screenshot {

// Opens the 800x600 window at 60 Hz and returns false if that fails, so callers such as SetupTitle
// stop before touching any of the services. It then makes the services the loading screen uses,
// loads spark image 0 from the bundle folder and sets up the loading screen.
bool SetupLoading() {
  if (!Graphics(800, 600, 0, 60, 0)) return false;
  GetDataFolders();
  songManager = std::make_shared<TSongManager>();
  options = std::make_shared<TOptions>();
  mouse = std::make_shared<TMouse>();
  titleScreen = std::make_shared<TTitleScreen>();
  loading = std::make_shared<TLoading>();
  loadSparkImage(0, bundleDir + "gfx/gwiazdki/gradball.png");
  loading->setup();
  return true;
}

bool SetupTitle() {
  if (!SetupLoading()) return false;
  data = std::make_shared<TContainer>();
  // The profiles live in the same profiles-levelpack folder into which the names-from-files
  // scenario writes Dora.dat before calling UpdateList.
  profile = TProfileManager::Create(myDocsFolder + "/profiles-levelpack", "dat");
  profile->NewProfile(u"morwen");
  profile->SelectProfile(u"morwen");
  hiscore = THiscores::Create(myDocsFolder + "/data/hiscores.dat");
  optionsWindow = std::make_shared<TOptionsWindow>();
  profileLoader = std::make_shared<TProfileLoader>();
  LoadProgramFonts();
  // Spark images 1 to 3 join image 0 from SetupLoading. For example, k = 2 loads
  // gfx/gwiazdki/2.png under bundleDir.
  for (int k = 1; k <= 3; ++k)
    loadSparkImage(k, bundleDir + "gfx/gwiazdki/" + std::to_string(k) + ".png");
  optionsWindow->loadGfx();
  titleScreen->loadGfx();
  profileLoader->Load();
  mouse->loadCursor(bundleDir + "gfx/gui/kursor.png", 14, 6);
  delta = 1.0;
  return true;
}

// Needs SetupTitle first, since it uses optionsWindow and titleScreen. It draws the title picture
// once at full alpha, so the screen already holds the title under the window. The pointer goes to
// (610, 250) on the next frame.
void OptionsOverTitle() {
  optionsWindow->SetState(TOptionsWindow::kOptions, 1, TOptionsWindow::kOriginX,
                          TOptionsWindow::kOriginY);
  titleScreen->playMusic();
  titleScreen->Prepare();
  SetBlend(ALPHABLEND);
  SetAlpha(1.0f);
  DrawImage(titleScreen->titleImage, 0, 0);
  headless::MouseMoveAt(headless::FrameNumber() + 1, 610, 250);
}

// Unlike the other set-ups, it does not check what Graphics returns, and it loads files by paths
// relative to the working folder rather than bundleDir. The sequencer is started at level 1 before
// map->Load.
void LoadMap() {
  Graphics(800, 600, 0);
  fonts[1] = CreateFont(std::string("gfx/fonts/small-letters3.png"),
                        S("abcdefghijklmnopqrstuvwxyz0123456789"), 32.0f, 3);
  mouse = std::make_shared<TMouse>();
  mouse->loadCursor("gfx/gui/kursor.png", 14, 6);
  options = std::make_shared<TOptions>();
  globalSnd = std::make_shared<TGlobalSnd>();
  globalSnd->load();
  sequencer = std::make_shared<TLevelSequencer>();
  sequencer->Start(1);
  map = std::make_shared<TMapCore>();
  map->Load();
}

// Prepares only the services a mini-game needs, with a total of 7400 points on show. The sequencer
// is made but not started.
void StartMinigame() {
  options = std::make_shared<TOptions>();
  LoadScrollResources();
  mouse = std::make_shared<TMouse>();
  mouse->loadCursor("gfx/gui/kursor.png", 14, 6);
  deltaTime = TDeltaTime::Create(60.0f);
  delta = 1.0;
  globalSnd = std::make_shared<TGlobalSnd>();
  points = std::make_shared<TPointsManager>();
  points->totalPoints = 7400;
  sequencer = std::make_shared<TLevelSequencer>();
}

// Gives the ring game a total time of 90000 and a sequence of levelSeqLast = 3, built by
// createSequence after resetParams has run and before the rune is reset.
void StartRing() {
  StartMinigame();
  points->loadGfx();
  ringGame = std::make_shared<TRingGame>();
  ringGame->loadGfx();
  ringGame->totalTime = 90000.0f;
  ringGame->levelSeqLast = 3;
  ringGame->resetParams();
  ringGame->createSequence(ringGame->levelSeqLast);
  ringGame->resetRune();
}

// One ring frame: the game updates and then draws, the emitters and sparks advance after it, and
// Flip(-1) presents the result.
void RingFrame() {
  ringGame->Update();
  ringGame->Draw(0);
  TRingEmiter::UpdateAll();
  TSpark::UpdateAll();
  Flip(-1);
}

// Adds the lina.png image to `data` without creating `data` here. The current profile gets a fresh
// TSC file with showTutorial set to 1. deltaTime is updated once after it is created.
void LoadTutorialScene() {
  LoadScrollResources();
  data->Add(LoadImage(std::string("gfx/gui/lina.png")), 5000);
  options = std::make_shared<TOptions>();
  mouse = std::make_shared<TMouse>();
  mouse->loadCursor("gfx/gui/kursor.png", 14, 6);
  deltaTime = TDeltaTime::Create(60.0f);
  deltaTime->Update();
  delta = 1.0;
  globalSnd = std::make_shared<TGlobalSnd>();
  runes = std::make_shared<TRuneManager>();
  runes->loadRunesGfx();
  magicSphere = std::make_shared<TMagicSphere>();
  magicSphere->LoadResources();
  timeManager = std::make_shared<TTimeManager>();
  timeManager->LoadResources();
  board = std::make_shared<TBoardManager>();
  level = std::make_shared<TLevelManager>();
  profile = std::make_shared<TProfileManager>();
  profile->current = std::make_shared<TProfile>();
  profile->current->tscFile = CreateTSCFile();
  profile->current->SetNumber(u"showTutorial", 1);
  tutorial = std::make_shared<TTutorial>();
}

void StartStory() {
  options = std::make_shared<TOptions>();
  songManager = std::make_shared<TSongManager>();
  globalSnd = std::make_shared<TGlobalSnd>();
  globalSnd->load();
  deltaTime = TDeltaTime::Create(60.0f);
  mouse = std::make_shared<TMouse>();
  mouse->loadCursor("gfx/gui/kursor.png", 14, 6);
  loading = std::make_shared<TLoading>();
  loading->setup();
}

// A quest level goes through SetUpQuestLevel as a board level. Any other level is set by file name
// and loaded with a callback that does nothing. In both cases the board picture is rebuilt and its
// alpha set to 1 so it shows fully.
void SetUpBoardLevel(const std::string& file, bool quest) {
  modes::DefaultBoardGeometry();
  if (quest) {
    SetUpQuestLevel(TLevelSequencer::kBoardLevel, FromUtf8(file));
  } else {
    level->Set(FromUtf8(file));
    modes::LoadModeLevel([] {});
  }
  board->createBoardImage(1);
  board->alpha = 1.0f;
}

// Draws one board-level frame in a fixed order, each part over the last: level, sphere, timer,
// points, board, boss. Only the sphere is updated, and with 0.
void DrawBoardLevel() {
  level->Draw();
  magicSphere->Update(0);
  timeManager->Draw(1);
  points->Draw(0);
  board->Draw(0);
  bossManager->Draw();
}

}  // namespace screenshot
