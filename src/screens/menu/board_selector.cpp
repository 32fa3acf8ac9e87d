// The level lists, the selection and the preview of the level selector (see the header).
#include "screens/menu/board_selector.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "services/data_folders.h"
#include "services/save_notices.h"
#include "datafiles/bca_archive.h"
#include "datafiles/tsc_file.h"
#include "game/board/board_manager.h"
#include "game/levels/level_manager.h"
#include "game/pieces/blocks_manager.h"
#include "game/pieces/rune_manager.h"
#include "platform/common/errors.h"
#include "platform/files/files.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "profiles/profile_manager.h"
#include "toolkit/string_utils.h"

BoardSelectorPtr boardSelector;

namespace {

const char* const kSettingsArchive = "data/settings_lp.bca";
const char16_t* const kRevealedLevels = u"revealedLevels";
const char16_t* const kFileNameKey = u"FileName";
// The words of the notice of a level the selector cannot start: the first line, then the entry,
// then why.
const char16_t* const kCannotPlayLevel = u"This level can't be played:";
const char16_t* const kCannotLoadLevel = u"It can't be read as a level file.";
const char16_t* const kNoBoardToPlay = u"Its board has no free cell to play on.";
const char16_t* const kNoBlocksToDeal = u"Its AvailableBlocks names no block to deal.";
const char16_t* const kNoRunesToDeal = u"Its AvailableRunes names no rune to deal.";

// The preview: 13 pixels a cell, so the board's 32-pixel pictures are drawn at 13/32, with the
// middle of the level's used cells on this screen point.
constexpr int32_t kPreviewCellSize = 13;
constexpr float kPreviewScale = 0.40625f;
constexpr int32_t kPreviewMiddleX = 490;
constexpr int32_t kPreviewMiddleY = 370;
// One fade step a drawn frame, not scaled by the frame time: in from 0 in 10 steps (to
// 1.0000001 in single precision), out in 11.
constexpr float kFadeStep = 0.1f;
// The steps of the next and previous five buttons.
constexpr int32_t kLongStep = 5;

// The "FileName" of every top-level group of a list file, in file order. The value is looked up
// by the group's name, so groups that share a name all give the first one's value, and a group
// without the key gives "".
void AddListFile(TList<String>& levels, const char16_t* listFile) {
  TSCFilePtr tsc = CreateTSCFile();
  // A list file missing from the archive adds nothing.
  LoadTSCFileBB(tsc, bundleDir + kSettingsArchive, listFile);
  TListPtr<TSCGroupPtr> groups = GetTSCGroupList(tsc, u"");
  for (const TSCGroupPtr& group : *groups)
    levels.AddLast(GetTSCStringKey(tsc, group->name, kFileNameKey, 0));
}

// Every entry of the custom-levels folder but "." and "..", whatever its kind, as a full path in
// listing order. The folder is never created here; without it nothing is added.
void AddCustomLevels(TList<String>& levels) {
  const std::string folder = CustomLevelsFolder();
  DirPtr dir = ReadDir(folder);
  if (!dir) return;
  for (std::string name = NextFile(dir); !name.empty(); name = NextFile(dir))
    if (name != "." && name != "..") levels.AddLast(FromPath(folder + "/" + name));
  CloseDir(dir);
}

// Reads the level file of a list entry: the archive entry of that name, else the plain file.
// Raises TextError when neither gives a level (the plain file's reader opens regular files only).
void ReadLevelFile(const TSCFilePtr& tsc, const String& name) {
  if (LoadTSCFileBB(tsc, bundleDir + kLevelArchive, name) == 1) return;
  LoadPlainLevelFile(tsc, name);
}

// ---- What Play refuses ------------------------------------------------------------------------

// The play screen shows the whole 15 x 15 grid inside the board's frame (cells of 32 pixels
// centred on (492, 300), the frame from 220 to 764 across and 28 to 572 down), so any board
// within the grid fits; what a level file lays past it has no cell to be drawn in.
const char16_t* const kPastTheGrid[] = {u"Its board goes past the 15 x 15 cells",
                                       u"that the screen shows."};

const char16_t* const kLevelSettingsGroup = u"Settings::Level";

// Whether a group of the level lays anything past the grid: in a row key "Line" + a number
// outside 1 .. 15, or past a row's fifteenth item, a cell (Board: not 0) or a rune (Runes, when
// read: above 0).
bool ReachesPastTheGrid(const TSCFilePtr& tsc, const String& group) {
  const bool runeLayer = group == u"Runes";
  if (runeLayer && GetTSCStringKey(tsc, group, u"Read", 0) != u"1") return false;
  const TListPtr<TSCKeyPtr> keys = GetTSCKeyList(tsc, group);
  // Keys of one name all read as the first of them: each name is looked at once, or a file of
  // countless repeats of a long row would cost its size times their number.
  std::unordered_set<String> seen;
  for (const TSCKeyPtr& key : *keys) {
    if (key->name.size() < 5 || !TSCSameName(key->name.substr(0, 4), u"Line")) continue;
    const String number = key->name.substr(4);
    if (number.find_first_not_of(u"0123456789") != String::npos) continue;
    if (!seen.insert(Lower(key->name)).second) continue;
    const int64_t row = ToLong(number);
    const TListPtr<String> items = splitString(GetTSCStringKey(tsc, group, key->name, 0), u" ");
    int32_t column = 0;
    for (const String& item : *items) {
      const int32_t value = ToInt(item);
      const bool laid = runeLayer ? value > 0 : value != 0;
      if (laid && (row < 1 || row > kBoardCells || column >= kBoardCells)) return true;
      ++column;
    }
  }
  return false;
}

// Whether the rune number `id` has a picture to draw (0 and below are no rune: an empty cell).
bool RuneHasPicture(int32_t id) { return runes && runes->_findRuneByID(FromInt(id)) != nullptr; }

// Why the level file can't be played, as the notice's lines; none when it can. `shape` is the
// board the level starts on.
std::vector<String> PlayProblem(const TSCFilePtr& tsc, TBoardManager& shape) {
  if (ReachesPastTheGrid(tsc, u"Board") || ReachesPastTheGrid(tsc, u"Runes"))
    return {kPastTheGrid[0], kPastTheGrid[1]};
  if (shape.freeCells() <= 0.0f) return {kNoBoardToPlay};
  for (const BoardLayer::value_type& column : shape.runeIds)
    for (int32_t id : column)
      if (id > 0 && !RuneHasPicture(id))
        return {u"Rune " + FromInt(id) + u" on its board has no picture."};

  // A block is dealt from a shape with a cell, filled with runes of pictures; a rune number of
  // 0 or below leaves its cell empty, one without a picture would show as a dark blob.
  bool shapeToDeal = false;
  const TListPtr<String> shapeIds =
      splitString(GetTSCStringKey(tsc, kLevelSettingsGroup, u"AvailableBlocks", 0), u" ");
  for (const String& id : *shapeIds) {
    const BlockPtr block = blocks ? blocks->_findBlockByID(id) : nullptr;
    if (!block) continue;
    for (const BlockGrid::value_type& column : block->cells)
      for (int32_t cell : column) shapeToDeal = shapeToDeal || cell != 0;
  }
  if (!shapeToDeal) return {kNoBlocksToDeal};
  bool runeToDeal = false;
  const TListPtr<String> runeIds =
      splitString(GetTSCStringKey(tsc, kLevelSettingsGroup, u"AvailableRunes", 0), u" ");
  for (const String& item : *runeIds) {
    const int32_t id = ToInt(item);
    if (id <= 0) continue;
    if (!RuneHasPicture(id)) return {u"It deals rune " + FromInt(id) + u", which has no picture."};
    runeToDeal = true;
  }
  if (!runeToDeal) return {kNoRunesToDeal};
  return {};
}

// Tells the player why the entry `name` can't be played: a notice over the selector, and a line
// on standard output.
void RefusePlay(const String& name, const std::vector<String>& why) {
  std::vector<String> lines = {kCannotPlayLevel};
  for (String& line : PathLines(ToPath(name))) lines.push_back(std::move(line));
  lines.push_back(u"");
  String said;
  for (const String& line : why) {
    lines.push_back(line);
    said += (said.empty() ? u"" : u" ") + line;
  }
  Print(u"Can't play level " + name + u": " + said);
  NoteForPlayer(std::move(lines));
}

}  // namespace

