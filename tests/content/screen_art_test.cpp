// The pictures we ship against what they say and the places the game draws them: the tutorial's
// second mouse lights the button its caption names and stands level with the first; the
// game-over panel's cause is lettered smaller than "Game Over" and clear of Retry, and its skip
// bar is as tall as Retry's; the profile list's buttons, placed edge to edge, stand apart and
// above the panel's inner line; the world map's landmarks stand on land, and on bare land; the
// harvest moon stands clear of the magic sphere; the gallery's frame encloses its Play Puzzle
// button; the small buttons' words leave their plates showing; the hiscores frame's bands keep
// clear of the table's columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/bca_archive.h"
#include "datafiles/tsc_file.h"
#include "platform/common/text.h"
#include "platform/video/pictures/pixmap.h"

namespace {

struct ArtPixel {
  int a, r, g, b;
};

ArtPixel ArtAt(const PixmapPtr& p, int x, int y) {
  const uint32_t c = p->Get(x, y);
  return {static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
          static_cast<int>(c & 0xFF)};
}

// The rows and columns of a picture's pixels that pass the test: [top, bottom] x [left, right],
// top > bottom when none does.
struct InkBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int count = 0;
  double sumX = 0;
  double meanX() const { return count ? sumX / count : -1; }
};

// Looks at rows y0 .. y1 - 1 and columns x0 .. x1 - 1 (-1: to the picture's edge).
InkBox FindInk(const PixmapPtr& p, const std::function<bool(const ArtPixel&)>& ink, int y0 = 0, int y1 = -1,
               int x0 = 0, int x1 = -1) {
  InkBox box;
  if (y1 < 0) y1 = p->height;
  if (x1 < 0) x1 = p->width;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (ink(ArtAt(p, x, y))) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
        ++box.count;
        box.sumX += x;
      }
  return box;
}

PixmapPtr ShippedPicture(const std::string& path) {
  PixmapPtr p = LoadPixmap(path);
  EXPECT_TRUE(p) << path;
  return p;
}

// The mice's dark outline, and the amber of a lit button.
bool MouseOutline(const ArtPixel& p) { return p.a > 200 && p.r < 90 && p.g < 80 && p.b < 110; }
bool LitButton(const ArtPixel& p) { return p.a > 200 && p.r > 230 && p.g > 150 && p.g < 215 && p.b < 130; }

TEST(ScreenArt, TheTutorialsSecondMouseLightsItsRightButtonLevelWithTheFirst) {
  // Where the tutorial page draws the two mice (their pictures' top-left corners).
  const int kWheelMouseY = 164, kButtonMouseY = 158;
  const PixmapPtr wheel = ShippedPicture("gfx/gui/tutorial_mouse_1.png");
  const PixmapPtr button = ShippedPicture("gfx/gui/tutorial_mouse.png");
  ASSERT_TRUE(wheel && button);
  // The outline of each body's left side, clear of the wheel's arrows and the button's light.
  const int kSideX0 = 14, kSideX1 = 28;
  const InkBox wheelBody = FindInk(wheel, MouseOutline, 0, -1, kSideX0, kSideX1);
  const InkBox buttonBody = FindInk(button, MouseOutline, 0, -1, kSideX0, kSideX1);
  ASSERT_GT(wheelBody.count, 0);
  ASSERT_GT(buttonBody.count, 0);
  EXPECT_EQ(kWheelMouseY + wheelBody.top, kButtonMouseY + buttonBody.top) << "the tops of the two mice";
  EXPECT_EQ(kWheelMouseY + wheelBody.bottom, kButtonMouseY + buttonBody.bottom) << "the feet of the two mice";
  // "Turn the block with the wheel, the right button or the space bar": the lit button lies
  // right of the body's middle.
  const InkBox lit = FindInk(button, LitButton);
  ASSERT_GT(lit.count, 20) << "no button lit";
  const InkBox whole = FindInk(button, MouseOutline);
  EXPECT_GT(lit.left, (whole.left + whole.right) / 2 - 1) << "a lit pixel left of the middle";
}

// "Game Over" in lose3.png is light red lettering in the panel's head (picture x 30..270,
// y 26..74, inside the frame and above where the cause goes); the cause is red-orange lettering in its own picture, drawn at y 235 from
// the panel's picture at y 150; Retry begins at y 302.
bool RedLettering(const ArtPixel& p) { return p.a > 200 && p.r > 180 && p.r > p.b + 50 && p.g < 215; }

