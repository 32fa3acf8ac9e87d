/*
 * Reads the rune catalogue once from runes.tsc and answers lookups against it by rune id, which is
 * held as text. Each rune carries two pictures, a colour number, a blocked flag with the id it
 * unblocks to, and red, green and blue ranges for its sparks. loadRunesGfx must run before any
 * lookup. Draw, isBlocked, unblocked and getRuneColor all go through _findRuneByID's walk of the
 * list, and they draw nothing or answer 0 for an id not found. getRuneRGB takes spark colours from
 * the first unblocked rune of a colour number, and particleRune turns them into one TSpark at a
 * board cell or a screen point.
 */
#include "game/pieces/rune_manager.h"

#include "services/data_folders.h"
#include "datafiles/bca_archive.h"
#include "game/board/board_manager.h"
#include "platform/numbers/random_numbers.h"
#include "toolkit/spark.h"
#include "toolkit/string_utils.h"

// This is the global instance. Inside the member functions below, the unqualified name runes means
// the class's own list member, which hides this global.
RuneManagerPtr runes;

namespace {

// Reads "min,max" into the two bounds.
void ReadRange(const TListPtr<String>& ranges, int index, int32_t& low, int32_t& high) {
  // When the range list has no entry at this index, both bounds keep the values they already held.
  if (CountList(ranges) <= index) return;
  TListPtr<String> bounds = splitString(ranges->ValueAtIndex(index), S(","));
  // A bound that is not given keeps its earlier value. For example, "40" sets only low to 40 and
  // leaves high as it was.
  if (CountList(bounds) > 0) low = ToInt(bounds->ValueAtIndex(0));
  if (CountList(bounds) > 1) high = ToInt(bounds->ValueAtIndex(1));
}

}  // namespace

int32_t TRuneManager::loadRunesGfx() {
  // The parsed store is kept in tscFile and then handed to readCatalogue. The function returns 0
  // in every case.
  LoadTSCFileBB(tscFile, bundleDir + "data/settings_lp.bca", S("runes.tsc"));
  readCatalogue(tscFile);
  return 0;
}

void TRuneManager::readCatalogue(const TSCFilePtr& tsc) {
  // Runes are read from the groups "List::Rune1" up to "List::RuneN", where N is List/Quantity. A
  // quantity of 0 or less reads no runes.
  const int32_t count = static_cast<int32_t>(GetTSCNumberKey(tsc, S("List"), S("Quantity"), 0));
  for (int32_t i = 1; i <= count; ++i) {
    const String group = S("List::Rune") + FromInt(i);
    auto rune = std::make_shared<TRune>();
    const String fileName = GetTSCStringKey(tsc, group, S("fileName"), 0);
    const String fileName2 = GetTSCStringKey(tsc, group, S("fileName2"), 0);
    rune->image = LoadImage(ToPath(fileName), FILTEREDIMAGE | MIPMAPPEDIMAGE);
    rune->image40 = LoadImage(ToPath(fileName2), FILTEREDIMAGE | MIPMAPPEDIMAGE);
    rune->id = GetTSCStringKey(tsc, group, S("id"), 0);
    rune->color = GetTSCStringKey(tsc, group, S("color"), 0);
    rune->width = static_cast<int32_t>(GetTSCNumberKey(tsc, group, S("width"), 0));
    rune->height = static_cast<int32_t>(GetTSCNumberKey(tsc, group, S("height"), 0));
    rune->blocked = static_cast<int32_t>(GetTSCNumberKey(tsc, group, S("blocked"), 0));
    rune->title = GetTSCStringKey(tsc, group, S("title"), 0);
    rune->description = GetTSCStringKey(tsc, group, S("description"), 0);
    rune->blockedId = GetTSCStringKey(tsc, group, S("blockedID"), 0);

    // The rgb key holds up to three "min,max" ranges separated by ":", in the order red, green,
    // blue. For example, "200,255:0,40:0,40" gives red 200..255 and green and blue 0..40.
    TListPtr<String> ranges = splitString(GetTSCStringKey(tsc, group, S("rgb"), 0), S(":"));
    if (CountList(ranges) > 0) {
      ReadRange(ranges, 0, rune->redMin, rune->redMax);
      ReadRange(ranges, 1, rune->greenMin, rune->greenMax);
      ReadRange(ranges, 2, rune->blueMin, rune->blueMax);
    }
    // Only a blocked rune reads the id it turns back into. All other runes keep the default
    // unblockedId.
    if (rune->blocked != 0) rune->unblockedId = GetTSCStringKey(tsc, group, S("unblocked"), 0);

    // A rune whose main picture fails to load is left out, so no lookup by its id finds it. A
    // missing 40-pixel picture is allowed here and is handled by Draw.
    if (rune->image) {
      runes->AddLast(rune);
    } else {
      Print(S("Rune ") + rune->id + S(" left out: cannot load its image \"") + fileName + S("\""));
    }
  }
}

