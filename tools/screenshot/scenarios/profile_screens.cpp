// The profile screen (the list, and the first-run entry fading in) and the hiscores table being
// written out, over the title's pictures.
#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "services/data_folders.h"
#include "services/delta_time.h"
#include "services/mouse.h"
#include "services/options.h"
#include "game/levels/level_manager.h"
#include "game/levels/level_sequencer.h"
#include "game/levels/points_manager.h"
#include "game/levels/slides_manager.h"
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "profiles/hiscores.h"
#include "profiles/profile_manager.h"
#include "scenario.h"
#include "screens/hiscores/hiscores_screen.h"
#include "screens/menu/options_window.h"
#include "screens/popups/notice_popup.h"
#include "screens/popups/popup_manager.h"
#include "screens/profiles/profile_loader.h"
#include "program/title_screen.h"
#include "toolkit/font.h"
#include "toolkit/spark.h"

namespace {

// Opens an 800 x 600 window at 60 frames and returns false if that fails, so each scenario stops
// before touching anything else. It then loads the options, cursor, fonts and spark pictures that
// every scenario in this file draws with.
bool Setup() {
  if (!Graphics(800, 600, 0, 60, 0)) return false;
  // bundleDir and myDocsFolder, used by every load and file write below, are read only after this
  // call.
  GetDataFolders();
  options = std::make_shared<TOptions>();
  mouse = std::make_shared<TMouse>();
  mouse->loadCursor(bundleDir + "gfx/gui/kursor.png", 14, 6);
  delta = 1.0;
  LoadProgramFonts();
  // Spark picture 0 is the gradient ball; the loop fills pictures 1 to 3 from 1.png, 2.png and
  // 3.png.
  loadSparkImage(0, bundleDir + "gfx/gwiazdki/gradball.png");
  for (int k = 1; k <= 3; ++k)
    loadSparkImage(k, bundleDir + "gfx/gwiazdki/" + std::to_string(k) + ".png");
  return true;
}

// The profile screen over the title, with the game objects start-up makes before it: a profile
// chosen or made there is loaded into the sequencer, the points, the level and the slides.
void SetupProfileScreen() {
  sequencer = std::make_shared<TLevelSequencer>();
  points = std::make_shared<TPointsManager>();
  level = std::make_shared<TLevelManager>();
  slides = std::make_shared<TSlidesManager>();
  // The store reads the profiles-levelpack folder, the same folder WriteProfileFile writes into.
  // That is why the notice and names-from-files scenarios write their files before calling
  // SetupProfileScreen.
  profile = TProfileManager::Create(myDocsFolder + "/profiles-levelpack", "dat");
  optionsWindow = std::make_shared<TOptionsWindow>();
  optionsWindow->loadGfx();
  optionsWindow->x = TOptionsWindow::kOriginX;
  optionsWindow->y = TOptionsWindow::kOriginY;
  titleScreen = std::make_shared<TTitleScreen>();
  // This same title picture is what ShowNoticesOverTitle later draws under the notices.
  titleScreen->titleImage = LoadImage(bundleDir + "gfx/title/glyphor-title.jpg", 0);
  profileLoader = std::make_shared<TProfileLoader>();
  profileLoader->Load();
}

// A click on a button of a menu of the profile screen at frame `frame`.
void ClickAt(const MenuPtr& menu, int id, int frame) {
  // If the menu has no button with this id, nothing is scheduled, and the screen then runs until
  // the frame cap the caller sets.
  ButtonPtr b = menu->GetItem(id);
  if (!b) return;
  // Aims at the button's centre. For example, a button at x 300 and 120 wide gets the pointer at x
  // 360. The click follows one frame after the move.
  headless::MouseMoveAt(frame, static_cast<int>(b->dim->x + b->dim->width / 2),
                        static_cast<int>(b->dim->y + b->dim->height / 2));
  headless::MouseClickAt(frame + 1, 1);
}

// The hiscores screen over its picture for `frames` frames from the quest tab of the store.
void PlayHiscores(int frames) {
  // Each call loads its own copy of the background.
  ImagePtr background = LoadImage(bundleDir + "gfx/title/hiscores.jpg", 0);
  THiscoresScreen screen;
  // The screen is given at most kRowsShown quest scores.
  screen.Load(hiscore->GetScores(HISCORE_QUEST, THiscoresScreen::kRowsShown));
  for (int frame = 0; frame < frames; ++frame) {
    PollSystem();
    mouse->fetchState();
    // The background is drawn solid so it covers the whole previous frame; the screen, sparks and
    // cursor are then alpha-blended over it.
    SetBlend(SOLIDBLEND);
    SetColor(255, 255, 255);
    SetAlpha(1.0f);
    DrawImage(background, 0, 0, 0);
    SetBlend(ALPHABLEND);
    screen.Update();
    screen.Draw();
    TSpark::UpdateAll();
    mouse->Draw();
    Flip(-1);
  }
  // Sparks made while the table was written are destroyed before returning.
  TSpark::destroyAll();
}

}  // namespace

