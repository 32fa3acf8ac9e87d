// The built executable started in a scratch game folder (a copy of it beside the game's linked
// pictures and sounds and a data folder of its own) with a fresh home: the failures that end the
// start-up, as the player's shell sees them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/build_facts.h"
#include "support/fork_ready.h"
#include "support/process_fixtures.h"
#include "support/process_time.h"
#include "support/processor_waits.h"
#include "support/test_cap.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using app_test::UserFolder;

struct Case {
  const char* name;
  std::function<void(const std::string& game, const std::string& home)> damage;
  const char* videoDriver;  // or, starting with ":", the display with no driver named
  int status;
  const char* err;  // on standard error
  bool userFolder;  // the user data folder exists afterwards
  const char* options;  // a line of the options file afterwards, or none
  bool asPlayer = false;  // run without root's rights, which write into any folder, on a game
                          // folder of its own
  const char* display = "";  // DISPLAY beside a video driver named
};

// Runs the executable as the user "nobody" when this is root, else as it is.
app_test::ChildResult RunAsPlayer(const std::string& exe, const std::vector<std::string>& env) {
  // Made before the fork: the child allocates nothing.
  const test_support::ExecReady program(exe, {exe}, test_support::EnvironmentWith(env));
  return app_test::RunForked(
      [&program]() -> int {
        if (!app_test::BecomePlayer()) return 123;
        program.Exec(122);
      },
      app_test::Output::kKept, app_test::Body::kExecsReady);
}

TEST(StartUpProcess, FailuresEndTheProgramWithTheirStatusAndText) {
  const Case cases[] = {
      {"no settings archive",
       [](const std::string& game, const std::string&) {
         fs::remove(game + "/data/settings_lp.bca");
       },
       "dummy", 255, "Files corrupted\ndata/settings_lp.bca", false, nullptr},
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
      // No video driver named, and no display: nothing is written, and no game plays unseen.
      {"no display", [](const std::string&, const std::string&) {}, "", 255,
       "Mirethorn cannot open its window.\nThere is no display to show the game on: DISPLAY and "
       "WAYLAND_DISPLAY are not set.",
       false, nullptr},
      {"a display that cannot be opened", [](const std::string&, const std::string&) {}, ":9999",
       255, "Mirethorn cannot open its window.\nThe display to show the game on cannot be opened "
       "(DISPLAY=:9999).",
       false, nullptr},
      // A video driver named that cannot start: SDL's reason, and the options as they were.
      {"no window",
       [](const std::string&, const std::string& home) {
         fs::create_directories(UserFolder(home) + "/data");
         std::ofstream(UserFolder(home) + "/data/options.tsc") << "Settings{\n\tscreenMode=1\n}\n";
       },
       "no-such-video-driver", 255,
       "Mirethorn cannot open its window.\nThe video driver no-such-video-driver (SDL_VIDEODRIVER) "
       "cannot start", true, "Settings{\n\tscreenMode=1\n}\n"},
      {"x11 without an X server", [](const std::string&, const std::string&) {}, "x11", 255,
       "Mirethorn cannot open its window.\nThe video driver x11 (SDL_VIDEODRIVER) cannot start on "
       "the display DISPLAY=:9999: ", false, nullptr, false, ":9999"},
  };
  // Under the sanitizers: a buffer libdbus keeps for the process once video has started. A copy
  // of the suppressions beside the scratch games, where the player reads it too.
  const std::string suppressions = test_support::TempHome() + "/leaks.supp";
  fs::copy_file(test_support::SourceDir() + "/tests/display/leaks.supp", suppressions);
  int n = 0;
  for (const Case& c : cases) {
    const std::string game = app_test::ScratchGame("game" + std::to_string(n), c.asPlayer);
    const std::string home = test_support::TempHome() + "/home" + std::to_string(n++);
    fs::create_directories(home);
    fs::copy_file(build_facts::kGameExecutable, game + "/mirethorn");
    c.damage(game, home);
    // A video driver named, or none and the display named by the case (none: no display).
    const bool display = c.videoDriver[0] == ':';
    const std::vector<std::string> env = {
        "HOME=" + home, std::string("SDL_VIDEODRIVER=") + (display ? "" : c.videoDriver),
        "SDL_AUDIODRIVER=dummy", std::string("DISPLAY=") + (display ? c.videoDriver : c.display),
        "WAYLAND_DISPLAY=", "LSAN_OPTIONS=suppressions=" + suppressions};
    // The scratch game and the home must be open to a player who is not root.
    fs::permissions(test_support::TempHome(), fs::perms(0755));
    const app_test::ChildResult result = c.asPlayer ? RunAsPlayer(game + "/mirethorn", env)
                                                    : app_test::RunExecutable(game + "/mirethorn", env);
    EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << c.name << ": " << result.err;
    // Said once: the box that cannot show on this display does not say it again.
    EXPECT_EQ(result.err.find(c.err), result.err.rfind(c.err)) << c.name << ": " << result.err;
    EXPECT_EQ(result.err.find("Files corrupted") != std::string::npos,
              std::string(c.err).find("Files corrupted") == 0)
        << c.name;
    EXPECT_EQ(fs::exists(UserFolder(home)), c.userFolder) << c.name;
    if (c.options) {
      const std::string written = test_support::FileText(UserFolder(home) + "/data/options.tsc");
      EXPECT_NE(written.find(c.options), std::string::npos) << c.name << ": " << written;
    }
  }
}

