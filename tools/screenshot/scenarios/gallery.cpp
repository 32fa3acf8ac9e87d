// The gallery over the title music: the first revealed picture faded in, a cross-fade to the
// next one half done, the difficulty window of a replay, and a visit with nothing revealed; the
// puzzle size of a replay as the menu window's scenarios show it.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "services/data_folders.h"
#include "services/delta_time.h"
#include "services/mouse.h"
#include "services/options.h"
#include "services/sfx.h"
#include "services/song_manager.h"
#include "game/levels/slides_manager.h"
#include "play/puzzle/puzzle_manager.h"
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "platform/video/graphics.h"
#include "platform/video/pictures/pixmap.h"
#include "profiles/profile_manager.h"
#include "scenario.h"
#include "program/gallery.h"
#include "screens/menu/options_window.h"
#include "screens/popups/popup_manager.h"
#include "program/title_screen.h"
#include "toolkit/container.h"
#include "toolkit/font.h"
#include "toolkit/spark.h"

namespace {

// What start-up and the title screen have set up when the title menu opens the gallery; the
// profile has revealed the given level backgrounds.
void OpenFromTitle(const std::vector<String>& revealed) {
  screenshot::LoadScrollResources();
  options = std::make_shared<TOptions>();
  mouse = std::make_shared<TMouse>();
  mouse->loadCursor("gfx/gui/kursor.png", 14, 6);
  deltaTime = TDeltaTime::Create(60.0f);
  delta = 1.0;
  globalSnd = std::make_shared<TGlobalSnd>();
  LoadProgramFonts();
  optionsWindow = std::make_shared<TOptionsWindow>();
  optionsWindow->loadGfx();
  slides = std::make_shared<TSlidesManager>();
  puzzle = std::make_shared<TPuzzleManager>();
  profile = std::make_shared<TProfileManager>();
  profile->current = std::make_shared<TProfile>();
  profile->current->tscFile = CreateTSCFile();
  TListPtr<String> list = CreateList<String>();
  for (const String& path : revealed) list->AddLast(path);
  profile->current->SetList(u"revealedImages", list);
  titleScreen = std::make_shared<TTitleScreen>();
  titleScreen->playMusic();
  gallery = std::make_shared<TGallery>();
  gallery->loadGfx();
}

// From frame `at` of the gallery: Play Puzzle clicked, the puzzle size window shot into `file`
// `shotAfter` frames after the click with the pointer on Normal, then back to the gallery and
// out of it.
void PuzzleSizeThenLeave(screenshot::Context& ctx, int at, int shotAfter, const std::string& file) {
  headless::MouseMoveAt(at, 670, 512);  // play puzzle
  const int click = at + 2;
  headless::MouseClickAt(click, 1);
  headless::MouseMoveAt(at + 20, 400, 243);
  ctx.capture(click + shotAfter, file);
  headless::MouseMoveAt(click + shotAfter + 2, 400, 358);  // back to the gallery
  headless::MouseClickAt(click + shotAfter + 4, 1);
  headless::MouseMoveAt(click + shotAfter + 10, 400, 584);  // leave
  headless::MouseClickAt(click + shotAfter + 12, 1);
}

}  // namespace

SCENARIO("gallery", "the first picture, a cross-fade, the difficulty window, an empty gallery") {
  if (!Graphics(800, 600, 0, 60, 0)) return;
  OpenFromTitle({u"gfx/slides/3a.jpg", u"gfx/slides/1a.jpg", u"gfx/slides/7a.jpg"});
  int start = headless::FrameNumber();
  headless::MouseMoveAt(start, 470, 430);
  ctx.capture(start + 60, "gallery-first.png");
  headless::MouseMoveAt(start + 62, 442, 522);  // next
  headless::MouseClickAt(start + 64, 1);
  ctx.capture(start + 90, "gallery-cross-fade.png");
  PuzzleSizeThenLeave(ctx, start + 130, 38, "gallery-difficulty.png");
  gallery->show();
  TSpark::destroyAll();

  OpenFromTitle({});
  start = headless::FrameNumber();
  headless::MouseMoveAt(start, 640, 300);
  ctx.capture(start + 40, "gallery-empty.png");
  headless::MouseMoveAt(start + 42, 400, 584);
  headless::MouseClickAt(start + 44, 1);
  gallery->show();
  titleScreen->stopMusic();
}