// All input below is scheduled by frame number before show() is called. show() then runs the
// frames, and the scheduled moves, clicks and captures are played during it.
SCENARIO("profile-list", "four profiles, the second one selected with its bar, the buttons") {
  if (!Setup()) return;
  SetupProfileScreen();
  for (const char16_t* name : {u"ilse", u"morwen", u"tam", u"wren"}) profile->NewProfile(name);
  // ilse starts selected; the click at frame 3 on the row at y 283 moves the selection to morwen
  // before the capture at frame 40.
  profile->SelectProfile(u"ilse");
  headless::MouseMoveAt(2, 400, 283);
  headless::MouseClickAt(3, 1);  // morwen
  // Moves the pointer down to the bottom edge, away from the list and buttons, for the capture.
  headless::MouseMoveAt(10, 470, 600);
  ctx.capture(40, "profile-list.png");
  ClickAt(profileLoader->listMenu, TProfileLoader::kCancel, 45);
  // If Cancel does not end the screen, the frame cap at 200 does.
  headless::SetFrameCap(200);
  profileLoader->show(TProfileLoader::kList);
  TSpark::destroyAll();
}

SCENARIO("profile-first-run", "the first-run name entry half faded in, a name typed") {
  if (!Setup()) return;
  SetupProfileScreen();
  headless::MouseMoveAt(0, 600, 420);
  // The name is typed from frame 5, the capture comes at 25 while the entry is still fading in,
  // and Enter at 40 confirms it.
  headless::TypeAt(5, u"Morwen");
  ctx.capture(25, "profile-first-run.png");
  headless::KeyPressAt(40, KEY_ENTER);
  headless::SetFrameCap(200);
  profileLoader->show(TProfileLoader::kFirstRun);
  TSpark::destroyAll();
}

SCENARIO("hiscores", "the quest tab with its rows being written, later the endless tab") {
  if (!Setup()) return;
  hiscore = THiscores::Create(myDocsFolder + "/data/hiscores.dat");
  const char16_t* names[] = {u"ilse", u"morwen", u"Tam", u"wren", u"bo", u"ansel"};
  for (int i = 0; i < 6; ++i) {
    // Quest scores run 4200 + 1375 × i and endless scores 900 + 611 × i. For example, ansel (i =
    // 5) gets 11075 on the quest tab and 3955 on the endless tab.
    hiscore->add(names[i], 4200 + 1375 * i, 0, HISCORE_QUEST, u"1 Mar 2026", u"null");
    hiscore->add(names[i], 900 + 611 * i, 0, HISCORE_ENDLESS, u"2 Mar 2026", u"level_01.tsc");
  }
  ctx.capture(70, "hiscores-quest.png");
  ctx.capture(430, "hiscores-endless.png");
  PlayHiscores(430);
}

// ---- Many profiles, notices, names from files ---------------------------------------------

