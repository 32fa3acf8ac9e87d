#include "program/start_up.h"

#include "program/layer_links.h"

#include <cerrno>
#include <cstdio>

#include <memory>
#include <string>
#include <vector>

#include "services/data_folders.h"
#include "services/delta_time.h"
#include "services/graphics_mode.h"
#include "program/main_loop.h"
#include "services/mouse.h"
#include "services/options.h"
#include "services/random_seed.h"
#include "services/save_notices.h"
#include "services/sfx.h"
#include "services/song_manager.h"
#include "datafiles/bca_archive.h"
#include "datafiles/game_files.h"
#include "datafiles/lp_check.h"
#include "game/board/board_manager.h"
#include "game/board/stone_entity.h"
#include "game/levels/captions.h"
#include "game/levels/level_manager.h"
#include "game/levels/level_sequencer.h"
#include "game/levels/level_timer.h"
#include "game/levels/points_manager.h"
#include "game/levels/slides_manager.h"
#include "game/saved/saved_game.h"
#include "game/pieces/blocks_manager.h"
#include "game/pieces/rune_manager.h"
#include "game/spells/bonus_manager_a.h"
#include "game/spells/boss_manager.h"
#include "game/spells/magic_sphere.h"
#include "game/spells/volcano_emiter.h"
#include "play/puzzle/puzzle_manager.h"
#include "game/spells/ring_emiter.h"
#include "play/ring/ring_game.h"
#include "platform/common/app_identity.h"
#include "platform/common/program_ending.h"
#include "platform/common/errors.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/input/input.h"
#include "platform/input/mouse_pointer.h"
#include "platform/process/system.h"
#include "platform/video/drawing/image_font.h"
#include "platform/video/graphics.h"
#include "profiles/hiscores.h"
#include "profiles/profile_manager.h"
#include "program/gallery.h"
#include "screens/map/map_core.h"
#include "screens/menu/options_window.h"
#include "screens/menu/board_selector.h"
#include "screens/popups/notice_popup.h"
#include "screens/popups/popup_manager.h"
#include "screens/profiles/profile_loader.h"
#include "program/loading.h"
#include "program/title_screen.h"
#include "screens/tutorial/tutorial.h"
#include "toolkit/comet.h"
#include "toolkit/container.h"
#include "toolkit/font.h"
#include "toolkit/spark.h"

OSVersionInfo VersionInfo;

