// The renderer question without a display: the machine's graphics devices looked for in a folder
// of the test's own, and helpers that stand in for the game's (shell scripts) answering, ending
// without a word, hanging or spinning. A machine without a device is not asked; a helper without
// an answer is ended, with whatever it started, within the bound, and software is taken; the
// helper holds none of the game's descriptors; a signal that ends the program ends the wait.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process/process_internal.h"
#include "platform/video/window/renderer_question.h"
#include "support/file_text.h"
#include "support/fork_ready.h"
#include "support/process_fixtures.h"
#include "support/process_time.h"
#include "support/test_cap.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform_internal::AskRenderer;
using platform_internal::RendererAnswer;

// Makes the file `path` (its folders too) with `text`, executable when `run`.
void Write(const std::string& path, const std::string& text, bool run = false) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
  if (run) chmod(path.c_str(), 0755);
}

// A folder that stands for /dev, holding the nodes `nodes`.
std::string Devices(const std::string& name, std::initializer_list<const char*> nodes) {
  const std::string folder = test_support::TempHome() + "/" + name;
  fs::create_directories(folder);
  for (const char* node : nodes) Write(folder + "/" + node, "");
  return folder;
}

// A file the game holds open without close-on-exec, as a lock of the user folder may be.
std::string HeldFile() { return test_support::TempHome() + "/held-by-the-game.lock"; }

// A helper that runs `body` after it has noted its process id and its open descriptors, one a
// line, each the same file as HeldFile() marked "held-by-the-game". It notes them with the
// shell's own words alone: the game bounds the helper's own time, and a child it waited on (an
// ls kept waiting for a processor) would spend that time on a busy machine before any answer.
std::string Helper(const std::string& name, const std::string& body) {
  const std::string path = test_support::TempHome() + "/helper-" + name;
  Write(path,
        "#!/bin/sh\necho $$ > " + path + ".pid\nfor fd in /proc/$$/fd/*; do if [ \"$fd\" -ef " +
            HeldFile() + " ]; then echo \"$fd held-by-the-game\"; else echo \"$fd\"; fi; done > " +
            path + ".fds\n" + body + "\n",
        true);
  return path;
}

// Whether the process group of the helper that noted its id at `helper`.pid has gone. A killed
// grandchild is reaped by whoever adopts it, which on a busy machine may wait its turn for a
// while: it is given up to half a minute (a group that was never killed stays for good).
bool HelperGone(const std::string& helper) {
  const pid_t pid = std::stoi("0" + test_support::FileText(helper + ".pid"));
  if (pid <= 0) return false;
  for (int look = 0; look < 3000 && kill(-pid, 0) == 0; ++look)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return kill(-pid, 0) != 0;
}

TEST(RendererQuestion, GraphicsDevicesAreTheirNodesOnly) {
  const struct {
    const char* name;
    std::initializer_list<const char*> nodes;
    bool device;
  } cases[] = {
      {"none", {"null", "tty0", "input/event0"}, false},
      {"dri-folder-without-nodes", {"dri/by-path/x"}, false},
      {"card", {"dri/card0"}, true},
      {"render-node", {"dri/renderD128"}, true},
      {"nvidia", {"nvidia0", "nvidiactl"}, true},
      {"wsl", {"dxg"}, true},
      {"mali", {"mali0"}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform_internal::GraphicsDeviceHere(Devices(c.name, c.nodes)), c.device) << c.name;
}

TEST(RendererQuestion, AMachineWithoutAGraphicsDeviceIsNotAsked) {
  const std::string helper = Helper("asked", "printf 0");
  std::string renderer = "stale";
  EXPECT_EQ(AskRenderer(":0", helper, Devices("empty", {}), renderer), RendererAnswer::kNoDevice);
  EXPECT_EQ(renderer, "");
  EXPECT_FALSE(fs::exists(helper + ".pid")) << "the helper was started";
}

TEST(RendererQuestion, OnlyAHelpersAnswerInTimeCountsAndItHoldsNoneOfTheGamesDescriptors) {
  const std::string devices = Devices("card", {"dri/card0"});
  const int held = open(HeldFile().c_str(), O_CREAT | O_RDWR, 0644);
  ASSERT_GE(held, 0);
  const struct {
    const char* name;
    const char* body;
    RendererAnswer answer;
    const char* renderer;
  } cases[] = {
      {"llvmpipe", "printf '1llvmpipe (LLVM 15)'", RendererAnswer::kOnTheProcessor,
       "llvmpipe (LLVM 15)"},
      {"card", "printf '0AMD Radeon'", RendererAnswer::kOnADevice, "AMD Radeon"},
      {"silent", "exit 0", RendererAnswer::kNoAnswer, ""},
      {"failed", "printf 0; exit 1", RendererAnswer::kNoAnswer, ""},
      {"hangs", "sleep 1000; printf 0", RendererAnswer::kNoAnswer, ""},
      {"spins", "while :; do :; done", RendererAnswer::kNoAnswer, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string helper = Helper(c.name, c.body);
    std::string renderer;
    OwnTime asking({getpid()});
    EXPECT_EQ(AskRenderer(":0", helper, devices, renderer), c.answer);
    const double tookS = asking.Seconds();
    EXPECT_EQ(renderer, c.renderer);
    // The bound: a second of the helper's own time, six in all however busy the machine, by
    // the clock less the turns the asking itself waited for a processor (it cannot look sooner).
    EXPECT_LT(tookS, 7.0);
    // The helper listed its descriptors, and the game's was not among them.
    const std::string fds = test_support::FileText(helper + ".fds");
    EXPECT_NE(fds.find("/fd/0\n"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("held-by-the-game"), std::string::npos) << fds;
    // Nothing the helper started is left: its shell and the shell's sleep.
    EXPECT_TRUE(HelperGone(helper));
  }
  close(held);
}

TEST(RendererQuestion, ASignalThatEndsTheGameEndsTheWait) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  const std::string helper = Helper("hangs", "sleep 1000");
  const std::string devices = Devices("card", {"dri/card0"});
  // The child runs the game's code and makes a thread: forked by a process on one thread alone
  // (no earlier test left one running).
  const pid_t game = test_support::ForkAlone("asks the renderer question as the game does");
  if (game == 0) {
    platform_internal::StartEnding();
    // The signal comes while the helper waits: once it has noted its id (on a busy machine its
    // start may take longer than any time the clock could give it).
    std::thread([helper] {
      for (int look = 0; look < 3000 && test_support::FileText(helper + ".pid").empty(); ++look)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(getpid(), SIGTERM);
    }).detach();
    std::string renderer;
    const RendererAnswer answer = AskRenderer(":0", helper, devices, renderer);
    _exit(answer == RendererAnswer::kEnding ? 0 : 1);
  }
  ASSERT_GT(game, 0);
  int status = 0;
  {
    // Bounded by the test's own cap (support/test_cap.h), which then names it.
    const test_support::WaitingFor note("the child asking the renderer question to end");
    ASSERT_EQ(waitpid(game, &status, 0), game);
  }
  ASSERT_TRUE(WIFEXITED(status)) << "the game died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the wait went on after the signal";
  EXPECT_TRUE(HelperGone(helper));
}

}  // namespace