// ---- Lists -----------------------------------------------------------------------------------

void TBoardSelector::LoadList(int32_t kind) {
  levels->Clear();
  mode = kind;
  if (kind == kQuestLevels) {
    TListPtr<String> revealed = profile ? profile->GetList(kRevealedLevels) : nullptr;
    if (revealed)
      for (const String& name : *revealed) levels->AddLast(name);
  } else if (kind == kTimedLevels || kind == kEndlessLevels) {
    AddListFile(*levels, kind == kTimedLevels ? u"timedLevels.tsc" : u"endlessLevels.tsc");
    AddCustomLevels(*levels);
  }
  selectedIndex = 0;
}

int32_t TBoardSelector::AddLevel(const String& name) {
  TListPtr<String> revealed = profile ? profile->GetList(kRevealedLevels) : nullptr;
  // No current profile: nowhere to keep the list.
  if (!revealed) return 0;
  for (const String& known : *revealed)
    if (known == name) return 0;
  revealed->AddLast(name);
  profile->SetList(kRevealedLevels, revealed, 1);
  return 1;
}

// ---- Selection -------------------------------------------------------------------------------

void TBoardSelector::step(int32_t by) {
  const int32_t n = levels->Count();
  selectedIndex += by;
  if (selectedIndex > n - 1) selectedIndex -= n;
  if (selectedIndex < 0) selectedIndex += n;
  reloadPending = 1;
}

