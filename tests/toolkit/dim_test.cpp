/*
 * Checks TDim's edge geometry and hit tests, and TColor's channel splitting. Edges come from
 * position, size, per-axis scale, handle mode and offsets. In mode 0, x and y are the top-left
 * corner and scaling keeps the centre. In mode 1 they are the centre. InX, InY, InXY and In
 * compare against those same edges with strict inequalities. Fields are public and are read afresh
 * on every query. CreateColor and Color unpack a 32-bit value as alpha, red, green and blue, from
 * the top byte down.
 */
#include <gtest/gtest.h>

#include "toolkit/color.h"
#include "toolkit/dim.h"

namespace {

// One row of the edge table holds the CreateDim arguments, the two offsets written after creation,
// and the four expected edges.
struct EdgeCase {
  const char* name;
  float x, y, w, h, sx, sy;
  int mode;
  float ox, oy;
  float left, top, right, bottom;
};

TEST(Dim, EdgesFollowHandleModeScaleAndOffsets) {
  // Grown 1.5 from the top-left, the centre stays at 10 + 50 = 60 with a half-width of 75, so Left
  // is -15 and Right 135. Centred with offsets, Left is 400 - 100 + 5 = 305. An unrecognised mode
  // starts the box at the origin with the scaled size: 200 x 1.5 = 300 wide and 100 x 2 = 200
  // high.
  const EdgeCase cases[] = {
      {"top-left, natural size", 10, 20, 100, 50, 1, 1, 0, 0, 0, 10, 20, 110, 70},
      {"top-left, grown 1.5", 10, 20, 100, 50, 1.5f, 1.5f, 0, 0, 0, -15, 7.5f, 135, 82.5f},
      {"top-left, shrunk 0.5", 10, 20, 100, 50, 0.5f, 0.5f, 0, 0, 0, 35, 32.5f, 85, 57.5f},
      {"top-left, offsets", 10, 20, 100, 50, 1, 1, 0, 3, -4, 13, 16, 113, 66},
      {"centred with offsets", 400, 300, 200, 100, 1, 1, 1, 5, -5, 305, 245, 505, 345},
      {"centred, shrunk 0.5", 400, 300, 200, 100, 0.5f, 0.5f, 1, 0, 0, 350, 275, 450, 325},
      {"centred, grown 2", 400, 300, 200, 100, 2, 2, 1, 0, 0, 200, 200, 600, 400},
      {"unknown mode ignores position and offsets", 400, 300, 200, 100, 1.5f, 2, 2, 7, 9, 0, 0,
       300, 200},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    DimPtr d = CreateDim(c.x, c.y, c.w, c.h, 0, c.sx, c.sy, c.mode);
    d->offsetX = c.ox;
    d->offsetY = c.oy;
    EXPECT_FLOAT_EQ(d->Left(), c.left);
    EXPECT_FLOAT_EQ(d->Top(), c.top);
    EXPECT_FLOAT_EQ(d->Right(), c.right);
    EXPECT_FLOAT_EQ(d->Bottom(), c.bottom);
  }
}

// The centre stays at (60, 45) for every scale; at 1.15, for example, width 115 spans 2.5 to
// 117.5.
TEST(Dim, ScalingKeepsTheCentre) {
  DimPtr d = CreateDim(10, 20, 100, 50);
  for (float s : {0.5f, 1.0f, 1.15f, 1.5f}) {
    d->scaleX = d->scaleY = s;
    EXPECT_FLOAT_EQ((d->Left() + d->Right()) / 2, 60.0f) << s;
    EXPECT_FLOAT_EQ((d->Top() + d->Bottom()) / 2, 45.0f) << s;
  }
}

// Points on an edge are outside: x 10 and 110 fail while 10.5 and 109.9 pass, and the same holds
// for y 20 and 70.
TEST(Dim, HitTestsAreStrictOnEveryEdge) {
  DimPtr d = CreateDim(10, 20, 100, 50);
  struct {
    float px, py;
    int in;
  } points[] = {{10, 30, 0},   {10.5f, 30, 1}, {110, 30, 0}, {109.9f, 30, 1}, {50, 70, 0},
                {50, 20, 0},   {50, 20.1f, 1}, {50, 69.9f, 1}, {-5, 30, 0},  {50, 100, 0}};
  for (auto& p : points) {
    EXPECT_EQ(d->InXY(p.px, p.py), p.in) << p.px << ", " << p.py;
    DimPtr other = CreateDim(p.px, p.py, 999, 999, 0, 3, 3, 1);  // only its point counts
    EXPECT_EQ(d->In(other), p.in) << p.px << ", " << p.py;
  }
  EXPECT_EQ(d->InX(10), 0);
  EXPECT_EQ(d->InX(60), 1);
  EXPECT_EQ(d->InX(110), 0);
  EXPECT_EQ(d->InY(20), 0);
  EXPECT_EQ(d->InY(45), 1);
  EXPECT_EQ(d->InY(70), 0);
}

// A centred 200 x 100 box at (400, 300) spans x 300 to 500. At scale 0.5 it spans 350 to 450 and
// 275 to 325, so 351 and 276 are inside and 340 and 275 are not.
TEST(Dim, HitTestsUseTheScaledAndCentredEdges) {
  DimPtr d = CreateDim(400, 300, 200, 100, 0, 1, 1, 1);
  EXPECT_EQ(d->InXY(301, 300), 1);
  EXPECT_EQ(d->InXY(300, 300), 0);
  d->scaleX = d->scaleY = 0.5f;
  EXPECT_EQ(d->InXY(340, 300), 0);
  EXPECT_EQ(d->InXY(351, 300), 1);
  EXPECT_EQ(d->InXY(400, 276), 1);
  EXPECT_EQ(d->InXY(400, 275), 0);
}

// Moving to (45, 45) makes the 10 x 10 box span 45 to 55. Width 4 then brings Right to 49, which
// excludes 50.
TEST(Dim, FieldsWrittenBetweenQueriesTakeEffectAtOnce) {
  DimPtr d = CreateDim(0, 0, 10, 10);
  EXPECT_EQ(d->InXY(50, 50), 0);
  d->x = 45;
  d->y = 45;
  EXPECT_EQ(d->InXY(50, 50), 1);
  d->width = 4;
  EXPECT_EQ(d->InXY(50, 50), 0);
}

// A default TDim has scale 0, so Left and Right collapse onto the centre, x + width / 2 = 60, and
// no point can be inside.
TEST(Dim, PlainRectangleHasZeroScaleAndContainsNothing) {
  TDim d;
  d.x = 10;
  d.width = 100;
  d.height = 50;
  EXPECT_FLOAT_EQ(d.Left(), 60.0f);
  EXPECT_FLOAT_EQ(d.Right(), 60.0f);
  EXPECT_EQ(d.InXY(60, 10), 0);
  EXPECT_EQ(d.InXY(30, 0), 0);
}

// 0xFF102030 splits into alpha 255, red 0x10 = 16, green 0x20 = 32 and blue 0x30 = 48, while
// packed keeps the value as given.
TEST(Dim, SplitsPackedColoursIntoComponents) {
  struct {
    int32_t packed;
    int r, g, b, a;
  } cases[] = {{0x00FFFFFF, 255, 255, 255, 0},
               {static_cast<int32_t>(0xFF102030u), 16, 32, 48, 255},
               {static_cast<int32_t>(0x80000000u), 0, 0, 0, 128},
               {0, 0, 0, 0, 0}};
  for (auto& c : cases) {
    ColorPtr col = CreateColor(c.packed);
    EXPECT_EQ(col->packed, c.packed);
    EXPECT_EQ(col->red, c.r);
    EXPECT_EQ(col->green, c.g);
    EXPECT_EQ(col->blue, c.b);
    EXPECT_EQ(col->alpha, c.a);
  }
  ColorPtr col = CreateColor(0x00FFFFFF);
  // Color overwrites packed and all four channels from the new value, replacing what CreateColor
  // set.
  col->Color(0x01020304);
  EXPECT_EQ(col->packed, 0x01020304);
  EXPECT_EQ(col->alpha, 1);
  EXPECT_EQ(col->red, 2);
  EXPECT_EQ(col->green, 3);
  EXPECT_EQ(col->blue, 4);
}

// The getters decode their argument and ignore the stored 0xFFAABBCC. Alpha of 0xF0000000 gives
// 0xF0, so the sign of the int32 does not spread into the result. A default TColor is all zero.
TEST(Dim, ColourComponentGettersReadTheArgumentNotTheFields) {
  ColorPtr col = CreateColor(static_cast<int32_t>(0xFFAABBCCu));
  EXPECT_EQ(col->Red(0x12345678), 0x34);
  EXPECT_EQ(col->Green(0x12345678), 0x56);
  EXPECT_EQ(col->Blue(0x12345678), 0x78);
  EXPECT_EQ(col->Alpha(0x12345678), 0x12);
  EXPECT_EQ(col->Alpha(static_cast<int32_t>(0xF0000000u)), 0xF0);
  TColor plain;
  EXPECT_EQ(plain.red + plain.green + plain.blue + plain.alpha + plain.packed, 0);
}

}  // namespace
