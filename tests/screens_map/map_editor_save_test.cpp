// The map editor's save of the map file: silent, a failure that keeps the old file and says
// so, and presses made before the map opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "map_fixtures.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "support/test_support.h"

namespace {

using map_test::MapEditor;
using test_support::Output;

class MapEditorSave : public MapEditor {
 protected:
  void SetUp() override {
    MapEditor::SetUp();
    // A working folder of its own, with a data folder and an earlier map file.
    folder = std::filesystem::path(test_support::TempHome()) / "work";
    std::filesystem::create_directories(folder / "data");
    ASSERT_TRUE(ChangeDir(folder.string()));
    ASSERT_TRUE(SaveText(S("old"), kMapEditorFile));
    map->AddLevel(1, 1, 1, 10, 20);
    AddStage(1, 0, 0);
    map->currentLevel = 1;
  }
  static std::string MapFileText() { return ToUtf8(LoadText(kMapEditorFile)); }
  std::filesystem::path folder;
};

TEST_F(MapEditorSave, SWritesTheMapFileSilently) {
  Press(KEY_S, 2);
  EXPECT_EQ(Output([] { Steps(1); }), "");
  EXPECT_EQ(MapFileText(), ToUtf8(map->editorStore()->SaveToText()));
}

TEST_F(MapEditorSave, AFailedSaveKeepsTheOldFileAndSaysSo) {
  // The map's text cannot be written whole, whoever runs the test (a folder's permissions do
  // not stop root).
  const std::string oldMap = "data/old-map.tsc";
  std::ofstream(oldMap) << "old";
  ASSERT_GT(map->editorStore()->SaveToText().size(), 128u);
  EXPECT_EQ(test_support::OutputWithFileSizeLimit(
                128, [&] { EXPECT_FALSE(map->saveMap(oldMap)); }),
            "The map could not be saved to " + oldMap + "\n");
  EXPECT_EQ(ToUtf8(LoadText(oldMap)), "old");
  // No data folder at all.
  std::filesystem::remove_all(folder / "data");
  Press(KEY_S);
  EXPECT_EQ(Output([] { Steps(1); }), "The map could not be saved to data/map.tsc\n");
}

TEST_F(MapEditorSave, PressesMadeBeforeTheMapOpenedDoNothing) {
  map->AddLevel(2, 1, 1, 30, 20);
  Press(KEY_S);
  Press(KEY_K);
  Press(KEY_2);
  ClickInPass(20, 400, 300);
  ShowWith(0);
  EXPECT_EQ(MapFileText(), "old");
  EXPECT_EQ(map->levels->First()->kind, 1);
  EXPECT_EQ(map->currentLevel, 1);
}

}  // namespace
