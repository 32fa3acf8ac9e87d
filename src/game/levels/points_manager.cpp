/*
 * Draws the score panel. loadGfx loads three digit strips and the panel pictures; Draw lays down
 * the shared ropes, the panel, its decoration and the menu button (its hover picture when the
 * pointer is on it) and writes the score in seven digits. The score shown is totalPoints plus
 * levelPoints, summed by SaturatedSum, and add raises only levelPoints.
 */
#include "game/levels/points_manager.h"

#include <algorithm>
#include <string>

#include "datafiles/tsc_file.h"
#include "services/data_folders.h"
#include "services/mouse.h"
#include "toolkit/container.h"

// Per-digit advance widths in pixels, for digits 0 to 9 of each strip.
const std::array<int32_t, 10> cyfry1Width = {12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
const std::array<int32_t, 10> levelFontWidth = {12, 7, 12, 12, 12, 12, 12, 12, 12, 12};
const std::array<int32_t, 10> cyfry2Width = {22, 10, 19, 19, 19, 19, 18, 16, 19, 19};

PointsManagerPtr points;

namespace {

// The rope shared with the level timer, registered by the loading screen.
constexpr int kRopeImageId = 5000;

}  // namespace

std::string DigitText(int32_t value, int32_t minDigits) {
  // The 64-bit magnitude makes negating INT32_MIN fit. The sign is dropped and zeros are padded in
  // front; for example, -42 with 7 digits gives "0000042".
  int64_t magnitude = value;
  if (magnitude < 0) magnitude = -magnitude;
  std::string text = std::to_string(magnitude);
  if (static_cast<int64_t>(text.size()) < minDigits) {
    text.insert(0, static_cast<size_t>(minDigits) - text.size(), '0');
  }
  return text;
}

void TPointsManager::loadGfx() {
  digitFont1 = LoadAnimImage(bundleDir + "gfx/fonts/cyfry1.png", 16, 24, 0, 10);
  digitFont2 = LoadAnimImage(bundleDir + "gfx/fonts/cyfry2.png", 32, 32, 0, 10);
  levelFont = LoadAnimImage(bundleDir + "gfx/fonts/level.png", 16, 21, 0, 10);
  panelImage = LoadImage(bundleDir + "gfx/gui/punkty.png");
  panelDecoration = LoadImage(bundleDir + "gfx/gui/decha.png");
  menuButton = LoadImage(bundleDir + "gfx/gui/menuS1.png");
  menuButtonOver = LoadImage(bundleDir + "gfx/gui/menuS2.png");
}

bool TPointsManager::PointerOnMenu() const {
  // The menu button's hit box runs from (40,193) to (102,213) from the panel corner, edges
  // included.
  return mouse && mouse->x >= panelX + 40 && mouse->x <= panelX + 102 &&
         mouse->y >= panelY + 193 && mouse->y <= panelY + 213;
}

void TPointsManager::Draw(int32_t /*unused*/) {
  SetBlend(ALPHABLEND);
  SetTransform(0.0f, 1.0f, 1.0f);
  SetAlpha(1.0f);

  // Hover is worked out afresh on every draw.
  menuHover = PointerOnMenu() ? 1 : 0;

  if (data) {
    ImagePtr rope = data->GetImage(kRopeImageId);
    DrawImage(rope, static_cast<float>(panelX + 36), static_cast<float>(panelY + 85));
    DrawImage(rope, static_cast<float>(panelX + 92), static_cast<float>(panelY + 85));
  }
  DrawImage(panelImage, static_cast<float>(panelX), static_cast<float>(panelY));
  DrawImage(panelDecoration, static_cast<float>(panelX + 4), static_cast<float>(panelY + 126));
  DrawImage(menuHover == 1 ? menuButtonOver : menuButton, static_cast<float>(panelX + 40),
            static_cast<float>(panelY + 193));
  _drawNumber(shownScore(), 7, panelX + 28, panelY + 42, 1, 0);
}

void TPointsManager::DrawTimeatack() { Draw(0); }

void TPointsManager::DrawEndless() { Draw(0); }

void TPointsManager::add(int32_t points) { levelPoints = SaturatedSum(levelPoints, points); }

int32_t TPointsManager::shownScore() const { return SaturatedSum(totalPoints, levelPoints); }

int32_t TPointsManager::_drawNumber(int32_t value, int32_t digits, int32_t x, int32_t y, int32_t font,
                                    int32_t center) {
  const std::string text = DigitText(value, digits);
  SetColor(255, 255, 255);
  SetAlpha(0.9f);

  ImagePtr strip;
  const std::array<int32_t, 10>* widths = nullptr;
  // Font 1 and font 2 use their width tables, while font 3 advances a fixed 21 pixels per digit.
  // Any other font draws nothing and returns 0.
  switch (font) {
    case 1:
      strip = digitFont1;
      widths = &cyfry1Width;
      break;
    case 2:
      strip = levelFont;
      widths = &levelFontWidth;
      break;
    case 3:
      strip = digitFont2;
      break;
    default:
      return 0;
  }
  auto advance = [widths](int d) { return widths ? (*widths)[static_cast<size_t>(d)] : 21; };

  // Centring moves x left by half the total advance; "0042" in font 1 totals 48, so x moves 24.
  if (center != 0) {
    int32_t total = 0;
    for (char c : text) total += advance(c - '0');
    x -= total / 2;
  }
  int32_t cursor = 0;
  for (char c : text) {
    const int d = c - '0';
    DrawImage(strip, static_cast<float>(x + cursor), static_cast<float>(y), d);
    cursor += advance(d);
  }
  // Returns the drawn width in pixels.
  return cursor;
}