void TBoardSelector::nextLevel() {
  if (!levels->IsEmpty()) step(1);
}

void TBoardSelector::PrevLevel() {
  if (!levels->IsEmpty()) step(-1);
}

void TBoardSelector::NextLevel5() {
  if (levels->Count() > kLongStep) step(kLongStep);
}

void TBoardSelector::PrevLevel5() {
  if (levels->Count() > kLongStep) step(-kLongStep);
}

String TBoardSelector::SelectedLevelName() {
  if (levels->IsEmpty()) return String();
  return levels->ValueAtIndex(selectedIndex);
}

bool TBoardSelector::CanPlaySelected() {
  if (levels->IsEmpty()) return true;
  const String name = SelectedLevelName();
  TSCFilePtr tsc = CreateTSCFile();
  try {
    ReadLevelFile(tsc, name);
  } catch (const TextError&) {
    RefusePlay(name, {kCannotLoadLevel});
    return false;
  }
  // The board the game would start on, built apart from the global one, which holds the preview.
  TBoardManager shape;
  shape.loadBoard(tsc);
  shape.loadRunes(tsc);
  const std::vector<String> problem = PlayProblem(tsc, shape);
  if (problem.empty()) return true;
  RefusePlay(name, problem);
  return false;
}

// ---- Preview ---------------------------------------------------------------------------------

void TBoardSelector::resetParams() {
  if (board) {
    board->cellSize = kPreviewCellSize;
    board->scale = kPreviewScale;
    board->alpha = 1.0f;
  }
  previewAlpha = 0.0f;
}

void TBoardSelector::LoadMiniBoard() {
  previewBuilt_ = false;
  if (levels->IsEmpty() || !board) return;
  const String name = SelectedLevelName();
  TSCFilePtr tsc = CreateTSCFile();
  try {
    ReadLevelFile(tsc, name);
    board->loadBoard(tsc);
    board->loadRunes(tsc);
    board->loadFrame(tsc);
    board->buildFrame();
    // On the picture the game will play the level on: the one of the level's own number, as
    // the level loader reads it, whatever game was played before. The level manager keeps the
    // number of the level last loaded for play, for the game in progress.
    board->createSmallBoardImage(GetTSCWholeNumberKey(tsc, kLevelSettingsGroup, u"Number", 0));
    resetParams();
    board->originX = kPreviewMiddleX - board->GetMiddleX();
    board->originY = kPreviewMiddleY - board->GetMiddleY();
    previewBuilt_ = true;
  } catch (const TextError&) {
    // No preview of this entry, and no message: the steps done so far stay as they are.
  }
}

void TBoardSelector::DrawMiniBoard() {
  SetColor(255, 255, 255);
  if (board) {
    board->alpha = previewAlpha;
    if (previewBuilt_) board->DrawSmall();
  }
  // The frame's picture used the opacity from before this step, so it is never negative.
  if (reloadPending != 0) {
    previewAlpha = previewAlpha - kFadeStep;
    if (previewAlpha < 0.0f) {
      reloadPending = 0;
      LoadMiniBoard();
      previewAlpha = 0.0f;
    }
  } else if (previewAlpha < 1.0f) {
    previewAlpha = previewAlpha + kFadeStep;
  }
}