TEST(ScreenArt, TheGameOverCauseIsSmallerThanItsTitleAndClearOfRetry) {
  const int kPanelY = 150, kCauseY = 235, kRetryY = 302, kClearance = 16;
  const int kHeadX0 = 30, kHeadX1 = 270, kHeadY0 = 26, kHeadY1 = 74;
  const PixmapPtr panel = ShippedPicture("gfx/gui/lose3.png");
  ASSERT_TRUE(panel);
  // The title's lettering, above the panel's buttons.
  const InkBox title = FindInk(panel, RedLettering, kHeadY0, kHeadY1, kHeadX0, kHeadX1);
  ASSERT_LT(kHeadY1, kCauseY - kPanelY);
  ASSERT_GT(title.count, 0);
  const PixmapPtr retry = ShippedPicture("gfx/gui/lose3_03.png");
  ASSERT_TRUE(retry);
  for (const char* path : {"gfx/gui/time_out.png", "gfx/gui/no-more-movies.png"}) {
    SCOPED_TRACE(path);
    const PixmapPtr cause = ShippedPicture(path);
    ASSERT_TRUE(cause);
    const InkBox ink = FindInk(cause, RedLettering);
    ASSERT_GT(ink.count, 0);
    EXPECT_LT(ink.bottom - ink.top, title.bottom - title.top) << "lettered as large as Game Over";
    EXPECT_LE(kCauseY + ink.bottom, kRetryY - kClearance) << "crowds Retry";
  }
  // The skip bar under Back to menu is a button of the same build as Retry.
  for (const char* path : {"gfx/gui/lose3_08.png", "gfx/gui/lose3_08a.png"}) {
    const PixmapPtr skip = ShippedPicture(path);
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->height, retry->height) << path;
  }
}

TEST(ScreenArt, TheProfileListsButtonsStandApartAndAboveThePanelsInnerLine) {
  // The buttons' places on the profile list (their pictures' top-left corners), placed edge to
  // edge, and the inner line of the menu panel under the lower row.
  struct Place {
    const char* path;
    int x, y;
  };
  const Place places[] = {{"gfx/gui/profile-ok.png", 339, 485},     {"gfx/gui/profile-cancel.png", 381, 485},
                          {"gfx/gui/profile-new.png", 291, 513},    {"gfx/gui/profile-rename.png", 348, 513},
                          {"gfx/gui/profile-delete.png", 434, 513}};
  const int kInnerLineY = 535;
  auto solid = [](const ArtPixel& p) { return p.a > 128; };
  for (const Place& place : places) {
    SCOPED_TRACE(place.path);
    const PixmapPtr p = ShippedPicture(place.path);
    ASSERT_TRUE(p);
    const InkBox plate = FindInk(p, solid);
    ASSERT_GT(plate.count, 0);
    EXPECT_GE(plate.left, 1) << "touches the button on its left";
    EXPECT_LE(plate.right, p->width - 2) << "touches the button on its right";
    EXPECT_LT(place.y + plate.bottom, kInnerLineY - 1) << "sits on the panel's inner line";
  }
}

// The world map's stage pictures carry the road and a landmark: nothing solid of them stands
// over the sea (the sea and the rivers are blue on the map; the road crosses a river here and
// there, a landmark never stands in the water).
// Each stage picture of the map file, with how many of its solid pixels stand over pixels of
// the map picture that pass `under` (the stage's picture drawn at its X, Y).
std::vector<std::pair<std::string, int>> StagePixelsOver(const std::function<bool(const ArtPixel&)>& under) {
  std::vector<std::pair<std::string, int>> counts;
  const PixmapPtr map = ShippedPicture("gfx/mapa/mapa.jpg");
  TSCFilePtr tsc = CreateTSCFile();
  EXPECT_EQ(LoadTSCFileBB(tsc, "data/settings_lp.bca", S("map.tsc")), 1);
  TListPtr<TSCGroupPtr> stages = GetTSCGroupList(tsc, S("Stages"));
  EXPECT_TRUE(map && stages);
  if (!map || !stages) return counts;
  for (const TSCGroupPtr& g : *stages) {
    const String group = S("Stages::") + g->name;
    const std::string path = ToUtf8(GetTSCStringKey(tsc, group, S("Image"), 0));
    const int sx = GetTSCWholeNumberKey(tsc, group, S("X"), 0), sy = GetTSCWholeNumberKey(tsc, group, S("Y"), 0);
    const PixmapPtr stage = ShippedPicture(path);
    if (!stage) continue;
    int over = 0;
    for (int y = 0; y < stage->height; ++y)
      for (int x = 0; x < stage->width; ++x) {
        if (ArtAt(stage, x, y).a < 200 || sx + x >= map->width || sy + y >= map->height) continue;
        over += under(ArtAt(map, sx + x, sy + y)) ? 1 : 0;
      }
    counts.emplace_back(path, over);
  }
  return counts;
}

