#include "screens/profiles/profile_loader.h"

#include <algorithm>
#include <memory>

#include "services/data_folders.h"
#include "services/mouse.h"
#include "services/options.h"
#include "game/saved/new_profile.h"
#include "game/saved/saved_game.h"
#include "platform/input/input.h"
#include "platform/numbers/random_numbers.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "profiles/profile_manager.h"
#include "screens/menu/options_window.h"
#include "screens/title_pictures.h"
#include "screens/title_sparks.h"
#include "toolkit/button.h"
#include "toolkit/dim.h"
#include "toolkit/spark.h"

ProfileLoaderPtr profileLoader;

namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kBackspace = 8;
constexpr int kSpace = 32;

constexpr float kLoaderCentreX = 400.0f;
constexpr float kEntryY = 332.0f;
// The names stand in rows 22 px apart from y 254; a name's box is as tall as the font's line
// (30 px), so neighbouring boxes overlap by 8 px and a click there selects the lower name.
constexpr float kFirstNameY = 254.0f;
constexpr float kNameSpacing = 22.0f;

// The selected name's bar: the menu window's highlight, tinted and squashed under the name.
constexpr int kBarRed = 255;
constexpr int kBarGreen = 200;
constexpr int kBarBlue = 200;
constexpr float kBarAlpha = 0.25f;
constexpr float kBarWidthFactor = 1.25f;
constexpr float kBarHeightScale = 0.35f;
constexpr float kBarDy = 11.0f;

constexpr float kLoaderFadeStep = 0.02f;

// The scroll arrows right of the rows, inside the panel, from the first row's top to the last
// row's foot.
constexpr float kListArrowsX = 528.0f;
constexpr float kListArrowScale = 0.55f;
constexpr float kListArrowInset = 12.0f;
constexpr float kNameRowHeight = 30.0f;

constexpr int kLoaderDarkened = 2;

struct ButtonSpec {
  int id;
  const char* path;  // null: the image of the list menu's button of the same id
  float x, y;
};
const ButtonSpec kListButtons[] = {
    {TProfileLoader::kOk, "gfx/gui/profile-ok.png", 339, 485},
    {TProfileLoader::kCancel, "gfx/gui/profile-cancel.png", 381, 485},
    {TProfileLoader::kNew, "gfx/gui/profile-new.png", 291, 513},
    {TProfileLoader::kRenameButton, "gfx/gui/profile-rename.png", 348, 513},
    {TProfileLoader::kDelete, "gfx/gui/profile-delete.png", 434, 513},
};

ButtonPtr MakeButton(const ImageSource& image, float x, float y, int id) {
  return CreateImageButton(image, CreateDim(x, y, 0, 0, 0, 1, 1, 0), id, 1.0f, kLoaderDarkened);
}

bool IsLetterOrDigit(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// What a typed character other than Enter does to an entry of `length` characters that takes
// `limit` at most.
enum class Typing {
  kNothing,  // passed over: a backspace on an empty entry, a leading space, anything else
  kErases,   // a backspace: the last character goes
  kAppends,  // a letter, a digit or an inner space that fits
  kRefused,  // the same past the limit: the entry stays, but it counts as typing
};

Typing TypingOf(int c, size_t length, int32_t limit) {
  if (c == kBackspace) return length > 0 ? Typing::kErases : Typing::kNothing;
  if (!IsLetterOrDigit(c) && !(c == kSpace && length > 0)) return Typing::kNothing;
  return static_cast<int64_t>(length) < limit ? Typing::kAppends : Typing::kRefused;
}

size_t LengthAfter(Typing typing, size_t length) {
  if (typing == Typing::kErases) return length - 1;
  if (typing == Typing::kAppends) return length + 1;
  return length;
}

void SaveLastProfile() {
  if (options) options->SaveOptionsOnly();
}

// A new profile's file on its way to the disk: the screen goes on drawing its frames, the entry
// open and taking no keys, until the saver answers. One screen makes one profile at a time.
struct ProfileOnItsWay {
  bool answered = false;
  int32_t answer = 0;
};
std::shared_ptr<ProfileOnItsWay> g_onItsWay;

bool ProfileBeingWritten() { return g_onItsWay != nullptr; }

// A delete or a rename the player confirmed while a save of that profile's file is still on its
// way to the disk: the screen goes on drawing its frames, taking no choice, until the file is
// written, and then deletes or renames it.
bool g_changeWaitsForTheDisk = false;

// True, and the change left waiting, while a save of the profile `name` is on its way.
bool ChangeWaitsForTheDisk(const String& name) {
  g_changeWaitsForTheDisk = profile && profile->ChangeWaitsForTheDisk(name);
  return g_changeWaitsForTheDisk;
}

}  // namespace