// A process limit reached: no thread can be made for the box's closer, for the watch or for the
// saver. The box that tells of a damaged game folder shows all the same and returns, and the
// start ends with its own status and words: nothing aborts.
TEST(StartUpProcess, ABoxShowsAndReturnsWhenNoThreadCanBeMade) {
  const std::string game = app_test::ScratchGame("threadless");
  const std::string home = test_support::TempHome() + "/threadless-home";
  fs::create_directories(home);
  fs::copy_file(build_facts::kGameExecutable, game + "/mirethorn");
  fs::remove(game + "/data/settings_lp.bca");
  const app_test::ChildResult result = app_test::RunExecutable(
      game + "/mirethorn", {"HOME=" + home, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                            std::string("LD_PRELOAD=") + build_facts::kNoThreadsLibrary});
  EXPECT_EQ(result.status, 255) << result.err;
  EXPECT_NE(result.err.find("Files corrupted\ndata/settings_lp.bca"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("terminate"), std::string::npos) << result.err;
}

// A copy of the game started on `home` as a child: as the player (not root) when asked, its
// standard output thrown away, its standard error into `err`, with `preload` (a library to load
// first) when one is given, and the arguments `args`.
pid_t StartCopy(const std::string& exe, const std::vector<std::string>& env, bool asPlayer,
                const std::string& err, const std::string& preload = "",
                const std::vector<std::string>& args = {}) {
  std::ofstream(err, std::ios::trunc).close();
  fs::permissions(err, fs::perms(0666));  // open to the player
  // Made before the fork: the child of this process, whose threads may watch it, allocates
  // nothing.
  std::vector<std::string> changes = env;
  if (!preload.empty()) changes.push_back("LD_PRELOAD=" + preload);
  std::vector<std::string> argv = {"mirethorn"};
  argv.insert(argv.end(), args.begin(), args.end());
  const test_support::ExecReady copy(exe, std::move(argv), test_support::EnvironmentWith(changes));
  const char* const errPath = err.c_str();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (asPlayer && !app_test::BecomePlayer()) _exit(123);
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int errFd = open(errPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0 || errFd < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0)
      _exit(121);
    copy.Exec(122);
  }
  return pid;
}

