// The magic sphere's vials: loading, filling, easing, the full vial's burst, glow and wipe.
#include "game/spells/magic_sphere.h"

#include <algorithm>
#include <string>

#include "services/data_folders.h"
#include "services/delta_time.h"
#include "services/sfx.h"
#include "game/levels/level_manager.h"
#include "game/pieces/blocks_manager.h"
#include "game/pieces/rune_manager.h"
#include "game/spells/ring_emiter.h"
#include "platform/numbers/degrees.h"
#include "platform/numbers/random_numbers.h"
#include "platform/process/system.h"
#include "toolkit/container.h"
#include "toolkit/drawing.h"
#include "toolkit/spark.h"
#include "toolkit/string_utils.h"

MagicSpherePtr magicSphere;

namespace {

constexpr int32_t kLineImageId = 5000;  // "gfx/gui/lina.png" in the shared container
// Held in filledAt while a vial has not burst; Update bursts a vial only while its entry still
// holds this value, so each vial bursts once per level.
constexpr int32_t kNotFull = -1;
constexpr float kEaseStep = 0.01f;  // drawn level per unit of delta
// The full vial's timeline from the frame it is first drawn full (ms).
constexpr int32_t kGlowRiseMs = 300;
// Timeline example: the glow rises over 0 to 300 ms, stays at full strength until 1700 ms and
// falls to nothing at 2000 ms, when the wipe starts; the wipe ends at 2500 ms.
constexpr int32_t kGlowFallFromMs = 1700;
constexpr int32_t kGlowEndMs = 2000;
constexpr int32_t kWipeMs = 500;
constexpr float kGlowAlpha = 0.7f;
constexpr int32_t kGlowTurnDivisor = 3;  // the glow turns one degree per 3 ms
// The full vial's ring burst.
constexpr float kBurstRadius = 26.0f;
constexpr float kBurstMinScale = 0.8f;
constexpr float kBurstMaxScale = 1.2f;
constexpr int32_t kBurstImage = 1;
constexpr int32_t kSymbolInset = 15;  // the symbol's corner inside the vial

// Picked by the number of vials still open after a burst: one to four open choose that slot, and
// none open (or more than four) chooses slot 0.
const char* const kVoiceFiles[5] = {"sfx/eve/v-exelent.ogg", "sfx/eve/v-1mgo.ogg",
                                    "sfx/eve/v-j2m.ogg", "sfx/eve/v-perfect2.ogg",
                                    "sfx/eve/v-great2.ogg"};

std::string TwoDigits(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The n-th value of a split list as an integer; a missing or empty value reads as 0.
int32_t ValueAt(const TListPtr<String>& values, int32_t n) {
  // A null list also reads as 0, so a level without the key gives colour 0 and capacity 0 to every
  // slot.
  return values && n < values->Count() ? ToInt(values->ValueAtIndex(n)) : 0;
}

}  // namespace

// The spark centre is taken from x and y once, here, 85 pixels right of and below the sphere's
// corner; this is the same point GetColorXY falls back to.
TMagicSphere::TMagicSphere() {
  emitter.centreX = x + 85;
  emitter.centreY = y + 85;
  emitter.maxRadius = 30;
}

void TMagicSphere::LoadResources() {
  sphereImage = LoadImage(bundleDir + "gfx/ring/kulki.png");
  vialFrameImage = LoadImage(bundleDir + "gfx/ring/k-black.png");
  extraImages[0] = LoadImage(bundleDir + "gfx/gwiazdki/volum04.png");
  extraImages[1] = LoadImage(bundleDir + "gfx/gwiazdki/volum05.png");
  // Mid-handled so that drawGlow's rotation turns the glow about the vial's centre, not its
  // corner.
  for (const ImagePtr& glow : extraImages)
    if (glow) MidHandleImage(glow);
  colourGetSound = LoadSound(bundleDir + "sfx/fx4/playgame-colorget.ogg", 0);
  for (size_t i = 0; i < voiceSounds.size(); ++i)
    voiceSounds[i] = LoadSound(bundleDir + kVoiceFiles[i], 0);
}

void TMagicSphere::Load(const TSCFilePtr& levelFile) {
  // Cleared first so that fills, drawn levels and burst times of the previous level do not carry
  // over.
  ResetSettings();
  TListPtr<String> colourList = splitString(
      GetTSCStringKey(levelFile, S("Settings::Level"), S("SpheresColors"), 0), S(" "));
  TListPtr<String> capacityList = splitString(
      GetTSCStringKey(levelFile, S("Settings::Level"), S("SpheresCapacities"), 0), S(" "));
  for (int32_t slot = 0; slot < kVials; ++slot) {
    const auto s = static_cast<size_t>(slot);
    int32_t colour = ValueAt(colourList, slot);
    if (colour < 0 || colour > kColours) {
      // No colour table entry and no pictures: the vial is left out.
      Print(S("Level ") + (level ? level->fileName : String()) + S(": vial colour ") +
            FromInt(colour) + S(" is no rune colour, the vial is left out"));
      // The capacity is still stored for a left-out vial; Fill ignores colour 0, so such a vial is
      // never filled.
      colour = 0;
    }
    colours[s] = colour;
    capacities[s] = static_cast<float>(ValueAt(capacityList, slot));
    // A picture number of 0 or less (colour 0 among them) loads nothing. For example, n = 7 reads
    // "gfx/ring/s-07.png" and "gfx/ring/k-07.png" into the colour's slot, once.
    const int32_t n = colourImageIndex[static_cast<size_t>(colour)];
    if (n <= 0) continue;
    const auto c = static_cast<size_t>(colour - 1);
    if (!symbolImages[c])
      symbolImages[c] = LoadImage(bundleDir + "gfx/ring/s-" + TwoDigits(n) + ".png");
    if (!vialImages[c])
      vialImages[c] = LoadImage(bundleDir + "gfx/ring/k-" + TwoDigits(n) + ".png");
  }
  // Pictures of colours no vial uses now are let go; those in use stay for the next level.
  for (int32_t colour = 1; colour <= kColours; ++colour) {
    if (std::find(colours.begin(), colours.end(), colour) != colours.end()) continue;
    symbolImages[static_cast<size_t>(colour - 1)] = nullptr;
    vialImages[static_cast<size_t>(colour - 1)] = nullptr;
  }
}

// Counts by the drawn level, not by fills, so a vial whose fill has reached capacity stays open
// until its easing reaches 1.
int32_t TMagicSphere::OpenBallsCount() {
  int32_t open = 0;
  for (size_t slot = 0; slot < kVials; ++slot)
    if (colours[slot] != 0 && shownFill[slot] < 1.0f) ++open;
  return open;
}

float TMagicSphere::target(size_t slot) const {
  // A vial that holds nothing is full from the start.
  if (capacities[slot] <= 0.0f) return 1.0f;
  // For example, 3 runes in a vial of capacity 12 give a target of 0.25.
  return fills[slot] / capacities[slot];
}

void TMagicSphere::easeVial(size_t slot) {
  float& shown = shownFill[slot];
  const float goal = target(slot);
  // The drawn level only ever rises; a target below it leaves it where it is.
  if (!(shown < goal)) return;
  // Rising 0.01 per unit of delta, an empty vial takes 100 units of delta to fill.
  shown += kEaseStep * static_cast<float>(delta);
  if (shown > goal) shown = goal;
  if (shown > 1.0f) shown = 1.0f;
  if (shown < 0.0f) shown = 0.0f;
}

void TMagicSphere::burstVial(size_t slot, int32_t cx, int32_t cy, int32_t now) {
  filledAt[slot] = now;
  const int32_t colour = colours[slot];
  const SparkRGB rgb = runes ? runes->sparkColour(colour) : SparkRGB{};
  // Shifts the burst to the vial's centre, as cx and cy are its top-left corner.
  const auto half = static_cast<int32_t>(vialWidth / 2.0f) - 1;
  TRingEmiter::Create(cx + half, cy + half, kBurstRadius, rgb.red, rgb.green, rgb.blue,
                      kBurstMinScale, kBurstMaxScale, kBurstImage);
  playSound2(colourGetSound, nullptr, 0);
  // Counted now: this vial no longer counts as open, later slots still have last frame's level.
  const int32_t open = OpenBallsCount();
  const size_t line = open >= 1 && open <= 4 ? static_cast<size_t>(open) : 0;
  playSound2(voiceSounds[line], nullptr, 0);
}

void TMagicSphere::drawFilling(size_t slot, int32_t cx, int32_t cy) {
  // Update skips colour 0 and Load keeps colours within 1..kColours, so c indexes a loaded colour.
  const auto c = static_cast<size_t>(colours[slot] - 1);
  DrawImage(vialFrameImage, static_cast<float>(cx), static_cast<float>(cy), 0);
  // The liquid's lower part, as high as the drawn level.
  drawVial(vialImages[c], cx, cy, 1.0f - shownFill[slot], 1.0f);
  DrawImage(symbolImages[c], static_cast<float>(cx + kSymbolInset),
            static_cast<float>(cy + kSymbolInset), 0);
}

void TMagicSphere::drawFull(size_t slot, int32_t cx, int32_t cy, int32_t elapsed) {
  const auto c = static_cast<size_t>(colours[slot] - 1);
  // After the glow the vial is wiped upward from its bottom edge.
  float wipe = 1.0f;
  if (elapsed > kGlowEndMs)
    wipe = 1.0f - static_cast<float>(elapsed - kGlowEndMs) / static_cast<float>(kWipeMs);
  wipe = std::clamp(wipe, 0.0f, 1.0f);
  drawVial(vialFrameImage, cx, cy, 0.0f, wipe);
  drawVial(vialImages[c], cx, cy, 0.0f, wipe);
  // Drawn between the liquid and the symbol, so the glow lies over the vial and under its symbol.
  if (elapsed < kGlowEndMs) drawGlow(slot, cx, cy, elapsed);
  drawVial(symbolImages[c], cx + kSymbolInset, cy + kSymbolInset, 0.0f, wipe);
}

void TMagicSphere::drawGlow(size_t slot, int32_t cx, int32_t cy, int32_t elapsed) {
  // For example, at 900 ms the glow stands at 300 degrees.
  const int32_t turn = elapsed / kGlowTurnDivisor;
  float level = 1.0f;
  if (elapsed < kGlowRiseMs)
    level = static_cast<float>(elapsed) / static_cast<float>(kGlowRiseMs);
  else if (elapsed > kGlowFallFromMs)
    level = 1.0f - static_cast<float>(elapsed - kGlowFallFromMs) /
                       static_cast<float>(kGlowEndMs - kGlowFallFromMs);
  // Drawn anew each frame, so the glow flickers within the rune's colours.
  const int32_t colour = colours[slot];
  const SparkRGB rgb = runes ? runes->sparkColour(colour) : SparkRGB{255, 255, 255};
  SetBlend(LIGHTBLEND);
  SetColor(rgb.red, rgb.green, rgb.blue);
  SetAlpha(kGlowAlpha * level);
  const auto centreX = static_cast<float>(cx) + vialWidth / 2.0f;
  const auto centreY = static_cast<float>(cy) + vialHeight / 2.0f;
  // Four turns 45 degrees apart, each drawing both glow pictures, give eight overlapping copies.
  for (int32_t angle : {turn, turn + 45, turn + 90, turn + 135}) {
    SetRotation(static_cast<float>(angle));
    DrawImage(extraImages[0], centreX, centreY, 0);
    DrawImage(extraImages[1], centreX, centreY, 0);
  }
  // Blend, colour, rotation and alpha are put back so that later drawing is not tinted or turned.
  SetBlend(ALPHABLEND);
  SetColor(255, 255, 255);
  SetRotation(0.0f);
  SetAlpha(1.0f);
}

void TMagicSphere::Update(int32_t withSparks) {
  // Drawing state is reset first because earlier drawing of the frame may leave it changed.
  SetBlend(ALPHABLEND);
  SetAlpha(1.0f);
  SetRotation(0.0f);
  SetScale(1.0f, 1.0f);
  SetColor(255, 255, 255);
  if (data) {
    const ImagePtr line = data->GetImage(kLineImageId);
    DrawImage(line, static_cast<float>(x + 53), static_cast<float>(y + 165), 0);
    DrawImage(line, static_cast<float>(x + 111), static_cast<float>(y + 165), 0);
  }
  DrawImage(sphereImage, static_cast<float>(x), static_cast<float>(y), 0);
  for (size_t slot = 0; slot < kVials; ++slot) {
    if (colours[slot] == 0) continue;
    const int32_t cx = x + slotOffsets[slot][0];
    const int32_t cy = y + slotOffsets[slot][1];
    const int32_t now = MilliSecs();
    // Easing and bursting happen here in the drawing pass, so vials that are not drawn neither
    // fill visibly nor burst.
    easeVial(slot);
    if (shownFill[slot] >= 1.0f && filledAt[slot] == kNotFull) burstVial(slot, cx, cy, now);
    if (filledAt[slot] == kNotFull)
      drawFilling(slot, cx, cy);
    else
      drawFull(slot, cx, cy, ElapsedMs(now, filledAt[slot]));
  }
  if (blocks) blocks->DrawNextBlock(static_cast<float>(x + 92), static_cast<float>(y + 95));
  // Sparks only when the caller asks for them; the vials are drawn either way.
  if (withSparks != 0) emitter.Update();
}

void TMagicSphere::Fill(int32_t colour) {
  // Without this test, a left-out vial (colour 0) with a nonzero capacity would fill.
  if (colour == 0) return;
  // Every vial of the colour gains one, up to its capacity; with no vial of the colour, nothing
  // changes.
  for (size_t slot = 0; slot < kVials; ++slot)
    if (colours[slot] == colour && fills[slot] < capacities[slot]) fills[slot] += 1.0f;
}

// Tests fills, not drawn levels, so it answers 1 while the vials may still be easing, and also
// when no vial is used.
int32_t TMagicSphere::IsFull() {
  for (size_t slot = 0; slot < kVials; ++slot)
    if (colours[slot] != 0 && fills[slot] < capacities[slot]) return 0;
  return 1;
}

void TMagicSphere::ResetSettings() {
  colours.fill(0);
  capacities.fill(0.0f);
  fills.fill(0.0f);
  shownFill.fill(0.0f);
  // Lets every vial burst again once it fills.
  filledAt.fill(kNotFull);
}

int32_t TMagicSphere::GetColorXY(int32_t colour, int32_t& targetX, int32_t& targetY) {
  if (colour != 0) {
    for (size_t slot = 0; slot < kVials; ++slot) {
      // The first vial of the colour wins; its centre is answered.
      if (colours[slot] != colour) continue;
      targetX = static_cast<int32_t>(static_cast<float>(x + slotOffsets[slot][0]) +
                                     vialWidth / 2.0f);
      targetY = static_cast<int32_t>(static_cast<float>(y + slotOffsets[slot][1]) +
                                     vialHeight / 2.0f);
      return 1;
    }
  }
  targetX = x + 85;
  targetY = y + 85;
  return 0;
}

void TMagicSphereEmiter::Update() {
  // Most frames make no spark; the larger chance is, the more often one is made.
  if (Rand(0, 100) > chance) return;
  // Into locals in the order drawn.
  const int32_t red = Rand(140, 180);
  const int32_t green = Rand(140, 180);
  const int32_t blue = Rand(140, 180);
  const int32_t angle = Rand(0, 360);
  const int32_t radius = Rand(3, maxRadius);
  const int32_t life = Rand(20, 70);
  const auto scale = static_cast<float>(Rnd(0.5, 0.7));
  const auto px = static_cast<int32_t>(centreX + Cos(angle) * radius);
  const auto py = static_cast<int32_t>(centreY + Sin(angle) * radius);
  const ImagePtr& image = sparkImages[static_cast<size_t>(Rand(1, 3))];
  SparkPtr spark = TSpark::Create(image, px, py, scale, life, red, green, blue, 1, 0);
  // The spark is told its angle and radius about the centre, so it moves relative to the sphere's
  // middle.
  if (spark) spark->setMovementType(angle, radius, centreX, centreY);
}