namespace {

// The game's screen: 800 x 600 at 32 bits, full screen or in a window by the options.
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr int32_t kScreenDepth = 32;
// The program's own cursor and its hot spot, right of and below the picture's top-left corner.
constexpr char kCursorPath[] = "gfx/gui/kursor.png";
constexpr int32_t kCursorHotSpotX = 14;
constexpr int32_t kCursorHotSpotY = 6;
// The frame timer's rate.
constexpr float kFramesPerSecond = 60.0f;

// The game folder: without every entry the game reads from its archives it cannot run (a
// settings archive cut short would play on to an empty board), nor without its pictures, sounds
// and fonts. Nothing is on disk yet to lose. The notice names every damaged file, and the program
// ends with a failure status for whoever started it.
void CheckGameFolder() {
  std::vector<std::string> damaged = DamagedGameArchives();
  const std::vector<std::string> files = DamagedGameFiles();
  damaged.insert(damaged.end(), files.begin(), files.end());
  if (damaged.empty()) return;
  String text = u"Files corrupted";
  for (const std::string& archive : damaged) text += u"\n" + FromPath(archive);
  NotifyAtEnd(text, false);
  End(kFailureStatus);
}

// A start that cannot go on before anything is written: the same words on standard error for a
// start from a shell, once, and the modal box that ends the program when it is closed (no game is
// in progress: it waits for the player), and a failure status.
[[noreturn]] void EndBeforePlaying(const std::string& text) {
  RefuseToStart(text);
  End(kFailureStatus);
}

// The player's files in the user data folder, beside the options: the profiles, one a file
// NAME.dat, and the hiscore table.
std::string ProfilesFolder() { return myDocsFolder + "/profiles-levelpack"; }
constexpr char kProfileExtension[] = "dat";
std::string HiscoresFilePath() { return myDocsFolder + "/data/hiscores.dat"; }

// The user data folder must be one the game can keep files in, and only one copy of the game
// may write there: two copies on one folder would each overwrite the other's profile and
// hiscores. A second copy says so and ends before it reads or writes anything; the end hook
// that saves is not registered yet.
void ClaimUserFolder() {
  const std::string problem = UserFolderProblem();
  if (!problem.empty())
    EndBeforePlaying("Mirethorn cannot keep the player's files.\n" + problem);
  const int32_t lock = LockUserFolder(TakenByItsReader);
  const int cause = errno;
  if (lock == LOCK_TAKEN)
    EndBeforePlaying("Mirethorn is already running for the player's files in\n" + myDocsFolder +
                     "\nOnly one copy can play at a time: go on in that one, or close it first.");
  // Without a lock nothing keeps a second copy from overwriting this one's saves, and a game
  // that played on without writing would lose every level played: it ends before either.
  if (lock != LOCK_HELD)
    EndBeforePlaying("Mirethorn cannot lock the folder of the player's files\n" + myDocsFolder +
                     "\n(" + CauseText(cause) +
                     "), so it cannot keep a second copy from overwriting its saves. Keep the "
                     "home folder on a disk that allows locks.");
}

// A start without a display to show the window on ends before anything is written: SDL would
// otherwise draw off screen, and the game would play on unseen, holding the user folder's lock.
// A video driver the player named that cannot start (x11 without an X server) is told with SDL's
// reason, before anything is written too.
void CheckDisplay() {
  std::string problem = DisplayProblem();
  if (problem.empty()) problem = NamedDriverProblem();
  if (!problem.empty()) EndBeforePlaying("Mirethorn cannot open its window.\n" + problem);
}

// A save the end routine could not make, and any notice still waiting, is told in a message box,
// the window's last word, in the words of a game that has ended. An ending that nobody asked for
// at the window (a signal, a display or a window that went away) waits on nobody: Notify puts the
// words on standard error instead.
void TellWaitingNoticesAtEnd() { NotifyNotices(TakeNoticesAtEnd()); }

// The user data folder, the profiles and hiscores in it, the end hook, the options and the
// screen they choose.
void OpenUserDataAndScreen() {
  GetDataFolders();
  ClaimUserFolder();
  profile = TProfileManager::Create(ProfilesFolder(), kProfileExtension);
  hiscore = THiscores::Create(HiscoresFilePath());
  OnEnd(saveOnEnd);
  OnEnd(TellWaitingNoticesAtEnd);
  // What saveOnEnd would save, kept ready for an ending the main thread cannot run itself.
  SetEndSavesMaker(MakeEndSaves);
  profile->UpdateList();
  options->Load();
  SetGraphicsMode(options->screenMode, kScreenWidth, kScreenHeight, kScreenDepth);
  InitMaxModStream();
  PollSystem();
  HideMouse();
}

// The screen of a start that waits for the disk: black, and once the wait has gone on for
// kSayWaitAfterFrames (half a second: a disk that is only slow shows nothing), what it waits
// for, in white lines of the game's own font round the middle of the screen.
constexpr int32_t kSayWaitAfterFrames = 30;
constexpr char kWaitFontPath[] = "gfx/fonts/OldLondon.ttf";
constexpr int kWaitFontSize = 24;
constexpr float kWaitLinesTop = 240.0f;
constexpr float kWaitLineSpacing = 32.0f;

std::vector<String> WaitForTheDiskLines() {
  std::vector<String> lines = {u"Mirethorn is waiting for the disk",
                               u"to save the player's files in"};
  for (String& line : PathLines(myDocsFolder)) lines.push_back(std::move(line));
  lines.push_back(u"The game goes on once they are saved.");
  return lines;
}

void DrawWaitForTheDisk(const ImageFontPtr& font, const std::vector<String>& lines) {
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
  SetBlend(ALPHABLEND);
  SetTransform(0, 1, 1);
  SetImageFont(font);
  float y = kWaitLinesTop;
  for (const String& line : lines) {
    DrawText(line, static_cast<float>(kScreenWidth - TextWidth(line)) / 2.0f, y);
    y += kWaitLineSpacing;
  }
  SetImageFont(nullptr);
}

// The files the start handed to the saver (a first start's options and hiscores) reach the disk
// before the loads begin, so that a game ended while it loads leaves them whole there. The
// window is open meanwhile and its frames go on: a disk that does not answer keeps the game on
// this screen, which says what it waits for. As while the game loads, nothing the end hooks save
// changes, and a signal or the window's close ends the program, with the options saved.
void WaitForTheStartsSaves() {
  if (!SavesPending()) return;
  OutsideTheGame waits(true);
  ImageFontPtr font;
  std::vector<String> lines;
  for (int32_t frame = 0; SavesPending(); ++frame) {
    Cls();
    if (frame == kSayWaitAfterFrames) {
      font = LoadImageFont(bundleDir + kWaitFontPath, kWaitFontSize);
      lines = WaitForTheDiskLines();
    }
    if (frame >= kSayWaitAfterFrames) DrawWaitForTheDisk(font, lines);
    Flip(-1);
    PollSystem();
    if (AppTerminate()) End();
  }
}

// The loading screen while every resource loads, the cursor, the portal screens.
void LoadEverything() {
  // Nothing the end hooks save changes meanwhile, and no screen answers a close: a signal ends
  // the program at the loading screen's next frame, between two steps, with the options saved.
  OutsideTheGame loads(true);
  loading->setup();
  loading->fadeInBg();
  loading->loadEverything();
  mouse->loadCursor(kCursorPath, kCursorHotSpotX, kCursorHotSpotY);
  loading->PortalScreens();
  // Nothing here reads a key: what was typed meanwhile is no one's, and the first-run name
  // entry that may follow would take it as its own.
  DropKeyPresses();
}

}  // namespace