namespace {

// Writes a file of the profile folder, scrambled or as it stands, `cut` bytes short.
void WriteProfileFile(const std::string& name, const std::string& text, bool scrambled = true,
                      size_t cut = 0) {
  // Clamping the cut to the byte count keeps the resize from wrapping below zero. A cut of 3 from
  // 40 bytes leaves 37; a cut larger than the file leaves it empty.
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (scrambled) bytes = ScrambleProfileBytes(bytes);
  bytes.resize(bytes.size() - std::min(cut, bytes.size()));
  SaveBytesSafely(myDocsFolder + "/profiles-levelpack/" + name, bytes);
}

// A minimal profile text with a single field.
std::string ProfileFileText() { return "Profile{\n\tPortalName=\"Mirethorn\"\n}\n"; }

// The title picture, then the notices waiting over it: NAME.png once the popup is in, then
// the wheel turns `notches`, NAME-scrolled.png, and OK.
void ShowNoticesOverTitle(screenshot::Context& ctx, const std::string& name, int notches) {
  // Timeline from start: pointer in at +5, popup captured at +15, wheel at +25, scrolled capture
  // at +40, pointer on OK at +58, click at +60, and the frame cap at +120 if OK fails.
  constexpr int okFrame = 60, wheelFrame = 25;
  popupManager = std::make_shared<TPopupManager>();
  popupManager->Load();
  Cls();
  SetBlend(ALPHABLEND);
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
  DrawImage(titleScreen->titleImage, 0, 0, 0);
  Flip(-1);
  // The title is drawn both before and after the flip, so the next frame drawn also starts from
  // it.
  DrawImage(titleScreen->titleImage, 0, 0, 0);
  // Read after the flip, so every scheduled frame below counts from the frame now current.
  const int start = headless::FrameNumber();
  ctx.capture(start + 15, name + ".png");
  ctx.capture(start + 40, name + "-scrolled.png");
  headless::MouseMoveAt(start + 5, 560, 300);
  headless::MouseWheelAt(start + wheelFrame, notches);
  headless::MouseMoveAt(start + okFrame - 2, 400, 408);
  headless::MouseClickAt(start + okFrame, 1);
  headless::SetFrameCap(start + okFrame + 60);
  // Blocks while the waiting notices run, which plays the input scheduled above.
  ShowWaitingNotices();
}

}  // namespace

SCENARIO("profile-list-fifteen", "fifteen profiles: the first ten with the arrows, then scrolled "
                                 "by the wheel and an arrow to the last, which is selected") {
  if (!Setup()) return;
  SetupProfileScreen();
  const char16_t* names[] = {u"ansel", u"bo", u"cora", u"dunstan", u"edda", u"fenn", u"gisla",
                             u"hale", u"ilse", u"jory", u"kestrel", u"lune", u"morwen", u"nim",
                             u"oswin"};
  for (const char16_t* name : names) profile->NewProfile(name);
  // bo starts selected. The wheel at 24 and the two down-arrow clicks at 30 and 34 scroll the list
  // to its end, and the click at 40 on the last row selects oswin.
  profile->SelectProfile(u"bo");
  headless::MouseMoveAt(2, 470, 600);
  ctx.capture(20, "profile-list-fifteen-top.png");
  headless::MouseMoveAt(22, 400, 300);
  headless::MouseWheelAt(24, -3);
  headless::MouseMoveAt(28, 528, 470);  // the down arrow
  headless::MouseClickAt(30, 1);
  headless::MouseClickAt(34, 1);
  headless::MouseMoveAt(38, 400, 468);  // the last row: oswin
  headless::MouseClickAt(40, 1);
  headless::MouseMoveAt(44, 470, 600);
  ctx.capture(60, "profile-list-fifteen-scrolled.png");
  ClickAt(profileLoader->listMenu, TProfileLoader::kCancel, 65);
  headless::SetFrameCap(200);
  profileLoader->show(TProfileLoader::kList);
  TSpark::destroyAll();
}

