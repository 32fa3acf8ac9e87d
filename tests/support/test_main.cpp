// Every test: a fresh $HOME, the game folder as working directory, headless platform. A process
// may run several tests one after the other (a suite's short tests run in one process): each
// test gets a home of its own, made as it starts and removed as it ends, and the headless
// platform as a process just started has it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/build_facts.h"
#include "support/fresh_game.h"
#include "support/game_fixtures.h"
#include "platform/common/app_identity.h"
#include "platform/headless/headless.h"
#include "datafiles/bca_archive.h"
#include "platform/process/system.h"
#include "profiles/hiscores.h"
#include "profiles/profile_manager.h"
#include "services/custom_file_notices.h"
#include "services/data_folders.h"
#include "services/delta_time.h"
#include "services/graphics_mode.h"
#include "services/mouse.h"
#include "services/options.h"
#include "services/save_notices.h"
#include "services/sfx.h"
#include "services/song_manager.h"
#include "support/test_support.h"
#include "program/layer_links.h"

namespace {
std::string g_home;
int g_testsStarted = 0;
// The archives' marker as the executable holds it (a test may write over it).
char g_builtMarker[sizeof SingleFileMarker];
}

namespace test_support {
const std::string& TempHome() { return g_home; }
int TestsStartedInThisProcess() { return g_testsStarted; }
std::string GameDir() { return build_facts::kGameDir; }
std::string SourceDir() { return build_facts::kSourceDir; }
}  // namespace test_support

namespace {
class FreshHomeForEachTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    ++g_testsStarted;
    char tmpl[] = "/tmp/mirethorn-test-XXXXXX";
    if (!mkdtemp(tmpl)) {
      std::perror("mkdtemp");
      std::abort();
    }
    g_home = tmpl;
    setenv("HOME", tmpl, 1);
    // The game's, the services' and the player's files' objects as a process starts: none made
    // yet. (Let go before the platform restarts: what they let go of is still there.)
    FreshGame();
    TDeltaTime::DeltaTList = nullptr;
    deltaTime = nullptr;
    delta = 0.0;
    mouse = nullptr;
    options = nullptr;
    saveToProfile = 0;
    soundQueue = nullptr;
    globalSnd = nullptr;
    songManager = nullptr;
    profile = nullptr;
    hiscore = nullptr;
    bundleDir.clear();
    // The platform as a process just started has it: what the test before left (its screen,
    // sounds, script, clock, recorded boxes, injected failures, the saver's states of files and
    // the locks it held) goes, and the game folder is the working folder again.
    headless::Restart();
    if (chdir(build_facts::kGameDir) != 0) {
      std::perror("chdir to the game folder");
      std::abort();
    }
    // The game's start as a process begins it: the user folder of this home not looked for
    // yet, no screen mode chosen, no notice waiting or told, the archives' marker as built.
    ForgetDataFolders();
    ForgetSaveNotices();
    ForgetCustomFileNotices();
    ForgetUnreadableProfilesTold();
    gfxDriverSet = 0;
    std::memcpy(SingleFileMarker, g_builtMarker, sizeof SingleFileMarker);
    AppFile.clear();
    // The peak of resident memory a test measures is its own, as in a process of its own.
    test_support::ResetPeakResident();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::error_code ec;
    std::filesystem::remove_all(g_home, ec);
  }
};
}  // namespace

int main(int argc, char** argv) {
  LinkLayers();
  testing::InitGoogleTest(&argc, argv);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::error_code ec;
  std::filesystem::create_directories(build_facts::kGameDir, ec);
  if (chdir(build_facts::kGameDir) != 0) {
    std::perror("chdir to the game folder");
    return 1;
  }
  headless::Enable();
  std::memcpy(g_builtMarker, SingleFileMarker, sizeof SingleFileMarker);
  NoteTheGameAsBuilt();
  testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeForEachTest);
  return RUN_ALL_TESTS();
}
