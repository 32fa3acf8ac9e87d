// A whole game played by the screenshot runner from an input script, in a
// process of its own: the tests that compare a road's pictures with and without
// a key pressed on it.
#pragma once
#include <sys/resource.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/build_facts.h"
#include "support/fork_ready.h"
#include "support/process_fixtures.h"

namespace app_test {

// Processor time one run of the runner may take: a run takes one or two
// seconds, some ten under the sanitizers. Its frames are bounded by the
// script's stop.
inline constexpr rlim_t kScriptRunCpuSeconds = 120;

// Runs the screenshot runner on `script` over the home `home` in the game
// folder `game`; its pictures go to `shots`. The status it ended with, and what
// it said.
inline ChildResult PlayScript(const std::string &game, const std::string &home,
                              const std::string &script,
                              const std::string &shots) {
  const std::string file = shots + ".script";
  std::ofstream(file) << script;
  const std::vector<std::string> env = {
      "HOME=" + home, "MIRETHORN_GAME_FOLDER=" + game, "SDL_VIDEODRIVER=dummy",
      "SDL_AUDIODRIVER=dummy"};
  // Without a display at hand SDL leaves D-Bus alone, whose buffer the
  // sanitizers' runner would report as a leak at its end. One frame in sixty
  // drawn, and every shot in full. Made before the fork: the child allocates
  // nothing.
  const test_support::ExecReady runner(
      build_facts::kScreenshotRunner,
      {"screenshot", "--script", file, shots, "--sparse", "60"},
      test_support::EnvironmentWith(env, {"DISPLAY"}));
  return RunForked(
      [&runner]() -> int {
        const rlimit cpu = {kScriptRunCpuSeconds, kScriptRunCpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        runner.Exec(122);
      },
      Output::kKept, Body::kExecsReady);
}

} // namespace app_test
