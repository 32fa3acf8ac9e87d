// Menus of the second button family: a plain menu and a radio group.
#pragma once
#include <memory>

#include "platform/common/list.h"
#include "toolkit/button_e.h"

class TMenuE {
 public:
  TMenuE() : items(CreateList<ButtonEPtr>()) {}
  ~TMenuE() = default;

  TListPtr<ButtonEPtr> items;  // in the order they were added
  int active = 0;
  int enabled = 1;  // State polls only while 1
  int visible = 1;  // Draw draws and State polls only while 1

  int AddItem(const ButtonEPtr& button);
  // The first button with that id, or null.
  ButtonEPtr GetItem(int id);
  // Sets the alpha, draws every button, then alpha 1.
  int Draw(float alpha);
  // The id of the first button that reports a press; the rest wait for the next frame.
  int State();
};
using MenuEPtr = std::shared_ptr<TMenuE>;

// A radio group: a press keeps its button latched and clears the look of the others. State
// always answers 0; the choice is read with GetSelectedItem.
class TMenuA {
 public:
  TMenuA() : items(CreateList<ButtonEPtr>()) {}
  ~TMenuA() = default;

  TListPtr<ButtonEPtr> items;
  int enabled = 1;
  int visible = 1;

  int AddItem(const ButtonEPtr& button);
  ButtonEPtr GetItem(int id);
  int Draw(float alpha);
  int State();
  // The first captioned image button showing its over look, or null.
  TextImageButtonAPtr GetSelectedItem();
};
using MenuAPtr = std::shared_ptr<TMenuA>;