SCENARIO("menu-puzzle-size", "the puzzle size of the gallery's replay, over the gallery") {
  if (!Graphics(800, 600, 0, 60, 0)) return;
  OpenFromTitle({u"gfx/slides/3a.jpg"});
  // The window as the menu window's scenarios show theirs: a second after it opened.
  PuzzleSizeThenLeave(ctx, headless::FrameNumber(), 60, "menu-puzzle-size.png");
  gallery->show();
  titleScreen->stopMusic();
}

namespace {

uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}

// A landscape of 6000 x 4000, as a camera would take it: a sky fading to the horizon, a sun,
// green hills.
PixmapPtr CameraPhoto() {
  PixmapPtr photo = CreatePixmap(6000, 4000);
  for (int y = 0; y < 4000; ++y) {
    for (int x = 0; x < 6000; ++x) {
      const int hill = 2600 + static_cast<int>(300.0 * std::sin(x / 900.0));
      const int dx = x - 4200, dy = y - 1200;
      uint32_t c;
      if (dx * dx + dy * dy < 400 * 400) c = 0xFFFFE070u;
      else if (y < hill) c = Rgb(60 + y / 40, 120 + y / 40, 230);
      else c = Rgb(40 + (x / 50) % 30, 140 - (y - hill) / 30, 50);
      photo->Set(x, y, c);
    }
  }
  return photo;
}

}  // namespace

SCENARIO("custom-art", "a camera's photo from the custom-art folder in the gallery and in its "
                       "puzzle; the notices of a damaged picture and a damaged song") {
  if (!Graphics(800, 600, 0, 60, 0)) return;
  GetDataFolders();
  const std::string folder = myDocsFolder + "/custom-art/";
  CreateDir(folder, true);
  // MIRETHORN_PHOTO names another photo (to measure one of another size or format).
  const char* given = std::getenv("MIRETHORN_PHOTO");
  const std::string photo = given ? std::string(given) : folder + "photo.png";
  if (!given) SavePixmapPNG(CameraPhoto(), photo);
  const std::string broken = folder + "holiday.jpg";
  SaveText(u"not a picture", broken);
  SaveText(u"not a song", folder + "our-song.ogg");
  OpenFromTitle({FromPath(photo), FromPath(broken)});
  // The notices' panel and OK button, as start-up loads them.
  popupManager = std::make_shared<TPopupManager>();
  popupManager->Load();
  const int start = headless::FrameNumber();
  headless::MouseMoveAt(start, 470, 430);
  ctx.capture(start + 60, "custom-art-gallery.png");
  // A song of the player's own that cannot be played: told over the gallery as it stands.
  ctx.onFrame([start](int frame) {
    if (frame == start + 64) playMusicStream("sfx/our-song.ogg", 0, 1.0f);
  });
  ctx.capture(start + 110, "custom-art-notice-song.png");
  headless::MouseMoveAt(start + 100, 400, 406);  // OK
  headless::MouseClickAt(start + 130, 1);
  headless::MouseMoveAt(start + 140, 442, 522);  // next: the damaged picture, told
  headless::MouseClickAt(start + 150, 1);
  ctx.capture(start + 210, "custom-art-notice-picture.png");
  headless::MouseMoveAt(start + 200, 400, 406);  // OK
  headless::MouseClickAt(start + 230, 1);
  headless::MouseMoveAt(start + 300, 442, 522);  // next: the photo again
  headless::MouseClickAt(start + 302, 1);
  headless::MouseMoveAt(start + 370, 670, 512);  // play its puzzle
  headless::MouseClickAt(start + 372, 1);
  headless::MouseMoveAt(start + 390, 400, 243);  // easy
  headless::MouseClickAt(start + 400, 1);
  ctx.capture(start + 540, "custom-art-puzzle.png");
  headless::CloseRequestAt(start + 550);
  gallery->show();
}