// ---- Loading ---------------------------------------------------------------------------------

void TProfileLoader::Load() {
  font = fonts[0];
  for (const ButtonSpec& b : kListButtons)
    listMenu->AddItem(MakeButton(FromPath(bundleDir + b.path), b.x, b.y, b.id));
  // The entry's and the messages' buttons share the list's OK and Cancel pictures.
  auto picture = [this](int id) {
    ButtonPtr b = listMenu->GetItem(id);
    return ImageSource(b ? b->image : nullptr);
  };
  confirmMenu->AddItem(MakeButton(picture(kOk), 339, 380, kOk));
  confirmMenu->AddItem(MakeButton(picture(kCancel), 381, 380, kCancel));
  okMenu->AddItem(MakeButton(picture(kOk), 381, 380, kOk));

  auto text = [this](const char16_t* t, float x, float y) {
    return CreateText(t, CreateDim(x, y, 0, 0, 0, 1, 1, 0), TextFont(font), 1.0f, 0, 0, 0);
  };
  namePrompt = {text(u"enter your", 306, 276), text(u"name", 361, 299)};
  entryText = text(u"", kLoaderCentreX, kEntryY);
  nameExistsText = text(u"name exist", 319, 445);
  notSavedText = text(u"can not save", kLoaderCentreX, 445);
  notSavedText->dim->x -= notSavedText->Width() / 2.0f;
  deletePrompt = {text(u"do you really", 276, 276), text(u"want delete", 305, 299)};
  lastProfileMessage = {text(u"you can not", 295, 276), text(u"delete last", 302, 299),
                        text(u"profile", 339, 322)};
  limitMessage = {text(u"you can not", 295, 276), text(u"create more", 294, 299),
                  text(u"profiles", 333, 322)};
  arrows = TScrollArrows::Create(kListArrowsX, kFirstNameY + kListArrowInset,
                                 kFirstNameY + kNameSpacing * static_cast<float>(kRowsShown - 1) +
                                     kNameRowHeight - kListArrowInset,
                                 kListArrowScale);
}

// ---- The loop --------------------------------------------------------------------------------

int32_t TProfileLoader::show(int32_t startMode) {
  // A profile asked for on a visit that the game's end cut short is no concern of this one.
  g_onItsWay.reset();
  g_changeWaitsForTheDisk = false;
  UpdateList();
  mode = startMode;
  if (startMode != kFirstRun) {
    selectedName = currentName();
    showRow(selectedName);
  }
  // The wheel counts from where it stands when the screen opens.
  if (arrows) arrows->lastWheel = MouseZ();
  // The flag describes this entry, not one typed on an earlier visit.
  if (startMode == kFirstRun) recomputeNameExists();
  for (;;) {
    if (Update() == 1) break;
    Draw();
    if (AppTerminate()) End();
  }
  if (mouse) mouse->hit1 = 0;
  FlushKeys();
  typed.clear();
  return 0;
}

int32_t TProfileLoader::Update() {
  if (mouse) mouse->fetchState();
  // Each block runs when the mode holds its value at that moment, so a block that changes the
  // mode hands the same frame on to the next one.
  int32_t result = 0;
  if (mode == kList) result = updateListMode();
  if (mode == kNewName) updateNameEntry();
  if (mode == kRename) updateRename();
  if (mode == kDeleteConfirm) updateDeleteConfirm();
  if (mode == kFirstRun) result = updateFirstRun();
  if (mode == kLastProfile || mode == kProfileLimit) updateMessage();
  return result;
}

