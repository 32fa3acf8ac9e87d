// The built executable started in a scratch game folder (a copy of it beside the game's linked
// pictures and sounds and a data folder of its own) with a fresh home: the failures that end the
// start-up, as the player's shell sees them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/process_fixtures.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using app_test::UserFolder;

struct Case {
  const char* name;
  std::function<void(const std::string& game, const std::string& home)> damage;
  const char* videoDriver;
  int status;
  const char* err;  // on standard error
  bool userFolder;  // the user data folder exists afterwards
  const char* options;  // a line of the options file afterwards, or none
  bool asPlayer = false;  // run without root's rights, which write into any folder
};

// Runs the executable as the user "nobody" when this is root, else as it is.
app_test::ChildResult RunAsPlayer(const std::string& exe, const std::vector<std::string>& env) {
  return app_test::RunForked([&] {
    if (!app_test::BecomePlayer()) return 123;
    for (const std::string& pair : env) putenv(const_cast<char*>(pair.c_str()));
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    execv(exe.c_str(), argv);
    std::perror("execv");
    return 122;
  });
}

TEST(StartUpProcess, FailuresEndTheProgramWithTheirStatusAndText) {
  const Case cases[] = {
      {"no settings archive",
       [](const std::string& game, const std::string&) {
         fs::remove(game + "/data/settings_lp.bca");
       },
       "dummy", 255, "settings_lp.bca", false, nullptr},
      {"a pack without its pack entry",
       [](const std::string& game, const std::string&) {
         app_test::ArchiveWithoutPackEntry(game, "ring_levels_lp.bca");
       },
       "dummy", 255, "Files corrupted\ndata/ring_levels_lp.bca", false, nullptr},
      // A file where the folder belongs cannot be listed, not even by root: the start says
      // which folder and why, on standard error and in its message box.
      {"profiles folder is a file",
       [](const std::string&, const std::string& home) {
         fs::create_directories(UserFolder(home));
         std::ofstream(UserFolder(home) + "/profiles-levelpack") << "not a folder";
       },
       "dummy", 255, ".Glyphor/profiles-levelpack is not a folder: a file or a device stands in its place.", true, nullptr},
      {"profiles folder is a link to a device",
       [](const std::string&, const std::string& home) {
         fs::create_directories(UserFolder(home));
         fs::create_symlink("/dev/null", UserFolder(home) + "/profiles-levelpack");
       },
       "dummy", 255, ".Glyphor/profiles-levelpack is not a folder", true, nullptr},
      {"a read-only empty home",
       [](const std::string&, const std::string& home) {
         fs::permissions(home, fs::perms(0555));
       },
       "dummy", 255, "/Library/Preferences/.Glyphor could not be made (Permission denied).", false,
       nullptr, true},
      {"no window",
       [](const std::string&, const std::string& home) {
         fs::create_directories(UserFolder(home) + "/data");
         std::ofstream(UserFolder(home) + "/data/options.tsc") << "Settings{\n\tscreenMode=1\n}\n";
       },
       "no-such-video-driver", 255, "Graphics initiation error! The game will close.", true,
       "\tscreenMode=2.00000000\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string game = app_test::ScratchGame("game" + std::to_string(n));
    const std::string home = test_support::TempHome() + "/home" + std::to_string(n++);
    fs::create_directories(home);
    fs::copy_file(MIRETHORN_EXECUTABLE, game + "/mirethorn");
    c.damage(game, home);
    const std::vector<std::string> env = {
        "HOME=" + home, std::string("SDL_VIDEODRIVER=") + c.videoDriver, "SDL_AUDIODRIVER=dummy"};
    // The scratch game and the home must be open to a player who is not root.
    fs::permissions(test_support::TempHome(), fs::perms(0755));
    const app_test::ChildResult result = c.asPlayer ? RunAsPlayer(game + "/mirethorn", env)
                                                    : app_test::RunExecutable(game + "/mirethorn", env);
    EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << c.name << ": " << result.err;
    EXPECT_EQ(result.err.find("Files corrupted") != std::string::npos,
              std::string(c.err).find("Files corrupted") == 0)
        << c.name;
    EXPECT_EQ(fs::exists(UserFolder(home)), c.userFolder) << c.name;
    if (c.options) {
      const std::string written = app_test::ReadText(UserFolder(home) + "/data/options.tsc");
      EXPECT_NE(written.find(c.options), std::string::npos) << c.name << ": " << written;
    }
  }
}

// Two copies started on one home: while the first plays, the second finds the user folder's
// lock, says so and ends before it reads or writes a file; a first copy that crashed (killed)
// leaves no lock behind, and the next start plays.
TEST(StartUpProcess, ASecondCopyOnTheSameHomeSaysSoAndWritesNothingUntilTheFirstHasGone) {
  const std::string game = app_test::ScratchGame();
  const std::string home = test_support::TempHome() + "/shared-home";
  fs::create_directories(home);
  fs::copy_file(MIRETHORN_EXECUTABLE, game + "/mirethorn");
  const std::vector<std::string> env = {"HOME=" + home, "SDL_VIDEODRIVER=dummy",
                                        "SDL_AUDIODRIVER=dummy"};
  const std::string options = UserFolder(home) + "/data/options.tsc";
  // A copy that plays on (at its first-profile entry) until it is killed; running once its
  // options are written, which comes after it took the lock.
  auto startPlaying = [&]() {
    fs::remove(options);
    const pid_t pid = fork();
    if (pid == 0) {
      for (const std::string& pair : env) putenv(const_cast<char*>(pair.c_str()));
      if (!std::freopen("/dev/null", "w", stdout)) _exit(121);
      execl((game + "/mirethorn").c_str(), "mirethorn", static_cast<char*>(nullptr));
      _exit(122);
    }
    for (int i = 0; i < 600 && !fs::exists(options); ++i) usleep(50000);
    EXPECT_TRUE(fs::exists(options)) << "the first copy did not start";
    return pid;
  };
  auto stop = [](pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  };

  const pid_t first = startPlaying();
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::recursive_directory_iterator(UserFolder(home)))
    if (entry.is_regular_file()) before[entry.path()] = app_test::ReadText(entry.path());
  // The second copy must end on its own; one that plays on beside the first is stopped.
  app_test::ChildResult second;
  const std::string secondErr = test_support::TempHome() + "/second.err";
  const pid_t secondPid = fork();
  if (secondPid == 0) {
    for (const std::string& pair : env) putenv(const_cast<char*>(pair.c_str()));
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen(secondErr.c_str(), "w", stderr))
      _exit(121);
    execl((game + "/mirethorn").c_str(), "mirethorn", static_cast<char*>(nullptr));
    _exit(122);
  }
  int raw = 0;
  for (int i = 0; i < 600 && waitpid(secondPid, &raw, WNOHANG) == 0; ++i) usleep(50000);
  if (waitpid(secondPid, &raw, WNOHANG) == 0) {
    ADD_FAILURE() << "the second copy plays on beside the first";
    stop(secondPid);
  } else if (WIFEXITED(raw)) {
    second.status = WEXITSTATUS(raw);
  }
  second.err = app_test::ReadText(secondErr);
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::recursive_directory_iterator(UserFolder(home)))
    if (entry.is_regular_file()) after[entry.path()] = app_test::ReadText(entry.path());
  EXPECT_EQ(second.status, 255) << second.err;
  EXPECT_NE(second.err.find("Mirethorn is already running for the player's files in\n" +
                            UserFolder(home)),
            std::string::npos)
      << second.err;
  EXPECT_EQ(after, before) << "the second copy wrote into the user folder";

  // Killed: nothing is left to keep the next copy out.
  stop(first);
  const pid_t next = startPlaying();
  stop(next);
}

}  // namespace