void StopCopy(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// The exit status of a copy that must end on its own (-1: it played on, and was stopped). It is
// given 30 s, and on a machine too busy for that, until it has worked 30 s of processor time
// since the wait began, or two minutes have gone by the clock (within the test's 300 s).
int EndedWith(pid_t pid) {
  const double before = CpuSeconds(pid);
  int raw = 0;
  for (int i = 0; waitpid(pid, &raw, WNOHANG) == 0; ++i) {
    if (i >= 600) {
      const double now = CpuSeconds(pid);
      if (i >= 2400 || now < 0 || before < 0 || now - before >= 30.0) {
        StopCopy(pid);
        return -1;
      }
    }
    usleep(50000);
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (fs::is_regular_file(entry.symlink_status()))
      files[entry.path()] = test_support::FileText(entry.path());
  return files;
}

// A player at the process limit (a user of its own at its limit: no thread can be had) starts the
// game without a display: it ends as a start without one does, and says why, on a file that both
// standard output and error are (`>F 2>&1`) and on a pipe.
TEST(StartUpProcess, AtTheProcessLimitAStartWithoutADisplaySaysWhyOnAFileAndOnAPipe) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  const std::string game = app_test::ScratchGame("limited", true);
  const std::string home = test_support::TempHome() + "/limited-home";
  fs::create_directories(home);
  fs::copy_file(build_facts::kGameExecutable, game + "/mirethorn");
  // The scratch game and the home must be open to a player who is not root.
  fs::permissions(test_support::TempHome(), fs::perms(0755));
  const std::string said = test_support::TempHome() + "/limited-said";
  // What a child tells when a thread can be made under the limit.
  constexpr int kThreadsLeft = 125;
  for (const bool piped : {false, true}) {
    SCOPED_TRACE(piped ? "standard error a pipe" : "standard output and error one file");
    const int file = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child makes a thread to learn that none can be had, and allocates as it sets the
    // environment: forked by a process on one thread alone.
    ASSERT_TRUE(test_support::AloneToFork("makes a thread and sets its environment"));
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      dup2(file, STDOUT_FILENO);
      dup2(piped ? fds[1] : file, STDERR_FILENO);
      if (!app_test::NoThreadToBeHad()) _exit(kThreadsLeft);
      // The leak check's tracer is a thread too.
      for (const char* pair : {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY=",
                               "SDL_AUDIODRIVER=dummy", "LSAN_OPTIONS=detect_leaks=0"})
        putenv(const_cast<char*>(pair));
      setenv("HOME", home.c_str(), 1);
      const std::string exe = game + "/mirethorn";
      char* argv[] = {const_cast<char*>("mirethorn"), nullptr};
      execv(exe.c_str(), argv);
      _exit(122);
    }
    close(file);
    close(fds[1]);
    const int status = EndedWith(pid);
    std::string fromPipe;
    char buf[4096];
    {
      // Bounded by the test's own cap (support/test_cap.h), which then names it.
      const test_support::WaitingFor note("the pipe of the copy's standard error to be closed");
      for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        fromPipe.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    const std::string err = piped ? fromPipe : test_support::FileText(said);
    EXPECT_NE(status, kThreadsLeft) << "a thread could be made under the process limit";
    EXPECT_EQ(status, 255) << err;
    EXPECT_NE(err.find("Mirethorn cannot open its window.\nThere is no display to show the game "
                       "on: DISPLAY and WAYLAND_DISPLAY are not set."),
              std::string::npos)
        << err;
  }
}

// What stands at the lock file's name in the user folder before the two copies start.
struct LockCase {
  const char* name;
  std::function<void(const std::string& folder)> make;
  bool asPlayer;  // the copies run without root's rights, which open any file: a user who is not
                  // root runs them as it is, on its own files
};

// Two copies started on one home: while the first plays, the second finds the user folder's
// lock, says so and ends before it reads or writes a file, whatever stands at the lock file's
// name (a link that leads nowhere, out of the folder, round in a loop or to a device, a file the
// player may not open, none in a folder the player may not add to); a first copy that crashed
// (killed) leaves no lock behind, and the next start plays.
TEST(StartUpProcess, ASecondCopyOnTheSameHomeSaysSoAndWritesNothingUntilTheFirstHasGone) {
  // Nothing the copies start outlives them (made first, checked last).
  test_support::LeftBehind left;
  // How busy the machine kept the copies, told at the end.
  test_support::ProcessorWaitReport waits;
  // A game folder the player reads, wherever the built one lies.
  const std::string game = app_test::ScratchGame("game", true);
  fs::copy_file(build_facts::kGameExecutable, game + "/mirethorn");
  const std::string exe = game + "/mirethorn";
  fs::permissions(test_support::TempHome(), fs::perms(0755));
  const std::string outward = test_support::TempHome() + "/outward.lock";
  std::ofstream(outward) << "";
  const LockCase cases[] = {
      {"a lock file", [](const std::string&) {}, false},
      {"a dangling link",
       [](const std::string& f) { fs::create_symlink(f + "/nowhere", f + "/running.lock"); }, false},
      {"a link out of the folder",
       [&](const std::string& f) { fs::create_symlink(outward, f + "/running.lock"); }, false},
      {"a link in a loop",
       [](const std::string& f) { fs::create_symlink(f + "/running.lock", f + "/running.lock"); },
       false},
      {"a link to /dev/null",
       [](const std::string& f) { fs::create_symlink("/dev/null", f + "/running.lock"); }, false},
      {"a lock file the player may not open",
       [](const std::string& f) {
         std::ofstream(f + "/running.lock") << "";
         fs::permissions(f + "/running.lock", fs::perms::none);
       },
       true},
      {"no lock file in a folder the player may not add to",
       [](const std::string& f) {
         fs::permissions(f, fs::perms(0555));
       },
       true},
  };
  int n = 0;
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string home = test_support::TempHome() + "/shared-home" + std::to_string(n++);
    const std::string folder = UserFolder(home);
    fs::create_directories(folder + "/data");
    fs::create_directories(folder + "/profiles-levelpack");
    // Root hands the home to the player; any other user owns it already.
    if (c.asPlayer && geteuid() == 0) {
      for (const auto& entry : fs::recursive_directory_iterator(home))
        ASSERT_EQ(lchown(entry.path().c_str(), app_test::kPlayerId, app_test::kPlayerId), 0);
      ASSERT_EQ(lchown(home.c_str(), app_test::kPlayerId, app_test::kPlayerId), 0);
    }
    c.make(folder);
    const std::vector<std::string> env = {"HOME=" + home, "SDL_VIDEODRIVER=dummy",
                                          "SDL_AUDIODRIVER=dummy"};
    const std::string options = folder + "/data/options.tsc";
    const std::string err = test_support::TempHome() + "/copy.err";
    // A copy that plays on (at its first-profile entry) until it is killed; running once its
    // options are written, which comes after it took the lock.
    auto startPlaying = [&]() {
      fs::remove(options);
      const pid_t pid = StartCopy(exe, env, c.asPlayer, err);
      for (int i = 0; i < 600 && !fs::exists(options); ++i) usleep(50000);
      EXPECT_TRUE(fs::exists(options))
          << "the first copy did not start: " << test_support::FileText(err);
      return pid;
    };

    const pid_t first = startPlaying();
    const std::map<std::string, std::string> before = FilesIn(folder);
    // The second copy must end on its own; one that plays on beside the first is stopped.
    const int status = EndedWith(StartCopy(exe, env, c.asPlayer, err));
    const std::string said = test_support::FileText(err);
    EXPECT_EQ(status, 255) << (status == -1 ? "the second copy plays on beside the first" : said);
    EXPECT_NE(said.find("Mirethorn is already running for the player's files in\n" + folder),
              std::string::npos)
        << said;
    EXPECT_EQ(FilesIn(folder), before) << "the second copy wrote into the user folder";

    // Killed: nothing is left to keep the next copy out.
    StopCopy(first);
    StopCopy(startPlaying());
    // The folder open again, so that its owner can remove what it holds.
    fs::permissions(folder, fs::perms(0755));
  }
}