int32_t TProfileLoader::updateListMode() {
  const int32_t count = static_cast<int32_t>(allNames.size());
  if (mouse && arrows && count > kRowsShown) {
    const int32_t was = firstRow;
    firstRow = arrows->Scroll(firstRow, count, kRowsShown, mouse->hit1, mouse->x, mouse->y);
    if (firstRow != was) placeRows();
  }
  const bool onArrows = mouse && arrows && count > kRowsShown && arrows->Over(mouse->x, mouse->y);
  if (mouse && mouse->hit1 && !onArrows) {
    const float mx = static_cast<float>(mouse->x);
    const float my = static_cast<float>(mouse->y);
    size_t row = 0;
    for (const TextPtr& t : *nameTexts) {
      const float x = t->dim->x;
      const float y = t->dim->y;
      if (mx > x && mx < x + t->Width() && my > y && my < y + t->Height())
        selectedName = rowNames[row];
      ++row;
    }
  }
  switch (listMenu->State()) {
    case kOk:
      if (profile) profile->SelectProfile(selectedName);
      LoadProfile();
      SaveLastProfile();
      return 1;
    case kCancel:
      return 1;
    case kNew:
      if (static_cast<int32_t>(allNames.size()) >= kMaxProfiles) {
        mode = kProfileLimit;
      } else {
        openEntry(kNewName, u"");
        recomputeNameExists();
      }
      break;
    case kRenameButton:
      openEntry(kRename, selectedName);
      break;
    case kDelete:
      if (profile && profile->profiles->Count() > 1) {
        openEntry(kDeleteConfirm, selectedName);
        centreEntry();
      } else {
        mode = kLastProfile;
      }
      break;
    default:
      break;
  }
  return 0;
}

void TProfileLoader::updateNameEntry() {
  const int32_t k = ProfileBeingWritten() ? kOk : confirmChoice(confirmMenu->State());
  if (k == kOk && (ProfileBeingWritten() || entryValid())) {
    if (!createProfileFromEntry()) return;
    profile->SelectProfile(entryText->text);
    LoadProfile();
    SaveLastProfile();
    UpdateList();
    selectedName = currentName();
    showRow(selectedName);
    mode = kList;
  } else if (k == kCancel) {
    mode = kList;
  }
}

void TProfileLoader::updateRename() {
  const bool waiting = g_changeWaitsForTheDisk;
  const int32_t k = waiting ? kOk : confirmChoice(confirmMenu->State());
  if (k == kOk && (waiting || entryValid()) && profile) {
    if (ChangeWaitsForTheDisk(selectedName)) return;
    // The manager makes its first profile current after a rename; the profile that was current
    // stays so, under its new name when it was the one renamed.
    const String wasCurrent = currentName();
    const bool renamingCurrent = wasCurrent == selectedName;
    // Refused, the entry stays open and says why: "name exist" for a name another file has,
    // "can not save" when the file could not be renamed (it may be confirmed again).
    const int32_t answer = profile->ChangeProfileName(selectedName, entryText->text);
    if (answer != TProfileManager::kRenamed) {
      if (answer == TProfileManager::kNameTaken) {
        nameExists = 1;
      } else {
        notSaved = 1;
      }
      return;
    }
    UpdateList();
    mode = kList;
    selectedName = entryText->text;
    showRow(selectedName);
    profile->SelectProfile(renamingCurrent ? selectedName : wasCurrent);
    if (renamingCurrent) SaveLastProfile();
  } else if (k == kCancel) {
    mode = kList;
  }
}

