// The game on a home whose file system keeps no file modes nor owners and has no flush to give
// (every chmod, chown and fsync refused, as the library loaded first makes it): it saves as
// anywhere else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fork_ready.h"
#include "support/build_facts.h"
#include "platform/files/files.h"
#include "support/process_fixtures.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A first start makes the player "ann" at the name entry, enters the map and closes: the start
// makes the folders and takes the lock, the name entry saves the profile and the options, the
// end saves them again. Every save goes through, nothing is told, and no temporary is left.
TEST(SavesWithoutFileModes, AFirstStartMakesTheProfileAndSavesTheOptions) {
  if (!*build_facts::kScreenshotRunner) GTEST_SKIP() << "built without the screenshot runner";
  const std::string home = test_support::TempHome() + "/home";
  const std::string shots = test_support::TempHome() + "/shots";
  const std::string script = test_support::TempHome() + "/ann.script";
  fs::create_directories(home);
  std::ofstream(script) << "800 type ann\n805 key 13\n1000 close\n";
  const std::vector<std::string> env = {"HOME=" + home, "SDL_VIDEODRIVER=dummy",
                                        "SDL_AUDIODRIVER=dummy",
                                        std::string("LD_PRELOAD=") + build_facts::kNoModesLibrary};
  // Made before the fork: the child allocates nothing.
  const test_support::ExecReady runner(build_facts::kScreenshotRunner,
                                       {"screenshot", "--script", script, shots},
                                       test_support::EnvironmentWith(env));
  const app_test::ChildResult result =
      app_test::RunForked([&runner]() -> int { runner.Exec(122); }, app_test::Output::kKept,
                          app_test::Body::kExecsReady);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("could not"), std::string::npos) << result.err;
  const std::string folder = app_test::UserFolder(home);
  const std::string profile = folder + "/profiles-levelpack/ann.dat";
  EXPECT_TRUE(fs::exists(profile) && fs::file_size(profile) > 0) << result.err;
  EXPECT_NE(test_support::FileText(folder + "/data/options.tsc").find("lastProfile=\"ann\""),
            std::string::npos);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    EXPECT_EQ(entry.path().string().find(kSaveTemporaryMark), std::string::npos) << entry.path();
}

}  // namespace