// On a file system that keeps no locks (flock fails for every file, as the library loaded
// first makes it), no copy can know it is the only one: the start says so and ends before it
// writes a file.
TEST(StartUpProcess, WithoutLocksTheGameSaysSoAndEndsBeforeWriting) {
  // Nothing the copies start outlives them (made first, checked last).
  test_support::LeftBehind left;
  const std::string home = test_support::TempHome() + "/home";
  fs::create_directories(home);
  const std::string err = test_support::TempHome() + "/copy.err";
  const std::vector<std::string> env = {"HOME=" + home, "SDL_VIDEODRIVER=dummy",
                                        "SDL_AUDIODRIVER=dummy"};
  const std::string game = app_test::ScratchGame();
  fs::copy_file(build_facts::kGameExecutable, game + "/mirethorn");
  const pid_t pid = StartCopy(game + "/mirethorn", env, false, err, build_facts::kNoFlockLibrary);
  const int status = EndedWith(pid);
  const std::string said = test_support::FileText(err);
  EXPECT_EQ(status, 255) << (status == -1 ? "the game plays on without a lock" : said);
  EXPECT_NE(said.find("Mirethorn cannot lock the folder of the player's files\n" +
                      UserFolder(home) + "\n(Operation not supported)"),
            std::string::npos)
      << said;
  const std::map<std::string, std::string> written = FilesIn(home);
  for (const auto& [path, text] : written)
    EXPECT_TRUE(path.size() >= 12 && path.substr(path.size() - 12) == "running.lock" && text.empty())
        << path << " was written";
}