void TProfileLoader::updateDeleteConfirm() {
  int32_t k = confirmMenu->State();
  // Escape is read every frame and wins over Enter.
  if (KeyHit(kEnter)) k = kOk;
  if (KeyHit(kEscape)) k = kCancel;
  if (g_changeWaitsForTheDisk) k = kOk;
  if (k == kOk) {
    if (!profile || profile->profiles->Count() <= 1) return;
    if (ChangeWaitsForTheDisk(selectedName)) return;
    const String wasCurrent = currentName();
    const bool deleted = profile->DeleteProfile(selectedName) != 0;
    UpdateList();
    if (deleted && selectedName == wasCurrent) {
      // The loaded game belonged to the deleted player: the new current profile takes over.
      LoadProfile();
      SaveLastProfile();
    } else {
      profile->SelectProfile(wasCurrent);
    }
    mode = kList;
    selectedName = currentName();
    showRow(selectedName);
  } else if (k == kCancel) {
    mode = kList;
  }
}

int32_t TProfileLoader::updateFirstRun() {
  bool confirmed = ProfileBeingWritten();
  if (!confirmed) {
    confirmed = UpdateText(okMenu->State() != 0) && entryValid();
    centreEntry();
  }
  if (confirmed) {
    if (!createProfileFromEntry()) return 0;
    LoadProfile();
    SaveLastProfile();
    mode = kList;
    return 1;
  }
  return 0;
}

void TProfileLoader::updateMessage() {
  if (KeyHit(kEnter)) {
    mode = kList;
  } else if (okMenu->State() != 0) {
    mode = kList;
  }
}

int32_t TProfileLoader::confirmChoice(int32_t chosen) {
  // OK waits behind the letters typed before it, as Enter does; Cancel does not wait.
  const bool confirmed = UpdateText(chosen == kOk);
  centreEntry();
  int32_t k = confirmed ? kOk : 0;
  if (chosen == kCancel) k = kCancel;
  // Escape is read every frame and wins over OK.
  if (KeyHit(kEscape)) k = kCancel;
  return k;
}

// ---- The entry -------------------------------------------------------------------------------

void TProfileLoader::openEntry(int32_t newMode, const String& text) {
  mode = newMode;
  entryText->text = text;
  notSaved = 0;
  FlushKeys();
  typed.clear();
}

void TProfileLoader::centreEntry() {
  entryText->dim->x = kLoaderCentreX - entryText->Width() / 2.0f;
}

bool TProfileLoader::UpdateText(bool okClicked) {
  // What came since the last frame queues behind what still waits, in the order it was typed.
  // Enter takes its place there: at the key's own character where the system gives it one, else
  // after the characters that came with it. A click on OK is the same choice as Enter and waits
  // the same way: a name that arrives whole (an input method's word, an on-screen keyboard) in
  // the click's frame or just before it is taken whole.
  bool enter = KeyHit(kEnter) != 0;
  for (int c = GetChar(); c != 0; c = GetChar()) {
    if (c != kEnter) {
      queueTyped(c);
    } else if (enter) {
      queueTyped(kEnter);
      enter = false;
    }
  }
  if (enter || okClicked) queueTyped(kEnter);
  if (typed.empty()) return false;
  const int c = typed.front();
  typed.pop_front();
  if (c == kEnter) return true;
  String& entry = entryText->text;
  const Typing typing = TypingOf(c, entry.size(), maxNameLength);
  if (typing == Typing::kNothing) return false;
  if (typing == Typing::kErases) entry.pop_back();
  if (typing == Typing::kAppends) {
    entry.push_back(static_cast<char16_t>(c));
    entry = Lower(entry);
  }
  recomputeNameExists();
  return false;
}

void TProfileLoader::queueTyped(int c) {
  // Enter, the key's or OK's, always joins: the choice is never lost. One right behind another
  // would find the same entry and give the same answer.
  if (c == kEnter) {
    if (typed.empty() || typed.back() != kEnter) typed.push_back(kEnter);
    return;
  }
  if (static_cast<int64_t>(typed.size()) >= 2 * static_cast<int64_t>(maxNameLength)) return;
  size_t length = entryText->text.size();
  for (int waiting : typed)
    if (waiting != kEnter) length = LengthAfter(TypingOf(waiting, length, maxNameLength), length);
  switch (TypingOf(c, length, maxNameLength)) {
    case Typing::kNothing:
      return;
    case Typing::kRefused:
      // Only the flags are recomputed then, as every character waiting before it does, unless
      // an Enter (which may set them) comes between.
      if (!typed.empty() && typed.back() != kEnter) return;
      break;
    default:
      break;
  }
  typed.push_back(c);
}

