// The vials of the sphere as far as a level needs them: loading, filling, the full test and
// where a colour's vial lies.
#include "levels_fixtures.h"

namespace {

// The expected fills fit each Fill adding one to every vial of that colour, up to its capacity.
// Both Fill(2) calls reach slots 0 and 2: slot 0 stops at its capacity 1 and slot 2 reaches 2,
// while colours 0 and 9 fill nothing. After 5, 2, 2 the vials hold 1, 2 and 3, each its capacity.
// Slots of colour 0 with capacity 0 never keep IsFull from 1.
TEST(Sphere, VialsFillUpToTheirCapacityUntilTheSphereIsFull) {
  TMagicSphere sphere;
  levels::Output([&] {
    sphere.Load(levels::Store("Settings {\n Level {\n  SpheresColors = \"2 5 2 0 0 7\"\n"
                              "  SpheresCapacities = \"1 2 3 0 0 9\"\n }\n}\n"));
  });
  EXPECT_EQ(sphere.colours, (std::array<int32_t, 5>{2, 5, 2, 0, 0})) << "a sixth value is ignored";
  for (int32_t colour : {0, 9, 2, 2, 5}) sphere.Fill(colour);
  EXPECT_EQ(sphere.fills, (std::array<float, 5>{1.0f, 1.0f, 2.0f, 0.0f, 0.0f}));
  EXPECT_EQ(sphere.IsFull(), 0);
  for (int32_t colour : {5, 2, 2}) sphere.Fill(colour);
  EXPECT_EQ(sphere.IsFull(), 1);
  sphere.Load(levels::Store("Settings {\n Level {\n  SpheresColors = \"0 0 0 0 0\"\n"
                            "  SpheresCapacities = \"0 0 0 0 0\"\n }\n}\n"));
  EXPECT_EQ(sphere.IsFull(), 1) << "a sphere without vials is full at once";
}

// Colour 4 sits in slots 1 and 3 and leads to slot 1's point. Colour 0 marks an empty slot, so,
// like the absent 9, it returns 0 and the centre (100, 102).
TEST(Sphere, AColourLeadsToItsFirstVialOrToTheCentre) {
  TMagicSphere sphere;
  sphere.colours = {0, 4, 3, 4, 0};
  struct Case {
    int32_t colour;
    int32_t found;
    int32_t x;
    int32_t y;
  };
  for (const Case& c : {Case{4, 1, 166, 92}, Case{3, 1, 143, 163}, Case{0, 0, 100, 102},
                        Case{9, 0, 100, 102}}) {
    int32_t x = -1, y = -1;
    EXPECT_EQ(sphere.GetColorXY(c.colour, x, y), c.found) << c.colour;
    EXPECT_EQ(x, c.x) << c.colour;
    EXPECT_EQ(y, c.y) << c.colour;
  }
}

}  // namespace
