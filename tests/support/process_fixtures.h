// Scratch game folders and child processes for the start-up and play-through tests: a folder
// that stands for the built game (its pictures and sounds linked, its data archives copied so a
// test can damage them), and a way to run the built executable, or a piece of this test
// process, as a child with its own home folder, status and output.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/bcapack/bca_encoder.h"
#include "support/file_text.h"
#include "support/fork_ready.h"
#include "support/left_behind.h"
#include "support/test_cap.h"
#include "support/test_support.h"

namespace app_test {

namespace fs = std::filesystem;

// The options file a first start writes: the default values, and the default profile's name.
inline const char* const kDefaultOptionsFile =
    "Settings{\n"
    "\tscreenMode=0.00000000\n"
    "\tmusicVol=0.500000000\n"
    "\tsoundVol=0.699999988\n"
    "\tstartingLevel=-1.00000000\n"
    "\tlastProfile=\"morvell\"\n"
    "}\n";

// The five level-pack archives every start checks.
inline const char* const kLevelPacks[] = {"settings_lp.bca", "runes_levels_lp.bca",
                                          "puzzle_levels_lp.bca", "ring_levels_lp.bca",
                                          "popups_lp.bca"};

// A scratch game folder under the test's temporary home: links to the built game's gfx/ and
// sfx/, and a data/ of its own with copies of every archive. Returns its path (no trailing /).
// With `ownPictures`, gfx/ and sfx/ are folders of its own too, their files hard links to the
// built ones (copies where the file systems differ): a child that is no longer root reads them
// even where the built game lies in a folder only its owner may enter, as a private home is.
// Such a folder's pictures and sounds must not be damaged: they are the built game's files.
inline std::string ScratchGame(const std::string& name = "game", bool ownPictures = false) {
  const fs::path root = fs::path(test_support::TempHome()) / name;
  const fs::path game = test_support::GameDir();
  fs::create_directories(root / "data");
  for (const char* part : {"gfx", "sfx"}) {
    if (!ownPictures) {
      fs::create_symlink(game / part, root / part);
      continue;
    }
    std::error_code linked;
    fs::copy(game / part, root / part,
             fs::copy_options::recursive | fs::copy_options::create_hard_links, linked);
    if (linked) {
      fs::remove_all(root / part);
      fs::copy(game / part, root / part, fs::copy_options::recursive);
    }
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(game / "data"))
    fs::copy_file(entry.path(), root / "data" / entry.path().filename());
  return root.string();
}

// Replaces an archive of the scratch game with one that holds only an entry "readme.txt".
inline void ArchiveWithoutPackEntry(const std::string& game, const std::string& archive) {
  const std::string text = "Readme { Note = \"no pack entry here\" }";
  const std::vector<uint8_t> bytes = bca::BuildArchive(
      {{"readme.txt.bbc", bca::EncodeEntry(std::vector<uint8_t>(text.begin(), text.end()))}});
  std::ofstream(game + "/data/" + archive, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The user data folder under a home folder.
inline std::string UserFolder(const std::string& home) {
  return home + "/Library/Preferences/.Glyphor";
}

// What a child process left: its exit status (-1 when it did not exit normally) and output.
struct ChildResult {
  int status = -1;
  std::string out, err;
};

// Whether a child's standard output is read back into its ChildResult: not where nothing looks
// at it and it can be gigabytes (a load that prints for seconds). It goes to its file either way.
enum class Output { kKept, kNotRead };

// What a forked child's body does: run the test's code, which may allocate (the game's code, a
// thread), or only set itself up with system calls and run a program made ready before the fork
// (test_support::ExecReady), allocating nothing. kAllocatesBesideTheSaver: the test's code, forked
// beside the game's saver thread, which the test keeps on purpose (its saves in the background),
// and which is not checked for.
enum class Body { kAllocates, kExecsReady, kAllocatesBesideTheSaver };

// Runs `body` in a forked child whose standard output and error go to files, and whose exit
// status is what `body` returns. The child leaves with _exit: this process's own end is not run.
// Nothing the child started outlives it (see LeftBehind: what is left fails the test). The child
// itself allocates nothing before the body; a body that allocates is forked by this process on
// one thread alone (or, beside the saver, with every other thread asleep), and otherwise the test
// fails without a fork (see test_support::AloneToFork).
inline ChildResult RunForked(const std::function<int()>& body, Output output = Output::kKept,
                             Body kind = Body::kAllocates) {
  const std::string out = test_support::TempHome() + "/child.out";
  const std::string err = test_support::TempHome() + "/child.err";
  if (kind != Body::kExecsReady) {
    const char* const child = "runs the test's code (it may allocate)";
    const testing::AssertionResult ready = kind == Body::kAllocates
                                               ? test_support::AloneToFork(child)
                                               : test_support::OthersAsleepToFork(child);
    if (!ready) {
      ADD_FAILURE() << ready.message();
      return ChildResult{};
    }
  }
  test_support::LeftBehind left;
  const char* const outPath = out.c_str();
  const char* const errPath = err.c_str();
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int outFd = open(outPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int errFd = open(errPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (outFd < 0 || errFd < 0 || dup2(outFd, STDOUT_FILENO) < 0 ||
        dup2(errFd, STDERR_FILENO) < 0)
      _exit(121);
    close(outFd);
    close(errFd);
    int status = 120;
    try {
      status = body();
    } catch (...) {
      std::fprintf(stderr, "child: uncaught exception\n");
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
  }
  ChildResult result;
  int raw = 0;
  {
    // Bounded by the test's own cap (support/test_cap.h), which then names it.
    const test_support::WaitingFor note("the forked child of the test to end");
    if (pid > 0 && waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  }
  left.Check("the child");
  if (output == Output::kKept) result.out = test_support::FileText(out);
  result.err = test_support::FileText(err);
  return result;
}

// The user a child runs as when it must be refused what a player is refused: "nobody". Root
// writes into any folder. Such a child reads only what "nobody" may: a game folder of its own
// (ScratchGame with its own pictures) under the temporary home made open to others.
constexpr uid_t kPlayerId = 65534;
// Gives root's rights up in this (child) process, for those of kPlayerId; true when it had none
// or gave them up.
inline bool BecomePlayer() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(kPlayerId) == 0 && setuid(kPlayerId) == 0;
}

// In a child: gives root up for a player's rights (a process limit does not hold for root), as a
// process the player started (one that gave root up is made undumpable, and its own entries of
// /proc are then root's: a player's game, started by exec, has them), and lowers the process limit
// to one, so that no thread can be made, as for a player whose user is at its limit. False when a
// thread can be made all the same.
inline bool NoThreadToBeHad() {
  if (!BecomePlayer() || prctl(PR_SET_DUMPABLE, 1) != 0) return false;
  const struct rlimit one {1, 1};
  if (setrlimit(RLIMIT_NPROC, &one) != 0) return false;
  pthread_t thread;
  const int made = pthread_create(
      &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr);
  if (made == 0) pthread_join(thread, nullptr);
  return made == EAGAIN;
}

// Runs the program `exe` with the given environment additions (NAME=value) in a child.
inline ChildResult RunExecutable(const std::string& exe, const std::vector<std::string>& env,
                                 Output output = Output::kKept) {
  const test_support::ExecReady program(exe, {exe}, test_support::EnvironmentWith(env));
  return RunForked([&program]() -> int { program.Exec(122); }, output, Body::kExecsReady);
}

// Runs the running test again, alone, in a new process of this program, whose failures are this
// test's (the new process is started without an allocation in the child: see Body::kExecsReady).
inline void RunThisTestAlone() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const test_support::ExecReady self("/proc/self/exe", {"/proc/self/exe", filter},
                                     test_support::EnvironmentWith({}));
  const ChildResult child =
      RunForked([&self]() -> int { self.Exec(122); }, Output::kKept, Body::kExecsReady);
  EXPECT_EQ(child.status, 0) << "alone in a process of its own:\n" << child.out << child.err;
}

// For a test that must be its process's first of its kind (what a process reads once, such as
// SDL's audio driver): true when no test ran before it in this process, and the caller goes on;
// otherwise the test runs again, alone, in a new process of this program, whose failures are
// this test's, and the caller returns.
inline bool FirstTestOfItsProcess() {
  if (test_support::TestsStartedInThisProcess() == 1) return true;
  RunThisTestAlone();
  return false;
}

// For a test whose forked children allocate (a game run in a child, a thread of the child's): true
// when this process runs on one thread alone, or no test ran before it here, and the caller goes
// on (its forks check it again: test_support::AloneToFork); otherwise, where an earlier test left
// threads running (the game's sound, say, open for the rest of the process), the test runs again,
// alone, in a new process of this program, whose failures are this test's, and the caller returns.
inline bool AloneInItsProcess() {
  if (test_support::TestsStartedInThisProcess() == 1 || test_support::AloneToFork("")) return true;
  RunThisTestAlone();
  return false;
}

}  // namespace app_test