void TProfileLoader::recomputeNameExists() {
  nameExists = 0;
  notSaved = 0;
  for (const String& name : allNames)
    if (name == entryText->text) nameExists = 1;
}

bool TProfileLoader::entryValid() const { return nameExists == 0 && !entryText->text.empty(); }

bool TProfileLoader::createProfileFromEntry() {
  if (!g_onItsWay) {
    auto asked = std::make_shared<ProfileOnItsWay>();
    g_onItsWay = asked;
    MakeNewProfile(entryText->text, [asked](int32_t answer) {
      asked->answer = answer;
      asked->answered = true;
    });
  }
  if (!g_onItsWay->answered) return false;
  const int32_t answer = g_onItsWay->answer;
  g_onItsWay.reset();
  // The manager refuses a name another file of the folder already has, or one it cannot use
  // as a file name: the entry stays open and nothing is loaded or remembered.
  if (currentName() == entryText->text && profile && profile->current) return true;
  // A file that could not be written is no fault of the name: the entry stays open and may be
  // confirmed again once the folder takes files.
  if (answer == TProfileManager::kNotWritten) {
    notSaved = 1;
    return false;
  }
  nameExists = 1;
  return false;
}

void TProfileLoader::UpdateList() {
  allNames.clear();
  TListPtr<String> names = profile ? profile->GetProfilesList() : nullptr;
  if (names)
    for (const String& name : *names) allNames.push_back(name);
  // The panel holds ten rows above its buttons, as many as New lets the screen make; profiles
  // made by hand beyond them scroll into the rows, which show the selected profile, or the
  // current one when the selection is gone.
  const bool selectionListed =
      std::find(allNames.begin(), allNames.end(), selectedName) != allNames.end();
  showRow(selectionListed ? selectedName : currentName());
}

void TProfileLoader::showRow(const String& name) {
  const auto at = std::find(allNames.begin(), allNames.end(), name);
  const int32_t count = static_cast<int32_t>(allNames.size());
  const int32_t keep = at == allNames.end() ? firstRow : static_cast<int32_t>(at - allNames.begin());
  firstRow = FirstRowKeeping(firstRow, keep, count, kRowsShown);
  placeRows();
}

void TProfileLoader::placeRows() {
  nameTexts->Clear();
  rowNames.clear();
  const size_t first = static_cast<size_t>(std::max(firstRow, 0));
  const size_t rows = static_cast<size_t>(kRowsShown);
  for (size_t i = first; i < allNames.size() && i < first + rows; ++i) {
    const float y = kFirstNameY + kNameSpacing * static_cast<float>(i - first);
    TextPtr t = CreateText(ShownName(allNames[i], font, kNameWidth),
                           CreateDim(kLoaderCentreX, y, 0, 0, 0, 1, 1, 0), TextFont(font), 1.0f, 0,
                           0, 0);
    t->dim->x -= t->Width() / 2.0f;
    nameTexts->AddLast(t);
    rowNames.push_back(allNames[i]);
  }
}

String TProfileLoader::currentName() const {
  return profile && profile->current ? profile->current->name : String();
}

// ---- Drawing ---------------------------------------------------------------------------------

void TProfileLoader::Draw() {
  Cls();
  SetBlend(ALPHABLEND);
  SetTransform(0.0f, 1.0f, 1.0f);
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
  if (titlePicture) DrawImage(titlePicture(), 0, 0, 0);
  if (mode == kFirstRun) {
    fadeAlpha += kLoaderFadeStep;
    if (fadeAlpha > 1.0f) fadeAlpha = 1.0f;
    SetAlpha(fadeAlpha);
    for (const TextPtr& t : namePrompt) t->alpha = fadeAlpha;
  }
  if (optionsWindow)
    DrawImage(optionsWindow->background, static_cast<float>(optionsWindow->x),
              static_cast<float>(optionsWindow->y), 0);
  drawContent();
  UpdateSparks();
  if (mouse) mouse->Draw();
  Flip(-1);
  PollSystem();
}