bool TakenByItsReader(const std::string& file, const std::string& temporary, std::string& why) {
  if (file == ResolvePath(OptionsFilePath())) return ReadsAsOptionsFile(temporary, why);
  if (file == ResolvePath(HiscoresFilePath())) return ReadsAsHiscoresFile(temporary, why);
  if (ExtractDir(file) == ResolvePath(ProfilesFolder()) &&
      ExtractExt(StripDir(file)) == kProfileExtension)
    return ListedAsProfile(temporary, why);
  why = "the game keeps no file named " + StripDir(file);
  return false;
}

void CreateGlobalObjects() {
  VersionInfo = OSVersionInfo();
  bundleDir = GetBundleResourceURL(String(), String());
  stonesList = CreateList<StoneEntityPtr>();
  // The three digit-width tables are constants with their values from program load.
  SparkList = CreateList<SparkPtr>();
  sparkImages = {};
  cometList = CreateList<CometPtr>();
  runes = std::make_shared<TRuneManager>();
  blocks = std::make_shared<TBlocksManager>();
  board = std::make_shared<TBoardManager>();
  level = std::make_shared<TLevelManager>();
  sequencer = std::make_shared<TLevelSequencer>();
  points = std::make_shared<TPointsManager>();
  slides = std::make_shared<TSlidesManager>();
  mouse = std::make_shared<TMouse>();
  comet = std::make_shared<TCometEmiter>();
  options = std::make_shared<TOptions>();
  loading = std::make_shared<TLoading>();
  titleScreen = std::make_shared<TTitleScreen>();
  gallery = std::make_shared<TGallery>();
  puzzle = std::make_shared<TPuzzleManager>();
  boardSelector = std::make_shared<TBoardSelector>();
  optionsWindow = std::make_shared<TOptionsWindow>();
  data = std::make_shared<TContainer>();
  bonusManagerAlt = std::make_shared<TBunusManagerA>();
  profileLoader = std::make_shared<TProfileLoader>();
  map = std::make_shared<TMapCore>();
  ringGame = std::make_shared<TRingGame>();
  tutorial = std::make_shared<TTutorial>();
  popupManager = std::make_shared<TPopupManager>();
  magicSphere = std::make_shared<TMagicSphere>();
  timeManager = std::make_shared<TTimeManager>();
  bossManager = std::make_shared<TBossManager>();
  globalSnd = std::make_shared<TGlobalSnd>();
  fonts = std::vector<FontPtr>(2);
}

void StartUp() {
  LinkLayers();
  songManager = std::make_shared<TSongManager>();
  SeedRndFromClock();
  AppTitle = u"Mirethorn";
  CreateGlobalObjects();
  // Nothing is read from the game folder before it is known whole, and nothing is written
  // before the display and the game folder are.
  CheckDisplay();
  CheckGameFolder();
  blocks->loadBlocksDef();
  captions = CreateList<CaptionsPtr>();
  soundQueue = CreateList<SoundQPtr>();
  gameState = kGameStateNone;
  volcanoList = CreateList<VolcanoEmiterPtr>();
  ringEmiterList = CreateList<RingEmiterPtr>();
  OpenUserDataAndScreen();
  WaitForTheStartsSaves();
  LoadEverything();
  deltaTime = TDeltaTime::Create(kFramesPerSecond);
  if (profile->profiles->Count() != 0) LoadProfile();
  // What the check of the game folder kept expanded and the start-up did not load is let go: a
  // later load reads the archive as it is then.
  ForgetKeptBBEntries();
}