int32_t TRuneManager::Draw(int32_t id, float x, int32_t y) {
  // The numeric id is converted to text because the catalogue compares ids as strings.
  RunePtr rune = _findRuneByID(FromInt(id));
  if (!rune) return 0;
  // A rune without a 40-pixel picture keeps its 32-pixel one on the larger board.
  const ImagePtr& image = (BoardCellSize() == 40 && rune->image40) ? rune->image40 : rune->image;
  DrawImage(image, x, static_cast<float>(y), 0);
  return 0;
}

int32_t TRuneManager::isBlocked(int32_t id) {
  RunePtr rune = _findRuneByID(FromInt(id));
  // An id that is not in the catalogue counts as not blocked.
  return rune && rune->blocked != 0 ? 1 : 0;
}

int32_t TRuneManager::unblocked(int32_t id) {
  RunePtr rune = _findRuneByID(FromInt(id));
  // The stored id is text and is converted with ToInt. An unknown rune gives 0.
  return rune ? ToInt(rune->unblockedId) : 0;
}

int32_t TRuneManager::getRuneColor(const String& id) {
  RunePtr rune = _findRuneByID(id);
  // An unknown id gives colour 0. GetRandomPlace in the spell manager treats a cell with colour 0
  // as having no colour.
  return rune ? ToInt(rune->color) : 0;
}

RunePtr TRuneManager::_findRuneByID(const String& id) {
  // The walk follows file order, so when two runes share an id the first one read is returned.
  for (const RunePtr& rune : *runes)
    if (rune->id == id) return rune;
  return nullptr;
}

int32_t TRuneManager::getRuneRGB(int32_t colour, int32_t component) {
  const String wanted = FromInt(colour);
  for (const RunePtr& rune : *runes) {
    // Blocked runes are skipped. The first unblocked rune whose colour text equals the number
    // decides every component.
    if (rune->blocked != 0 || rune->color != wanted) continue;
    // Each call makes a separate random draw. For example, redMin 200 and redMax 255 give one
    // value from 200 to 255. A component outside 1..3, or a colour that no rune has, yields 0.
    if (component == 1) return Rand(rune->redMin, rune->redMax);
    if (component == 2) return Rand(rune->greenMin, rune->greenMax);
    if (component == 3) return Rand(rune->blueMin, rune->blueMax);
  }
  return 0;
}

SparkRGB TRuneManager::sparkColour(int32_t colour, RGBDrawOrder order) {
  SparkRGB rgb;
  // The order changes only which draws of the random sequence each channel receives. The ranges
  // used stay the same.
  if (order == RGBDrawOrder::kBlueFirst) {
    rgb.blue = getRuneRGB(colour, 3);
    rgb.green = getRuneRGB(colour, 2);
    rgb.red = getRuneRGB(colour, 1);
  } else {
    rgb.red = getRuneRGB(colour, 1);
    rgb.green = getRuneRGB(colour, 2);
    rgb.blue = getRuneRGB(colour, 3);
  }
  return rgb;
}

int32_t TRuneManager::particleRune(int32_t colour, int32_t cellX, int32_t cellY, float vx,
                                   float vy, int32_t screenX, int32_t screenY) {
  const SparkRGB rgb = sparkColour(colour);
  const int32_t cell = BoardCellSize();
  const int32_t originX = board ? board->originX : 0;
  const int32_t originY = board ? board->originY : 0;
  // The position is the cell's corner plus a jitter of -7..12 pixels on each axis. For example,
  // cell (3,2) on 32-pixel cells with origin (100,50) gives x in 189..208 and y in 107..126.
  int32_t x = originX + cellX * cell + Rand(-7, 12);
  int32_t y = originY + cellY * cell + Rand(-7, 12);
  // A non-zero screen coordinate replaces the cell position, one axis at a time. Because 0 means
  // "not given", screen coordinate 0 itself cannot be requested.
  if (screenX != 0) x = screenX + Rand(-7, 12);
  if (screenY != 0) y = screenY + Rand(-7, 12);
  // Colour numbers below 10 get larger sparks that are given no velocity. Numbers of 10 and above
  // get smaller sparks that move with (vx, vy).
  const float scale = static_cast<float>(colour < 10 ? Rnd(0.6, 1.0) : Rnd(0.5, 0.9));
  const int32_t life = Rand(10, 40);
  // The picture is picked from sparkImages slots 1..3. Slot 0 is never used here.
  const ImagePtr& image = sparkImages[static_cast<size_t>(Rand(1, 3))];
  SparkPtr spark = TSpark::Create(image, x, y, scale, life, rgb.red, rgb.green, rgb.blue, 1, 0);
  if (colour >= 10) spark->setVelocity(vx, vy);
  return 0;
}