void TProfileLoader::drawContent() {
  switch (mode) {
    case kList:
      listMenu->Draw(1.0f);
      drawNameList();
      break;
    case kNewName:
    case kRename:
      confirmMenu->Draw(1.0f);
      drawEntry(namePrompt, nameExists == 1);
      break;
    case kDeleteConfirm:
      confirmMenu->Draw(1.0f);
      drawEntry(deletePrompt, false);
      break;
    case kFirstRun:
      okMenu->Draw(1.0f);
      drawEntry(namePrompt, nameExists == 1);
      break;
    case kLastProfile:
      okMenu->Draw(1.0f);
      for (const TextPtr& t : lastProfileMessage) t->Draw();
      break;
    case kProfileLimit:
      okMenu->Draw(1.0f);
      for (const TextPtr& t : limitMessage) t->Draw();
      break;
    default:
      break;
  }
}

void TProfileLoader::drawNameList() {
  const ImagePtr bar = optionsWindow ? optionsWindow->buttonGlow : nullptr;
  size_t row = 0;
  for (const TextPtr& t : *nameTexts) {
    if (rowNames[row++] == selectedName) {
      SetColor(kBarRed, kBarGreen, kBarBlue);
      SetAlpha(kBarAlpha);
      const float barWidth = static_cast<float>(ImageWidth(bar));
      const float sx = barWidth > 0.0f ? t->Width() / barWidth * kBarWidthFactor : 0.0f;
      SetScale(sx, kBarHeightScale);
      DrawImage(bar, kLoaderCentreX, t->dim->y + kBarDy, 0);
      SetAlpha(1.0f);
      SetScale(1.0f, 1.0f);
    }
    t->Draw();
    SetColor(255, 255, 255);
  }
  if (arrows) arrows->Draw(firstRow, static_cast<int32_t>(allNames.size()), kRowsShown);
}

void TProfileLoader::drawEntry(const std::array<TextPtr, 2>& prompt, bool warn) {
  // The name as the font shows it, within the panel: a name typed here is shown as typed, one
  // made by hand (to rename or delete) may need its capitals lowered or its length cut.
  const String name = entryText->text;
  const float x = entryText->dim->x;
  entryText->text = ShownName(name, font, kNameWidth);
  entryText->dim->x = kLoaderCentreX - entryText->Width() / 2.0f;
  SetColor(kBarRed, kBarGreen, kBarBlue);
  entryText->Draw();
  entryText->text = name;
  entryText->dim->x = x;
  SetColor(255, 255, 255);
  for (const TextPtr& t : prompt) t->Draw();
  if (notSaved == 1) {
    notSavedText->Draw();
  } else if (warn) {
    nameExistsText->Draw();
  }
}

void TProfileLoader::UpdateSparks() {
  constexpr int32_t kLight = 1;
  // Each spark's gate (and side) is drawn first, then its values, the last argument first.
  if (Rand(0, 1) == 1) {
    const int32_t blue = Rand(100, 200);
    const int32_t green = Rand(100, 200);
    const int32_t red = Rand(150, 200);
    const int32_t life = Rand(20, 50);
    const float scale = static_cast<float>(Rnd(0.3, 0.6));
    SparkPtr s = TSpark::Create(sparkImages[0], 395, 46, scale, life, red, green, blue, kLight, 0);
    const float vy = static_cast<float>(Rnd(-0.7, 0.2));
    const float vx = static_cast<float>(Rnd(-0.5, 0.5));
    s->setVelocity(vx, vy);
  }
  // Then the title's own two: a slow spark over the picture now and then, one at the cursor.
  EmitTitleBurstSpark();
  EmitCursorSpark();
  TSpark::UpdateAll();
}
