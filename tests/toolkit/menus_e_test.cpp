/*
 * Tests TMenuE, a plain menu, and TMenuA, a radio group of captioned image buttons, by driving the
 * headless pointer. Each test moves the pointer and sets button 1 for the current frame, then runs
 * State inside tk::Frame. It then reads the id State answers, each button's over flag and the
 * group's selection. The expectations pin down the polling order (adding order, stopping at the
 * first answer), which buttons can become the selection, and how visible and enabled gate polling
 * and drawing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "toolkit/button_e.h"
#include "toolkit/menu_e.h"
#include "toolkit_fixtures.h"

namespace {

using tk::Frame;
using tk::Near;
using tk::PixelAt;

class MenusE : public ::testing::Test {
 protected:
  void SetUp() override { tk::OpenScreen(); }
  // Input is scheduled at the current frame number, so the next Frame call sees it. The button
  // stays down or up in later frames until another Pointer call changes it, as the three held
  // frames below rely on.
  static void Pointer(int x, int y, bool down) {
    const int f = headless::FrameNumber();
    headless::MouseMoveAt(f, x, y);
    headless::MouseButtonAt(f, 1, down);
  }
};

// A 40x30 two-frame strip button at (x, y) with no caption. It covers x..x+40 and y..y+30, which
// the pointer positions in the tests rely on.
TextAnimButtonEPtr Strip(float x, float y, int id) {
  return CreateTextAnimButtonE(
      LoadAnimImage(tk::Strip(40, 30, {tk::kWhite, tk::kWhite}), 40, 30, 0, 2, 0), x, y, id, u"",
      nullptr, 0, 0, 0);
}
// A 40x30 white image button with an empty caption, the kind the tests expect TMenuA to select.
TextImageButtonAPtr Radio(float x, float y, int id) {
  return CreateTextImageButtonA(tk::SolidImage(40, 30, tk::kWhite), x, y, id, u"", nullptr, 2, 0, 0,
                                0);
}

TEST_F(MenusE, FirstPressedButtonWinsOnEveryHeldFrame) {
  TMenuE menu;
  TextAnimButtonEPtr first = Strip(100, 100, 1);
  TextAnimButtonEPtr second = Strip(110, 100, 2);  // overlaps the first
  menu.AddItem(first);
  menu.AddItem(second);
  // The point (130, 115) lies inside both buttons, which span 100..140 and 110..150 across.
  Pointer(130, 115, false);
  EXPECT_EQ(Frame([&] { return menu.State(); }), 0);
  EXPECT_EQ(second->over, 1);  // no press: every button was polled
  second->over = 0;
  // While the button is held, the first button answers its id on each of three frames, and State
  // never reaches the second.
  Pointer(130, 115, true);
  std::vector<int> got;
  for (int i = 0; i < 3; ++i) got.push_back(Frame([&] { return menu.State(); }));
  EXPECT_EQ(got, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(second->over, 0);  // not polled once the first answered
}

// Both kinds of menu keep duplicate entries. GetItem answers the first match by id, or null when
// no button has that id.
TEST_F(MenusE, GetItemAnswersTheFirstButtonOfAnIdInBothMenus) {
  TMenuE plain;
  TMenuA group;
  TextAnimButtonEPtr a = Strip(0, 0, 4);
  TextAnimButtonEPtr b = Strip(0, 0, 4);
  for (const ButtonEPtr& x : {ButtonEPtr(a), ButtonEPtr(b), ButtonEPtr(a)}) {
    plain.AddItem(x);
    group.AddItem(x);
  }
  EXPECT_EQ(plain.GetItem(4), a);
  EXPECT_EQ(group.GetItem(4), a);
  EXPECT_EQ(plain.GetItem(5), nullptr);
  EXPECT_EQ(group.GetItem(5), nullptr);
  EXPECT_EQ(plain.items->Count(), 3);
}

TEST_F(MenusE, RadioGroupKeepsTheLastPressedButtonSelected) {
  TMenuA group;
  std::vector<TextImageButtonAPtr> b{Radio(100, 100, 1), Radio(200, 100, 2), Radio(300, 100, 3)};
  for (const auto& x : b) group.AddItem(x);
  auto selected = [&] { return group.GetSelectedItem(); };
  EXPECT_EQ(selected(), nullptr);

  // A press over the first button selects it in that same frame, while State still answers 0.
  Pointer(120, 115, true);
  EXPECT_EQ(Frame([&] { return group.State(); }), 0);
  EXPECT_EQ(selected(), b[0]);
  Pointer(220, 115, false);  // hovering another one changes nothing
  Frame([&] { return group.State(); });
  EXPECT_EQ(selected(), b[0]);

  // Drawing after the selection shows the selected button at grey 200 while the others stay white.
  // Only the pressed button keeps its over flag set.
  Pointer(320, 115, true);
  EXPECT_EQ(Frame([&] {
              int r = group.State();
              group.Draw(1.0f);
              return r;
            }),
            0);
  EXPECT_EQ(selected(), b[2]);
  EXPECT_EQ((std::vector<int>{b[0]->over, b[1]->over, b[2]->over}), (std::vector<int>{0, 0, 1}));
  EXPECT_TRUE(Near(PixelAt(120, 115), {255, 255, 255}));
  EXPECT_TRUE(Near(PixelAt(320, 115), {200, 200, 200}));

  // Hidden or disabled: no polling, the selection stays.
  for (int flag : {0, 1}) {
    // Flag 0 gives a hidden but enabled group, and flag 1 a visible but disabled one. Either way a
    // press over b[0] leaves b[2] selected.
    group.visible = flag;
    group.enabled = 1 - flag;
    Pointer(120, 115, true);
    Frame([&] { return group.State(); });
    EXPECT_EQ(selected(), b[2]);
  }
}

// A press clears the over flag of each button with a different id, but a press on id 0 clears
// none, so one stays latched beside zero. The selection then follows the over flags in adding
// order: with zero and one latched it is zero. After twin is pressed, zero is cleared, so the
// selection is one even though twin was the button pressed.
TEST_F(MenusE, RadioGroupLeavesIdZeroAndSharedIdsSelected) {
  TMenuA group;
  TextImageButtonAPtr zero = Radio(100, 100, 0);
  TextImageButtonAPtr one = Radio(200, 100, 1);
  TextImageButtonAPtr twin = Radio(300, 100, 1);
  for (const auto& x : {zero, one, twin}) group.AddItem(x);

  Pointer(220, 115, true);
  Frame([&] { return group.State(); });
  EXPECT_EQ(group.GetSelectedItem(), one);
  Pointer(120, 115, true);  // id 0: latches, but the group sees no press
  Frame([&] { return group.State(); });
  EXPECT_EQ((std::vector<int>{zero->over, one->over}), (std::vector<int>{1, 1}));
  EXPECT_EQ(group.GetSelectedItem(), zero);
  Pointer(320, 115, true);  // the twin shares the id of the selected one
  Frame([&] { return group.State(); });
  EXPECT_EQ((std::vector<int>{zero->over, one->over, twin->over}), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(group.GetSelectedItem(), one);
}

// A plain TImageButtonA latches over when pressed and the strip button when hovered, yet
// GetSelectedItem answers neither of them.
TEST_F(MenusE, OnlyCaptionedImageButtonsCanBeTheSelection) {
  TMenuA group;
  auto plain = std::make_shared<TImageButtonA>();
  plain->x = 100;
  plain->y = 100;
  plain->width = 40;
  plain->height = 30;
  plain->id = 1;
  TextAnimButtonEPtr strip = Strip(200, 100, 2);
  group.AddItem(plain);
  group.AddItem(strip);
  Pointer(120, 115, true);
  Frame([&] { return group.State(); });
  EXPECT_EQ(plain->over, 1);
  Pointer(220, 115, false);
  Frame([&] { return group.State(); });
  EXPECT_EQ(strip->over, 1);
  EXPECT_EQ(group.GetSelectedItem(), nullptr);
}

// Drawing at alpha 0.5 over a black screen gives about grey 128 for both kinds, and each Draw
// leaves the alpha at 1. Hidden menus draw nothing and keep the alpha they found, 0.3.
TEST_F(MenusE, DrawSetsTheAlphaForTheButtonsAndEndsAtOne) {
  TMenuE plain;
  TMenuA group;
  plain.AddItem(Strip(100, 100, 1));
  group.AddItem(Radio(300, 100, 2));
  SetBlend(ALPHABLEND);
  Cls();
  plain.Draw(0.5f);
  EXPECT_EQ(GetAlpha(), 1.0f);
  group.Draw(0.5f);
  EXPECT_EQ(GetAlpha(), 1.0f);
  EXPECT_TRUE(Near(PixelAt(120, 115), {128, 128, 128}, 4));
  EXPECT_TRUE(Near(PixelAt(320, 115), {128, 128, 128}, 4));

  plain.visible = 0;
  group.visible = 0;
  SetAlpha(0.3f);
  Cls();
  plain.Draw(0.5f);
  group.Draw(0.5f);
  EXPECT_EQ(GetAlpha(), 0.3f);
  EXPECT_TRUE(Near(PixelAt(120, 115), {0, 0, 0}));
  EXPECT_TRUE(Near(PixelAt(320, 115), {0, 0, 0}));
}

// Same flag loop as in the radio test. The last State shows the press was still held, so once both
// flags are back on the button is polled and answers id 5.
TEST_F(MenusE, HiddenOrDisabledPlainMenuPollsNothing) {
  TMenuE menu;
  TextAnimButtonEPtr b = Strip(100, 100, 5);
  menu.AddItem(b);
  Pointer(120, 115, true);
  for (int flag : {0, 1}) {
    menu.visible = flag;
    menu.enabled = 1 - flag;
    EXPECT_EQ(Frame([&] { return menu.State(); }), 0);
    EXPECT_EQ(b->over, 0);
  }
  menu.visible = 1;
  menu.enabled = 1;
  EXPECT_EQ(Frame([&] { return menu.State(); }), 5);
}

}  // namespace
