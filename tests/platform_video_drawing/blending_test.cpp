// How the blend modes, the drawing colour and the drawing alpha mix an image into the screen.
#include <cctype>
#include <ostream>
#include <string>

#include "support/drawing_fixtures.h"

namespace gfx_test {
namespace {

// One row of the table below; each colour packs red, green and blue into bits 16–23, 8–15 and 0–7.
struct BlendCase {
  const char* name;
  uint32_t background;  // the screen under the image
  uint32_t pixel;       // every pixel of the image
  int blend;
  // Passed straight to SetAlpha; the table tries values above one, below zero and close to zero.
  float alpha;
  int r, g, b;          // drawing colour
  int er, eg, eb;       // expected screen colour where the image is drawn
};

// Keeps test listings short: a case prints as its name.
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

// Each test gets a fresh screen from ScreenTest and one BlendCase from the table through GetParam.
class Blending : public ScreenTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blending, MixesImageIntoScreen) {
  const BlendCase& c = GetParam();
  // Unpacks the background into red, green and blue, because SetClsColor takes the three channels
  // separately.
  SetClsColor((c.background >> 16) & 255, (c.background >> 8) & 255, c.background & 255);
  Cls();
  // An 8 x 8 image drawn at (20, 20) covers 20..27 on both axes, so (23, 23) is inside it and (19,
  // 19) and (28, 28) are the first pixels outside.
  ImagePtr image = SolidImage(8, 8, c.pixel);
  ASSERT_TRUE(image);
  SetBlend(c.blend);
  SetAlpha(c.alpha);
  SetColor(c.r, c.g, c.b);
  DrawImage(image, 20, 20);
  Capture();
  EXPECT_TRUE(ColorNear(At(23, 23), c.er, c.eg, c.eb)) << c.name;
  uint32_t bg = c.background;
  // Checks that drawing stays within the image's own pixels and leaves the background untouched
  // around it.
  EXPECT_TRUE(ColorNear(At(19, 19), (bg >> 16) & 255, (bg >> 8) & 255, bg & 255)) << c.name << " outside";
  EXPECT_TRUE(ColorNear(At(28, 28), (bg >> 16) & 255, (bg >> 8) & 255, bg & 255)) << c.name << " outside";
}

// Expected colours are the mix rounded; for "alpha half", white at 0.5 over (0, 0, 200) gives 128,
// 128 and 0.5 * 255 + 0.5 * 200 = 227.5, so 228, and for "shade multiplies" 200 * 128 / 255 is
// about 100.
const BlendCase kBlendCases[] = {
    {"alpha half", Opaque(0, 0, 200), Opaque(255, 255, 255), ALPHABLEND, 0.5f, 255, 255, 255, 128, 128, 228},
    {"alpha uses the pixel's alpha", Opaque(0, 0, 0), Argb(128, 200, 100, 0), ALPHABLEND, 1.0f, 255, 255, 255,
     100, 50, 0},
    {"alpha above one is opaque", Opaque(0, 0, 200), Opaque(255, 0, 0), ALPHABLEND, 2.5f, 255, 255, 255, 255, 0, 0},
    {"alpha below zero draws nothing", Opaque(0, 0, 200), Opaque(255, 0, 0), ALPHABLEND, -0.5f, 255, 255, 255, 0,
     0, 200},
    {"light adds colour times alpha", Opaque(100, 50, 0), Opaque(100, 100, 100), LIGHTBLEND, 0.5f, 255, 255, 255,
     150, 100, 50},
    {"light saturates", Opaque(200, 200, 200), Opaque(100, 100, 100), LIGHTBLEND, 1.0f, 255, 255, 255, 255, 255,
     255},
    {"light of black adds nothing", Opaque(40, 50, 60), Opaque(0, 0, 0), LIGHTBLEND, 1.0f, 255, 255, 255, 40, 50,
     60},
    {"shade multiplies", Opaque(200, 100, 50), Opaque(128, 128, 128), SHADEBLEND, 1.0f, 255, 255, 255, 100, 50,
     25},
    {"solid ignores alpha", Opaque(0, 0, 200), Argb(0, 10, 200, 30), SOLIDBLEND, 0.2f, 255, 255, 255, 10, 200, 30},
    {"mask draws opaque pixels opaque", Opaque(0, 0, 200), Argb(200, 250, 0, 0), MASKBLEND, 1.0f, 255, 255, 255,
     250, 0, 0},
    {"mask leaves out pixels below half alpha", Opaque(0, 0, 200), Argb(100, 250, 0, 0), MASKBLEND, 1.0f, 255,
     255, 255, 0, 0, 200},
    {"mask counts the drawing alpha", Opaque(0, 0, 200), Argb(200, 250, 0, 0), MASKBLEND, 0.5f, 255, 255, 255, 0,
     0, 200},
    {"mask at a faint alpha draws nothing", Opaque(0, 0, 200), Opaque(250, 0, 0), MASKBLEND, 1e-8f, 255, 255,
     255, 0, 0, 200},
    {"colour tints", Opaque(0, 0, 0), Opaque(255, 255, 255), ALPHABLEND, 1.0f, 255, 128, 0, 255, 128, 0},
    {"colour multiplies the pixels", Opaque(0, 0, 0), Opaque(200, 100, 50), ALPHABLEND, 1.0f, 128, 255, 0, 100,
     100, 0},
    {"tint and alpha together", Opaque(0, 0, 0), Opaque(255, 255, 255), ALPHABLEND, 0.5f, 0, 255, 0, 0, 128, 0},
    {"light with a tint", Opaque(10, 10, 10), Opaque(255, 255, 255), LIGHTBLEND, 1.0f, 100, 0, 50, 110, 10, 60},
};

// Turns a case name into a test name made only of letters and digits, capitalising the start of
// each word: "alpha uses the pixel's alpha" becomes "AlphaUsesThePixelSAlpha".
std::string CaseName(const ::testing::TestParamInfo<BlendCase>& info) {
  std::string name;
  bool upper = true;
  for (const char* p = info.param.name; *p; ++p) {
    // The cast to unsigned char keeps isalnum and toupper defined for bytes above 127.
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

// Runs MixesImageIntoScreen once for every row of kBlendCases, named by CaseName.
INSTANTIATE_TEST_SUITE_P(Modes, Blending, ::testing::ValuesIn(kBlendCases), CaseName);

}  // namespace
}  // namespace gfx_test