TEST(ScreenArt, TheWorldMapsStagePicturesStandOnLand) {
  const int kMostOverWater = 150;  // pixels: a river crossing of the road
  for (const auto& [path, overWater] : StagePixelsOver([](const ArtPixel& under) { return under.b > under.r; })) {
    SCOPED_TRACE(path);
    EXPECT_LE(overWater, kMostOverWater);
  }
}


// A quest level's background shows around the magic sphere at the top-left corner (x 15..185,
// y 17..187): the harvest moon of board level 18 (the quest's 27th) stands clear of it instead of
// glowing behind it as a halo. Moonlight is warm and bright; the stars there are a few pixels each.
TEST(ScreenArt, TheHarvestMoonStandsClearOfTheMagicSphere) {
  const PixmapPtr slide = ShippedPicture("gfx/slides/18a.jpg");
  ASSERT_TRUE(slide);
  const InkBox moonlight =
      FindInk(slide, [](const ArtPixel& p) { return p.r > 200 && p.g > 150 && p.b < 200; }, 17, 188, 15, 186);
  EXPECT_LT(moonlight.count, 60) << "moonlit pixels behind the sphere, x " << moonlight.left << ".."
                                 << moonlight.right << ", y " << moonlight.top << ".." << moonlight.bottom;
}

// The gallery's frame encloses the "Play Puzzle" button, which stands at (600, 497)..(740, 527)
// over its bottom-right part: the frame's right edge runs straight down past the button (no
// ledge, no stub of rail left bare when the button is not drawn).
TEST(ScreenArt, TheGalleryFrameEnclosesItsPlayPuzzleButton) {
  const PixmapPtr frame = ShippedPicture("gfx/title/galeria.png");
  ASSERT_TRUE(frame);
  // The wall, the shadow on it and the velvet mount are dark; the gilt is not.
  auto onFrame = [](const ArtPixel& p) { return p.r + p.g > 150; };
  // The gilt on a row: its leftmost and rightmost pixel are the outer frame's edges.
  auto edges = [&](int y) { return FindInk(frame, onFrame, y, y + 1); };
  const InkBox high = edges(150), button = edges(512), low = edges(530);
  EXPECT_GT(button.right, 740) << "the frame ends left of the button's right end";
  EXPECT_NEAR(button.right, high.right, 2) << "the frame's right edge at the button and above it";
  EXPECT_NEAR(low.right, high.right, 2) << "the frame's right edge under the button and above it";
}

// The gallery's "Play Puzzle" button lies over the picture window's bottom-right corner, where
// its place covers the window's bottom 3 px from x 600: the frame's window is clear to its every
// edge and corner, so that the frame hides nothing of the picture and the button no more than it
// must. The slip stepped in round the button and hid the picture's corner, 99 x 22 px of it.
TEST(ScreenArt, TheGallerysFrameHidesNoneOfThePicturesWindow) {
  const PixmapPtr frame = ShippedPicture("gfx/title/galeria.png");
  ASSERT_TRUE(frame);
  const InkBox covered =
      FindInk(frame, [](const ArtPixel& p) { return p.a > 0; }, 80, 500, 120, 680);
  EXPECT_EQ(covered.count, 0) << "the frame covers x " << covered.left << ".." << covered.right
                              << ", y " << covered.top << ".." << covered.bottom;
  // The slip's rails run on past the window's corner, under the button.
  auto gilt = [](const ArtPixel& p) { return p.a > 0 && p.r + p.g > 150; };
  EXPECT_GT(FindInk(frame, gilt, 500, 512, 580, 692).count, 12 * 95);
  EXPECT_GT(FindInk(frame, gilt, 470, 512, 680, 692).count, 12 * 37);
}

