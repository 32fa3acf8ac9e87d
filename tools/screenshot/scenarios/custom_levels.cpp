// A player's own levels: a board of the whole 15 x 15 grid in a time-attack game and in the
// level selector's preview, the notices of the level selector's Play on custom levels it refuses
// (each over the selector), and the summary of a time-attack game on a level that deals nothing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "services/data_folders.h"
#include "services/mouse.h"
#include "services/save_notices.h"
#include "game/levels/level_manager.h"
#include "game/levels/points_manager.h"
#include "play/game_modes.h"
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "profiles/hiscores.h"
#include "program/title_screen.h"
#include "scenario.h"
#include "screens/menu/board_selector.h"
#include "screens/menu/menu_keys.h"
#include "screens/menu/options_window.h"
#include "screens/popups/notice_popup.h"
#include "support/board_game.h"

namespace custom_level_scenes {

// `height` board rows of `width` cells.
std::vector<std::string> Rows(int width, int height) {
  return std::vector<std::string>(static_cast<size_t>(height), std::string(width, '1'));
}

const char* const kLevelKeys =
    "    Number = 7\n    AvailableRunes = \"1 2 3 4\"\n    AvailableBlocks = \"1 2 3 4 5\"\n"
    "    AvailableSpells = \"\"\n    PetrifyTime = 600000\n    Time = 120\n"
    "    SpheresColors = \"1 2 3 4 0\"\n    SpheresCapacities = \"20 20 20 20 0\"\n";

// The text of a level file with `keys` in its Settings::Level and the board `rows`, as many as
// given ("1" a cell, "0" a hole).
std::string LevelText(const std::vector<std::string>& rows, const std::string& keys = kLevelKeys) {
  std::string text = "Settings {\n  Level {\n" + keys + "  }\n}\nBoard {\n";
  for (size_t k = 0; k < rows.size(); ++k) {
    std::string line;
    for (size_t c = 0; c < rows[k].size(); ++c) line += std::string(c ? " " : "") + rows[k][c];
    text += "  Line" + std::to_string(k + 1) + " = \"" + line + "\"\n";
  }
  return text + "}\n";
}

// The title's frames over the selector: its picture, the window with the preview, the cursor;
// the title acts on the selector's clicks and shows the notices they leave waiting.
void HostSelector(int frames) {
  for (int i = 0; i < frames; ++i) {
    PollSystem();
    mouse->fetchState();
    screenshot::DrawWholeScreen(titleScreen->titleImage);
    optionsWindow->Update();
    optionsWindow->Draw();
    mouse->Draw();
    Flip(-1);
    titleScreen->runCommands();
    if (NoticesWaiting()) ShowWaitingNotices();
  }
}

// The time-attack selector as the title opens it, over the given custom levels (name, text);
// true when the screen opened.
bool OpenSelector(const std::vector<std::pair<std::string, std::string>>& customLevels) {
  if (!Graphics(800, 600, 0, 60, 0)) return false;
  test_support::MakeBoardGame("Morwen");
  titleScreen->loadGfx();
  const std::string folder = myDocsFolder + "/custom-levels";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& [name, text] : customLevels) SaveText(FromUtf8(text), folder + "/" + name);
  optionsWindow->SetState(TOptionsWindow::kModes, 1, TOptionsWindow::kOriginX,
                          TOptionsWindow::kOriginY);
  optionsWindow->alpha = 1.0f;
  optionsWindow->result = menu_keys::kTimeAttack;
  titleScreen->runCommands();
  return true;
}

// Selects the entry of the list that ends in `name` (a shipped level's name, or "/" and a custom
// level's) and shows its preview at once.
void Select(const std::string& name) {
  for (int32_t k = 0; k < boardSelector->levels->Count(); ++k)
    if (ToUtf8(boardSelector->levels->ValueAtIndex(k)).ends_with(name))
      boardSelector->selectedIndex = k;
  boardSelector->LoadMiniBoard();
  boardSelector->previewAlpha = 1.0f;
}

int In(int frames) { return headless::FrameNumber() + frames; }

}  // namespace custom_level_scenes

namespace scenes = custom_level_scenes;

