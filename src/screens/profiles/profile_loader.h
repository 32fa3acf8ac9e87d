// The profile screen: a modal screen over the title picture on which the player chooses,
// creates, renames and deletes player profiles, and on the first run types a name before the
// title menu opens. One object for the whole run, the global `profileLoader`; the loading
// screen calls Load once, the title screen calls show.
//
// The profiles themselves belong to the profile manager `profile`; the screen keeps the manager's
// current profile, the profile loaded into the game and the options' last profile together:
// whatever the player does here, the next save writes the game into its own player's file.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/common/list.h"
#include "platform/common/text.h"
#include "toolkit/font.h"
#include "toolkit/menu.h"
#include "toolkit/text.h"
#include "screens/scroll_arrows.h"

class TProfileLoader {
 public:
  // Screen modes.
  enum Mode : int32_t {
    kList = 1,          // the profile names; OK, Cancel, New, Rename, Delete
    kNewName = 2,       // typing a new profile's name
    kRename = 3,        // typing the selected profile's new name
    kDeleteConfirm = 4, // "do you really want delete" the selected one
    kFirstRun = 5,      // typing the first profile's name; no way back
    kLastProfile = 6,   // "you can not delete last profile"
    kProfileLimit = 7,  // "you can not create more profiles"
  };

  // Button ids of the menus.
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;
  static constexpr int kNew = 3;
  static constexpr int kRenameButton = 4;
  static constexpr int kDelete = 5;

  // New offers no entry from this many names on; the panel shows this many rows, and a longer
  // list (of profiles made by hand) scrolls.
  static constexpr int32_t kMaxProfiles = 10;
  static constexpr int32_t kRowsShown = 10;
  // The widest a name's row is drawn, clear of the scroll arrows; a wider name is cut to fit.
  static constexpr float kNameWidth = 236.0f;

  MenuPtr listMenu = std::make_shared<TMenu>();     // OK, Cancel, New, Rename, Delete
  MenuPtr confirmMenu = std::make_shared<TMenu>();  // OK, Cancel of modes 2, 3, 4
  MenuPtr okMenu = std::make_shared<TMenu>();       // OK of modes 5, 6, 7
  TListPtr<TextPtr> nameTexts = CreateList<TextPtr>();  // the rows shown: at most ten names
  std::vector<String> rowNames;   // the profile name of each row shown (its text fits the row)
  std::vector<String> allNames;   // every name of the manager, in list order
  int32_t firstRow = 0;           // the index in allNames of the first row shown
  ScrollArrowsPtr arrows;         // beside the rows, while there are more names than rows
  String selectedName;
  int32_t mode = 0;
  FontPtr font;                   // fonts[0]
  TextPtr entryText;              // the name being typed, or the name about to be deleted
  TextPtr nameExistsText;         // "name exist"
  TextPtr notSavedText;           // "can not save", centred where "name exist" shows
  std::array<TextPtr, 2> namePrompt;
  std::array<TextPtr, 2> deletePrompt;
  std::array<TextPtr, 3> lastProfileMessage;
  std::array<TextPtr, 3> limitMessage;
  int32_t nameExists = 0;         // 1 while the entry cannot name a new profile
  int32_t notSaved = 0;           // 1 after the typed profile could not be written, until typing
  int32_t maxNameLength = 10;
  float fadeAlpha = 0.0f;         // the first-run entry's fade-in; never reset

  virtual ~TProfileLoader() = default;

  // The buttons and texts; needs fonts[0]. Called once, before the first show.
  virtual void Load();
  // One frame: the title picture, the panel, the mode's content, sparks, cursor, Flip.
  virtual void Draw();
  // Up to three new sparks, then every spark moves on.
  virtual void UpdateSparks();
  // Runs the screen until it ends (mode 1 the list, 5 the first-run entry); a close request
  // ends the program. The click or key that closed it does not reach the next screen.
  virtual int32_t show(int32_t startMode);
  // One frame of input; 1 when the screen is to end.
  virtual int32_t Update();
  // Rebuilds the name texts from the profile manager, centred on x 400 from y 254: ten rows at
  // most, scrolled so that the selected profile (or else the current one) is among them.
  virtual void UpdateList();
  // Takes at most one typed character into the entry, one a frame: what is typed faster waits,
  // Enter among it in the order it was typed, and a click on OK (`okClicked`) after everything
  // that came before it. True when what it takes is Enter or OK, which so confirms the name only
  // once every character typed before it is in the entry.
  virtual bool UpdateText(bool okClicked = false);

 private:
  int32_t updateListMode();
  void updateNameEntry();
  void updateRename();
  void updateDeleteConfirm();
  int32_t updateFirstRun();
  void updateMessage();
  // The choice of the entry modes 2 and 3, given the menu's answer `chosen`: OK (the button or
  // Enter) once the letters typed before it are in, Cancel at once, Escape (Cancel) over both.
  // Takes the frame's typing into the entry.
  int32_t confirmChoice(int32_t chosen);
  // Opens an entry mode with `text` in the entry, forgetting keys typed before.
  void openEntry(int32_t newMode, const String& text);
  void centreEntry();
  void recomputeNameExists();
  bool entryValid() const;
  // Creates the profile of the entry; true when the manager now holds it as current.
  bool createProfileFromEntry();
  void drawContent();
  void drawNameList();
  void drawEntry(const std::array<TextPtr, 2>& prompt, bool warn);
  String currentName() const;
  // Scrolls the rows so that the profile `name` is among them, and places them.
  void showRow(const String& name);
  // The name texts of the rows from firstRow.
  void placeRows();

  // Queues a typed character (13 for Enter or OK) unless the entry would pass over it when it
  // comes to it. The queue holds the backspaces that clear a whole name and a whole name's
  // letters at most (2 * maxNameLength characters), and Enter: typing that comes faster (an
  // input method's or a typing aid's burst) goes, and OK waits a few frames at most.
  void queueTyped(int c);

  // What was typed and not yet taken into the entry, in order; 13 stands for a press of Enter.
  std::deque<int> typed;
};
using ProfileLoaderPtr = std::shared_ptr<TProfileLoader>;

// Created by start-up among the singletons.
extern ProfileLoaderPtr profileLoader;