SCENARIO("notice-thirty-damaged", "thirty damaged profiles told in one notice: its top, then "
                                  "scrolled down by the wheel") {
  if (!Setup()) return;
  // Each cut three bytes short of its last scrambled character.
  for (int i = 1; i <= 30; ++i)
    WriteProfileFile("player" + std::to_string(i) + ".dat", ProfileFileText(), true, 3);
  SetupProfileScreen();
  ShowNoticesOverTitle(ctx, "notice-thirty-damaged", -12);
}

SCENARIO("notice-long-name", "a damaged profile with a 251-letter name: every line broken to the "
                             "panel, the file kept aside under a shorter name") {
  if (!Setup()) return;
  // A 251-letter file name holding unscrambled text.
  WriteProfileFile(std::string(251, 'n') + ".dat", "plain text, not scrambled", false);
  SetupProfileScreen();
  ShowNoticesOverTitle(ctx, "notice-long-name", -6);
}

SCENARIO("notice-full-disk-first-start", "a first start on a full disk: the options and the "
                                         "hiscores could not be made") {
  if (!Setup()) return;
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit full = before;
  // Lowers the soft file-size limit to one byte while the options and the hiscores store are first
  // made, so their writes cannot complete. The old limit comes back before the profile screen is
  // built.
  full.rlim_cur = 1;
  setrlimit(RLIMIT_FSIZE, &full);
  options->Load();
  hiscore = THiscores::Create(myDocsFolder + "/data/hiscores.dat");
  setrlimit(RLIMIT_FSIZE, &before);
  SetupProfileScreen();
  ShowNoticesOverTitle(ctx, "notice-full-disk-first-start", -8);
}

SCENARIO("names-from-files", "profiles made by hand (Dora, a Greek capital, a 200-letter name): "
                             "the list, the delete question; a 100,000-letter "
                             "hiscore name with its score") {
  if (!Setup()) return;
  // Profiles made only as files; names other than plain ASCII are given as UTF-8 bytes.
  WriteProfileFile("Dora.dat", ProfileFileText());
  WriteProfileFile("\xCE\xA9mega.dat", ProfileFileText());
  WriteProfileFile("\xC3\x89lise.dat", ProfileFileText());
  WriteProfileFile(std::string(200, 'w') + ".dat", ProfileFileText());
  WriteProfileFile("wren.dat", ProfileFileText());
  SetupProfileScreen();
  // Converted with FromPath, the same conversion used for profile names taken from file names.
  profile->SelectProfile(FromPath(std::string(200, 'w')));
  headless::MouseMoveAt(2, 470, 600);
  ctx.capture(20, "names-from-files-list.png");
  // Delete is clicked at 25 to 26 and its question captured at 40. Escape at 45 dismisses it, and
  // Cancel at 50 ends the list.
  ClickAt(profileLoader->listMenu, TProfileLoader::kDelete, 25);
  ctx.capture(40, "names-from-files-delete.png");
  headless::KeyPressAt(45, KEY_ESCAPE);
  ClickAt(profileLoader->listMenu, TProfileLoader::kCancel, 50);
  headless::SetFrameCap(200);
  profileLoader->show(TProfileLoader::kList);

  // The hiscores store is made only after the profile screen has finished.
  hiscore = THiscores::Create(myDocsFolder + "/data/hiscores.dat");
  hiscore->add(FromPath(std::string(100000, 'q')), 987654, 0, HISCORE_QUEST, u"1 Mar 2026", u"null");
  hiscore->add(u"Dora", 55555, 0, HISCORE_QUEST, u"1 Mar 2026", u"null");
  hiscore->add(u"\u03A9mega", 4444, 0, HISCORE_QUEST, u"1 Mar 2026", u"null");
  // Counted from the current frame, because the profile screen has already used frames. The cap at
  // +300 ends the run if PlayHiscores' 200 frames overrun.
  const int start = headless::FrameNumber();
  headless::SetFrameCap(start + 300);
  ctx.capture(start + 200, "names-from-files-hiscores.png");
  PlayHiscores(200);
}