SCENARIO("custom-board-full", "a time-attack game on a custom board of the whole 15 x 15 grid: "
                              "the board and its frame inside the screen") {
  if (!Graphics(800, 600, 0, 60, 0)) return;
  test_support::MakeBoardGame("Morwen");
  const std::string path =
      test_support::WriteLevelFile("full.tsc", scenes::kLevelKeys, scenes::Rows(15, 15));
  headless::MouseMoveAt(scenes::In(2), 120, 560);
  ctx.capture(scenes::In(40), "board-15x15.png");
  headless::CloseRequestAt(scenes::In(41));
  goTimeAtack(FromUtf8(path));
}

SCENARIO("custom-board-previews", "the selector's preview of a custom board of the whole 15 x 15 "
                                  "grid, and of the shipped board of 15 x 13 cells") {
  if (!scenes::OpenSelector({{"full.tsc", scenes::LevelText(scenes::Rows(15, 15))}})) return;
  headless::MouseMoveAt(scenes::In(2), 600, 560);
  for (const auto& [entry, picture] :
       {std::pair<std::string, std::string>{"/full.tsc", "preview-custom-15x15.png"},
        {"level_timed_09.tsc", "preview-timed-09.png"}}) {
    scenes::Select(entry);
    ctx.capture(scenes::In(3), picture);
    scenes::HostSelector(3);
  }
}

SCENARIO("custom-level-refusals",
         "the time-attack selector's Play on custom levels it refuses: a level without a Board "
         "group and AvailableBlocks, one without runes, one of unknown blocks, one dealing runes "
         "without pictures, one of 99 rows, one without a free cell; each notice over the "
         "selector") {
  const std::string keys = "    Number = 7\n    Time = 60\n";
  const auto lists = [&](const std::string& runes, const std::string& shapes) {
    return keys + "    AvailableRunes = \"" + runes + "\"\n    AvailableBlocks = \"" + shapes +
           "\"\n";
  };
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"no-board-no-blocks.tsc",
       "Settings {\n  Level {\n" + keys + "    AvailableRunes = \"1 2\"\n  }\n}\n"},
      {"no-runes.tsc", scenes::LevelText(scenes::Rows(8, 8), lists("", "1 2 3"))},
      {"unknown-blocks.tsc", scenes::LevelText(scenes::Rows(8, 8), lists("1 2", "77 88"))},
      {"runes-without-pictures.tsc", scenes::LevelText(scenes::Rows(8, 8), lists("1 2 31", "1 2"))},
      {"99-rows.tsc", scenes::LevelText(scenes::Rows(15, 99), lists("1 2", "1 2"))},
      {"no-free-cell.tsc", scenes::LevelText(std::vector<std::string>(15, std::string(15, '0')),
                                             lists("1 2", "1 2"))}};
  if (!scenes::OpenSelector(refused)) return;
  for (const auto& [name, text] : refused) {
    scenes::Select("/" + name);
    const int first = headless::FrameNumber();
    headless::MouseMoveAt(first + 2, 280, 310);
    headless::MouseClickAt(first + 4, 1);
    ctx.capture(first + 30, "refused-" + name.substr(0, name.size() - 4) + ".png");
    headless::MouseMoveAt(first + 32, 400, 407);
    headless::MouseClickAt(first + 34, 1);
    scenes::HostSelector(12);
  }
}

SCENARIO("time-attack-nothing-to-deal",
         "a time-attack game on a level without a Board group and without AvailableBlocks (a "
         "saved game of a level changed since), left alone until its minute is up: its summary "
         "once the bonus is counted") {
  if (!Graphics(800, 600, 0, 60, 0)) return;
  test_support::MakeBoardGame("Morwen");
  const std::string path = myDocsFolder + "/nothing-to-deal.tsc";
  SaveText(FromUtf8("Settings {\n  Level {\n    Number = 7\n    AvailableRunes = \"1 2 3\"\n"
                    "    Time = 60\n  }\n}\n"),
           path);
  bool shown = false;
  ctx.onFrame([&](int frame) {
    if (points->levelActive != 0 || level->summaryPhase != 8) return;
    if (!shown) {
      shown = true;
      ctx.capture("time-attack-nothing-to-deal.png");
      std::printf("summary: %d points\n", points->levelPoints);
    }
    if (frame % 4 == 0) headless::MouseClickAt(frame + 1, 1);
  });
  headless::MouseMoveAt(headless::FrameNumber() + 2, 400, 300);
  goTimeAtack(FromUtf8(path));
  std::printf("after the game: %d hiscore entries\n", hiscore->scores->Count());
}