// The gallery's picture shows through the frame's window, and the gilt slip rings it whole: from
// inside the window, every way out along a row or a column meets gilt within a few pixels of
// the window's edge, also at the bottom-right corner, under the Play Puzzle button (no rail that
// stops short, leaving that corner of the picture on bare velvet).
TEST(ScreenArt, TheGallerysGiltSlipRingsThePictureWhole) {
  const PixmapPtr frame = ShippedPicture("gfx/title/galeria.png");
  ASSERT_TRUE(frame);
  auto gilt = [](const ArtPixel& p) { return p.a > 0 && p.r + p.g > 150; };
  // How far beyond the window the gilt may start: past the slip's shade line along the window.
  constexpr int kReach = 4;
  struct Way {
    const char* name;
    int dx, dy;
  };
  const Way ways[] = {{"left", -1, 0}, {"right", 1, 0}, {"up", 0, -1}, {"down", 0, 1}};
  const int kMiddleX = 400, kMiddleY = 290;
  ASSERT_EQ(ArtAt(frame, kMiddleX, kMiddleY).a, 0) << "the window is clear";
  for (const Way& way : ways) {
    // Rows for the ways along a row, columns for the ways along a column, from the window's
    // middle across the whole window.
    const bool alongRow = way.dy == 0;
    for (int across = alongRow ? 80 : 120; across < (alongRow ? 500 : 680); ++across) {
      int x = alongRow ? kMiddleX : across, y = alongRow ? across : kMiddleY;
      // Out through the clear window (a window that steps in is left where it steps).
      while (x > 0 && y > 0 && x < frame->width - 1 && y < frame->height - 1 && ArtAt(frame, x, y).a == 0) {
        x += way.dx;
        y += way.dy;
      }
      // Gilt ahead, in a band three pixels wide (a way out along the shade line itself, at a
      // corner where the window steps in, has the gilt beside it).
      bool ringed = false;
      for (int k = 0; k < kReach; ++k)
        for (int side = -1; side <= 1; ++side)
          ringed = ringed || gilt(ArtAt(frame, x + k * way.dx + side * way.dy, y + k * way.dy + side * way.dx));
      EXPECT_TRUE(ringed) << "no gilt " << way.name << " of the window at (" << x << ", " << y << ")";
      if (!ringed) break;
    }
  }
}

// A stage ahead of the player is drawn faded over the map, so the map shows through its picture:
// its landmark stands on bare land, not over the map's forests and rivers (greener than the
// parchment). The road crosses them here and there, in a few hundred pixels of a stage at most;
// a landmark over a wood or a river adds hundreds more.
TEST(ScreenArt, TheWorldMapsLandmarksStandOnBareLand) {
  const int kMostOverGreen = 450;
  for (const auto& [path, overGreen] : StagePixelsOver([](const ArtPixel& under) { return under.g >= under.r; })) {
    SCOPED_TRACE(path);
    EXPECT_LE(overGreen, kMostOverGreen);
  }
}

// The small plates of the popups' "OK" and the story's "Skip" and "Next": the word stands in the
// middle of its plate with the plate showing round it, not filling the pill to its rim.
TEST(ScreenArt, TheSmallButtonsCaptionsLeaveTheirPlatesShowing) {
  struct Plate {
    const char* path;
    int width;  // of one frame
    int rim;    // the plate's rim and what lies outside it, from the picture's edges
  };
  for (const Plate& p : {Plate{"gfx/info/ok.png", 56, 6}, Plate{"gfx/story/skip-g.png", 64, 4},
                         Plate{"gfx/story/next-g.png", 58, 4}}) {
    SCOPED_TRACE(p.path);
    const PixmapPtr picture = ShippedPicture(p.path);
    ASSERT_TRUE(picture);
    // The lettering's gold and brown inside the rim, on the violet enamel.
    const InkBox word = FindInk(picture, [](const ArtPixel& a) { return a.a > 200 && a.g > a.b + 10; }, p.rim,
                                picture->height - p.rim, p.rim, p.width - p.rim);
    ASSERT_GT(word.count, 0);
    EXPECT_LE(2 * (word.right - word.left + 1), p.width) << "the word is wider than half its plate";
    EXPECT_GT(word.top, p.rim) << "the word reaches up to the plate's rim";
  }
}

// The hiscores table's frame: its score column ends on the table's right edge (x 672) and its
// first row stands at y 100, in the top pieces' band (y 89..121). The side bands stand out at
// the pieces' far edges, clear of the place and score columns, and the top band is slim, at the
// top pieces' top edge, above the first row.
TEST(ScreenArt, TheHiscoresFramesBandsKeepClearOfTheTablesColumns) {
  auto gold = [](const ArtPixel& p) { return p.a > 200 && p.r > 150 && p.g > 100 && p.b < 120; };
  const PixmapPtr right = ShippedPicture("gfx/ramka/dialog-prawo.png");
  const PixmapPtr left = ShippedPicture("gfx/ramka/dialog-lewo.png");
  const PixmapPtr topPiece = ShippedPicture("gfx/ramka/dialog-gora.png");
  ASSERT_TRUE(right && left && topPiece);
  const int kClear = 14;  // px between a column's end and the band beside it
  EXPECT_GE(FindInk(right, gold).left, kClear) << "the right band, from the score column's end";
  EXPECT_LE(FindInk(left, gold).right, left->width - 1 - kClear) << "the left band, from the place column";
  const InkBox topBand = FindInk(topPiece, gold);
  EXPECT_LE(topBand.bottom, 10) << "the top band's foot, from the top piece's top (first row at 11)";
}

}  // namespace