// Makes `relative` a file of the scratch game's own, a copy of the built one, with every folder
// above it a folder of its own holding links to the built game's entries: damaging it then
// leaves the built game as it is.
void OwnCopy(const std::string& game, const std::string& relative) {
  fs::path at = game;
  for (const fs::path& part : fs::path(relative)) {
    at /= part;
    if (!fs::is_symlink(at)) continue;
    const fs::path built = fs::canonical(at);
    fs::remove(at);
    if (!fs::is_directory(built)) {
      fs::copy_file(built, at);
      continue;
    }
    fs::create_directory(at);
    for (const fs::directory_entry& entry : fs::directory_iterator(built))
      fs::create_symlink(entry.path(), at / entry.path().filename());
  }
}

// Each archive, picture, sound and font of the game folder cut to half its size, or missing, is
// named as a damaged level pack is, every one at once in the one message, before the archive
// reader or a loader shows any words of its own or anything is written, and the start ends with
// status 255.
TEST(StartUpProcess, AGameFileCutToHalfOrMissingIsNamedAndNothingIsWritten) {
  // Nothing the copies start outlives them (made first, checked last).
  test_support::LeftBehind left;
  struct Damage {
    std::vector<std::string> paths;  // named in this order
    bool missing;  // else cut to half its size
  };
  const Damage damages[] = {
      {{"data/settings_lp.bca"}, false},     {{"data/runes_levels_lp.bca"}, false},
      {{"data/puzzle_levels_lp.bca"}, false}, {{"data/ring_levels_lp.bca"}, false},
      {{"data/popups_lp.bca"}, false},       {{"data/story.bca"}, false},
      {{"gfx/gui/LC.png"}, false},           {{"gfx/gui/doors-left-1.jpg"}, false},
      {{"sfx/game-song-1.ogg"}, false},      {{"gfx/fonts/Lombardic.ttf"}, false},
      {{"gfx/gui/decha.png"}, true},
      {{"data/story.bca", "gfx/gui/LC.png", "sfx/game-song-1.ogg"}, false},
  };
  std::map<std::string, uintmax_t> builtSizes;
  for (const Damage& damage : damages)
    for (const std::string& path : damage.paths)
      builtSizes[path] = fs::file_size(test_support::GameDir() + "/" + path);
  int n = 0;
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.paths.back());
    const std::string game = app_test::ScratchGame("cut" + std::to_string(n));
    const std::string home = test_support::TempHome() + "/cut-home" + std::to_string(n++);
    fs::create_directories(home);
    fs::copy_file(build_facts::kGameExecutable, game + "/mirethorn");
    std::string named = "Files corrupted";
    for (const std::string& relative : damage.paths) {
      named += "\n" + relative;
      OwnCopy(game, relative);
      const std::string path = game + "/" + relative;
      if (damage.missing) {
        fs::remove(path);
      } else {
        const std::string bytes = test_support::FileText(path);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
      }
    }
    // A start that plays on (to a board with nothing on it) is stopped.
    const std::string errFile = test_support::TempHome() + "/cut.err";
    const int status = EndedWith(StartCopy(game + "/mirethorn", {"HOME=" + home, "SDL_VIDEODRIVER=dummy",
                                                                 "SDL_AUDIODRIVER=dummy"},
                                           false, errFile));
    const std::string err = test_support::FileText(errFile);
    EXPECT_EQ(status, 255) << (status == -1 ? "the game played on" : err);
    EXPECT_NE(err.find(named + "\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("BBError"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_empty(home)) << "the start wrote into the home folder";
  }
  // The built game is left as it was.
  for (const auto& [path, size] : builtSizes)
    EXPECT_EQ(fs::file_size(test_support::GameDir() + "/" + path), size) << path;
}

