/*
 * Tests TMenu with animation and image buttons, and the advanced menu that draws a background
 * image under its items. The tests cover the polling order, GetItem lookups, and how visible and
 * enabled gate polling and drawing. They also check how the alpha passed to Draw reaches each
 * button and what alpha Draw leaves in force afterwards.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "toolkit/menu.h"
#include "toolkit_fixtures.h"

namespace {

using tk::Frame;
using tk::Near;
using tk::PixelAt;

class Menus : public ::testing::Test {
 protected:
  void SetUp() override { tk::OpenScreen(); }
};

// A 40x30 two-frame animation button at (x, y). It covers x..x+40 and y..y+30, which the pointer
// positions rely on.
AnimButtonPtr Anim(float x, float y, int id) {
  return CreateAnimButton(tk::Strip(40, 30, {tk::kWhite, tk::kWhite}), CreateDim(x, y), id, 2, 1,
                          0, 1.0f, -1);
}
// alpha is the button's own draw alpha. With -1, the last Draw test shows the button drawing at
// the alpha already in force.
ImageButtonPtr Image(float x, float y, int id, float alpha) {
  return CreateImageButton(tk::SolidImage(40, 30, tk::kWhite), CreateDim(x, y), id, alpha, 0);
}

TEST_F(Menus, FirstClickedButtonInAddingOrderWinsAndTheRestWait) {
  TMenu menu;
  AnimButtonPtr first = Anim(100, 100, 1);
  AnimButtonPtr second = Anim(110, 100, 2);  // overlaps the first
  menu.AddItem(first);
  menu.AddItem(second);
  // The move is scheduled at frame 0 and the press one frame later.
  headless::MouseMoveAt(0, 130, 115);
  headless::MouseButtonAt(1, 1, true);
  EXPECT_EQ(Frame([&] { return menu.State(); }), 0);
  EXPECT_EQ(second->over, 1);  // nothing clicked: every button was polled
  second->over = 0;
  // Now the first button answers 1, and State stops before reaching the overlapping second one.
  EXPECT_EQ(Frame([&] { return menu.State(); }), 1);
  EXPECT_EQ(second->over, 0);  // not polled in the frame the first one answered
  EXPECT_EQ(menu.GetItem(2), second);
  EXPECT_EQ(menu.GetItem(3), nullptr);
}

TEST_F(Menus, GetItemAnswersTheFirstButtonOfAnId) {
  TMenu menu;
  AnimButtonPtr a = Anim(0, 0, 4);
  AnimButtonPtr b = Anim(0, 0, 4);
  menu.AddItem(a);
  menu.AddItem(b);
  menu.AddItem(a);  // no check for duplicates
  EXPECT_EQ(menu.GetItem(4), a);
  EXPECT_EQ(menu.items->Count(), 3);
}

TEST_F(Menus, HiddenOrDisabledMenuPollsNothing) {
  TMenu menu;
  AnimButtonPtr b = Anim(100, 100, 5);
  menu.AddItem(b);
  headless::MouseMoveAt(0, 120, 115);
  headless::MouseButtonAt(0, 1, true);
  // A hidden menu is neither polled nor drawn, so the pixel under the button stays black.
  menu.visible = 0;
  EXPECT_EQ(Frame([&] {
              int id = menu.State();
              menu.Draw(1.0f);
              return id;
            }),
            0);
  EXPECT_EQ(b->over, 0);
  EXPECT_TRUE(Near(PixelAt(120, 115), {0, 0, 0}));

  menu.visible = 1;
  EXPECT_EQ(Frame([&] { return menu.State(); }), 5);
  // Disabled but visible: still drawn, not polled, and the hover look stays.
  menu.enabled = 0;
  // The pointer moves away, but with polling off the over flag from the last frame stays set, and
  // the button keeps its hover look when drawn.
  headless::MouseMoveAt(headless::FrameNumber(), 300, 300);
  EXPECT_EQ(Frame([&] {
              int id = menu.State();
              menu.Draw(1.0f);
              return id;
            }),
            0);
  EXPECT_EQ(b->over, 1);
  EXPECT_TRUE(Near(PixelAt(120, 115), {255, 255, 255}));
}

// Even with no items, Draw sets the alpha in force back to 1.
TEST_F(Menus, EmptyMenuAnswersZeroAndOnlyResetsTheAlpha) {
  TMenu menu;
  EXPECT_EQ(Frame([&] { return menu.State(); }), 0);
  SetAlpha(0.3f);
  menu.Draw(0.5f);
  EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);
}

// Buttons draw in adding order at 0.5, so the first strip comes out grey 128. The image button at
// alpha 1 then sets that alpha, and the next strip and the -1 image both draw in it, so all three
// come out white.
TEST_F(Menus, ButtonsDrawAtTheMenuAlphaUntilAnImageButtonSetsItsOwn) {
  TMenu menu;
  menu.AddItem(Anim(100, 100, 1));
  menu.AddItem(Image(200, 100, 2, 1.0f));
  menu.AddItem(Anim(300, 100, 3));
  menu.AddItem(Image(400, 100, 4, -1.0f));
  Frame([&] { return menu.Draw(0.5f); });
  EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);
  EXPECT_TRUE(Near(PixelAt(120, 115), {128, 128, 128}));
  EXPECT_TRUE(Near(PixelAt(220, 115), {255, 255, 255}));
  EXPECT_TRUE(Near(PixelAt(320, 115), {255, 255, 255}));
  EXPECT_TRUE(Near(PixelAt(420, 115), {255, 255, 255}));
}

// CreateAdvancedMenu keeps the given rectangle without sizing it to the image, and the menu starts
// empty, enabled and visible.
TEST_F(Menus, AdvancedMenuDrawsItsBackgroundAtTheAlphaInForce) {
  DimPtr dim = CreateDim(50, 50);
  AdvancedMenuPtr menu = CreateAdvancedMenu(tk::SolidImage(300, 200, tk::kBlue), dim);
  EXPECT_EQ(menu->dim, dim);
  EXPECT_FLOAT_EQ(dim->width, 0.0f);  // the rectangle's size is left alone
  EXPECT_EQ(menu->items->Count(), 0);
  EXPECT_EQ(menu->enabled + menu->visible, 2);
  menu->AddItem(Anim(100, 100, 1));
  Frame([&] {
    SetAlpha(1.0f);
    return menu->Draw(0.3f);
  });
  // The background draws at the alpha in force (1), so it is pure blue. The white button at 0.3
  // over blue gives 0.3 × 255 ≈ 77 in red and green, and 255 in blue.
  EXPECT_TRUE(Near(PixelAt(60, 60), {0, 0, 255}));
  EXPECT_TRUE(Near(PixelAt(120, 115), {77, 77, 255}, 4));
  EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);

  menu->visible = 0;
  Frame([&] { return menu->Draw(1.0f); });
  EXPECT_TRUE(Near(PixelAt(60, 60), {0, 0, 0}));

  // A background that fails to load logs one box, yet the menu still draws its items in full
  // white.
  AdvancedMenuPtr broken = CreateAdvancedMenu(S("gfx/none/menu.png"), CreateDim(0, 0));
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  broken->AddItem(Anim(100, 100, 1));
  Frame([&] { return broken->Draw(1.0f); });
  EXPECT_TRUE(Near(PixelAt(120, 115), {255, 255, 255}));
}

}  // namespace