// What becomes of the user folder under a running game (copy 1, playing the first quest level
// as "ann"): the player deletes it "to forget every profile", moves it away, or puts another in
// its place; where it is gone, a second copy starts on the folder it finds, makes "tess" and
// closes. Copy 1 is held still meanwhile (it plays on a virtual clock); then its window is
// closed: it writes nothing into the folder now at the path (ann.dat is not brought back, copy
// 2's options and hiscores stay as it left them) nor into the moved one, ends with status 0 and
// says on standard error what it did not save. The three first copies, each on a home of its
// own, play side by side up to the level.
TEST(StartUpProcess, AUserFolderGoneFromUnderARunningGameGetsNothingMoreFromIt) {
  // Nothing the copies start outlives them (made first, checked last).
  test_support::LeftBehind left;
  if (!*build_facts::kScreenshotRunner) GTEST_SKIP() << "built without the screenshot runner";
  struct FolderCase {
    const char* name;
    std::function<void(const std::string& folder)> change;
    bool secondCopy;
  };
  const FolderCase cases[] = {
      {"deleted", [](const std::string& f) { fs::remove_all(f); }, true},
      {"moved", [](const std::string& f) { fs::rename(f, f + "-moved"); }, true},
      {"replaced",
       [](const std::string& f) {
         fs::copy(f, f + "-copy", fs::copy_options::recursive);
         fs::remove_all(f);
         fs::rename(f + "-copy", f);
       },
       false},
  };
  const std::string firstScript = test_support::TempHome() + "/ann.script";
  std::ofstream(firstScript) << "800 type ann\n805 key 13\n1000 move 400 288\n1002 click left\n"
                                "1600 move 400 580\n1602 click left\n1900 move 420 300\n"
                                "1902 click left\n2000 shot inlevel\n2001 hold\n2600 close\n";
  const std::string secondScript = test_support::TempHome() + "/tess.script";
  std::ofstream(secondScript) << "800 type tess\n805 key 13\n900 close\n";
  struct FirstCopy {
    std::string home, shots, folder, err1, err2;
    std::vector<std::string> env;
    pid_t pid = -1;
    bool held = false, inLevel = false;
  };
  std::vector<FirstCopy> copies(std::size(cases));
  for (size_t n = 0; n < copies.size(); ++n) {
    FirstCopy& copy = copies[n];
    const std::string at = test_support::TempHome() + "/case" + std::to_string(n);
    copy.home = at + "/home";
    copy.shots = at + "/shots";
    copy.folder = UserFolder(copy.home);
    copy.err1 = at + "/first.err";
    copy.err2 = at + "/second.err";
    copy.env = {"HOME=" + copy.home, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    fs::create_directories(copy.home);
    // The copies are followed through their files, statuses and messages, never a picture: they
    // draw the pixels of one frame in ten (and of the shot).
    copy.pid = StartCopy(build_facts::kScreenshotRunner, copy.env, false, copy.err1, "",
                         {"--script", firstScript, copy.shots, "--sparse", "10"});
  }
  // Each holds itself still in the level, the frame after its shot (it closes itself 600 frames
  // later, once continued). One that has not got there is given up once it has worked a minute
  // (some ten times what it needs under the sanitizers), however long a busy machine makes that,
  // or after ten minutes.
  for (int waited = 0; waited < 60000; ++waited) {
    bool all = true;
    for (FirstCopy& copy : copies) {
      siginfo_t state{};
      const bool known = waitid(P_PID, static_cast<id_t>(copy.pid), &state,
                                WEXITED | WSTOPPED | WNOHANG | WNOWAIT) == 0;
      const bool gone = !known || (state.si_pid != 0 && state.si_code != CLD_STOPPED);
      if (!copy.held && known && state.si_pid != 0 && state.si_code == CLD_STOPPED) {
        copy.held = true;
        copy.inLevel = fs::exists(copy.shots + "/inlevel.png");
      }
      all = all && (copy.held || gone || CpuSeconds(copy.pid) >= 60.0);
    }
    if (all) break;
    usleep(10000);
  }
  for (size_t n = 0; n < copies.size(); ++n) {
    const FolderCase& c = cases[n];
    FirstCopy& copy = copies[n];
    SCOPED_TRACE(c.name);
    const std::string& folder = copy.folder;
    if (!copy.inLevel || !fs::exists(folder + "/profiles-levelpack/ann.dat")) {
      StopCopy(copy.pid);
      ADD_FAILURE() << "the first copy did not reach the level as ann: "
                    << test_support::FileText(copy.err1);
      continue;
    }
    c.change(folder);
    if (c.secondCopy) {
      const int status =
          EndedWith(StartCopy(build_facts::kScreenshotRunner, copy.env, false, copy.err2, "",
                              {"--script", secondScript, copy.shots, "--sparse", "10"}));
      EXPECT_EQ(status, 0) << test_support::FileText(copy.err2);
      EXPECT_TRUE(fs::exists(folder + "/profiles-levelpack/tess.dat"));
    }
    const std::map<std::string, std::string> atPath = FilesIn(folder);
    const std::map<std::string, std::string> moved =
        fs::exists(folder + "-moved") ? FilesIn(folder + "-moved") : atPath;
    kill(copy.pid, SIGCONT);
    const int status = EndedWith(copy.pid);
    const std::string said = test_support::FileText(copy.err1);
    // Its files are not where it keeps them: the status says so, and the words name them.
    EXPECT_EQ(status, 255) << said;
    EXPECT_NE(said.find("Not on disk where the game keeps it (its folder was deleted, moved or "
                        "replaced while the game ran): "),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find(" Saved: "), std::string::npos) << said;
    EXPECT_EQ(FilesIn(folder), atPath) << "the first copy wrote into the folder at the path";
    if (fs::exists(folder + "-moved")) {
      EXPECT_EQ(FilesIn(folder + "-moved"), moved) << "the first copy wrote into the moved folder";
    }
    if (c.secondCopy) {
      EXPECT_FALSE(fs::exists(folder + "/profiles-levelpack/ann.dat"));
    }
    EXPECT_NE(said.find("Mirethorn did not save the options"), std::string::npos) << said;
    EXPECT_NE(said.find("Mirethorn did not save the profile ann"), std::string::npos) << said;
  }
}

// The screenshot runner's script run plays in the game folder; a relative HOME still means the
// folder under the one the command was started in, and nothing is written into the game folder.
TEST(StartUpProcess, ARelativeHomeIsTheOneUnderTheFolderTheRunWasStartedIn) {
  if (!*build_facts::kScreenshotRunner) GTEST_SKIP() << "built without the screenshot runner";
  const std::string start = test_support::TempHome() + "/started-here";
  fs::create_directories(start);
  const std::string script = start + "/stop.script";
  std::ofstream(script) << "60 stop\n";
  const std::string relative = "relative-home-" + std::to_string(getpid());
  // Made before the fork: the child allocates nothing.
  const test_support::ExecReady runner(build_facts::kScreenshotRunner,
                                       {"screenshot", "--script", script, "shots"},
                                       test_support::EnvironmentWith({"HOME=" + relative}));
  const char* const startPath = start.c_str();
  const app_test::ChildResult result = app_test::RunForked(
      [&runner, startPath]() -> int {
        if (chdir(startPath) != 0) return 124;
        runner.Exec(122);
      },
      app_test::Output::kKept, app_test::Body::kExecsReady);
  const std::string inGame = test_support::GameDir() + "/" + relative;
  const bool wroteIntoGame = fs::exists(inGame);
  fs::remove_all(inGame);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_directory(UserFolder(start + "/" + relative))) << result.err;
  EXPECT_FALSE(wroteIntoGame) << "the user folder was made in the game folder";
}

}  // namespace
