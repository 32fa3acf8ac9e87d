// The built game and its sound device, as a player's session treats them: the game stopped for a
// while (Ctrl+Z then fg, a debugger, a frozen group) keeps its device, and says nothing of it.
// SDL's disk driver stands for the sound card: the game plays into a file of the test's home.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/build_facts.h"
#include "support/fork_ready.h"
#include "support/process_fixtures.h"
#include "support/process_time.h"
#include "support/left_behind.h"
#include "support/processor_waits.h"
#include "support/test_cap.h"
#include "support/test_support.h"

namespace {

// Waits while the game at `pid` works: until `done` holds, or the game has used `cpuSeconds` of
// processor time, or has had 60 s of its own time (see OwnTime: a game that stopped working; a
// busy machine that keeps its main thread waiting its turn does not count), and by the clock two
// minutes at most, so that a game that works on or waits far past its time fails by the test's
// own words within its 300 s (`what` names the wait should the test's cap end it first).
template <typename Done>
bool WaitOnGame(pid_t pid, const char* what, double cpuSeconds, Done done) {
  const test_support::WaitingFor note(what);
  const double from = CpuSeconds(pid);
  OwnTime own({pid});
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (CpuSeconds(pid) - from > cpuSeconds || own.Seconds() > 60.0 ||
        std::chrono::steady_clock::now() - start > std::chrono::minutes(2))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// Waits until the game at `pid` has had `seconds` of its own time (see OwnTime), or it is gone,
// or `atMostS` have passed on the clock.
void GameRuns(pid_t pid, double seconds, double atMostS = 120) {
  const test_support::WaitingFor note("the game to run on for a while of its own time");
  OwnTime own({pid});
  const auto start = std::chrono::steady_clock::now();
  while (own.Seconds() < seconds && kill(pid, 0) == 0 &&
         std::chrono::steady_clock::now() - start < std::chrono::duration<double>(atMostS))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// True when the pipe `fd` is full: the next write to it waits.
bool PipeFull(int fd) {
  int unread = 0;
  return ioctl(fd, FIONREAD, &unread) == 0 && unread >= fcntl(fd, F_GETPIPE_SZ);
}

// The game stopped for 5 s by SIGSTOP and let go on by SIGCONT, while its device plays: the device
// stood still with the rest of the process, and is not lost. The game said "lost its sound device
// (it stopped playing)" and took SDL's audio down and up again. The card is a FIFO that the test
// reads, as a sound server takes a client's sound: it stops reading, the game is stopped once the
// pipe is full and the game has had a third of a second of its own since (the keeper, which looks
// ten times a second, has seen the device's last pass), and the test reads again once the game has
// had a third of a second of its own after the stop, so that the device's passes, held by the full
// pipe, cannot come before the keeper's first look after the stop; each of those at most a second
// on the clock. The
// keeper counts the device's silence on the clock while it looks on time: on a busy machine,
// where the game's threads wait their turns for seconds, a silence the test makes is bounded by
// the pipe's state and the clock, never by the game's own time alone, which a thread kept
// waiting meanwhile stretches while the keeper counts on. Every other wait counts the game's own
// time or its processor time, not the clock's.
void StoppedForFiveSeconds() {
  const std::string home = test_support::TempHome() + "/player";
  const std::string card = test_support::TempHome() + "/card";
  const std::string err = test_support::TempHome() + "/game.err";
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(card.c_str(), 0600), 0);
  const int server = open(card.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(server, 0);
  std::atomic<bool> reading{true}, done{false};
  std::atomic<int64_t> heard{0};
  std::thread reader([&] {
    char bytes[65536];
    while (!done) {
      pollfd ready{server, POLLIN, 0};
      if (!reading || poll(&ready, 1, 20) != 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      const ssize_t n = read(server, bytes, sizeof bytes);
      if (n > 0) heard += n;
    }
  });
  const std::string exe = std::string(build_facts::kGameDir) + "/mirethorn";
  // Made before the fork: the child of this process, whose threads read the card and watch it,
  // allocates nothing.
  const test_support::ExecReady started(
      exe, {exe},
      test_support::EnvironmentWith({"HOME=" + home, "SDL_VIDEODRIVER=dummy",
                                     "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + card}));
  const char* const errPath = err.c_str();
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t game = fork();
  if (game == 0) {
    const int errFd = open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int nowhere = open("/dev/null", O_WRONLY);
    if (errFd < 0 || nowhere < 0 || dup2(errFd, 2) < 0 || dup2(nowhere, 1) < 0) _exit(121);
    started.Exec(122);
  }
  ASSERT_GT(game, 0);
  // The game plays: its device writes block after block.
  const bool plays = WaitOnGame(game, "the game's sound device to write its first blocks", 30.0,
                                 [&] { return heard > 64 * 1024; });
  EXPECT_TRUE(plays) << "the game's sound device wrote no 64 KB to the card within its wait";
  if (plays) {
    reading = false;
    EXPECT_TRUE(WaitOnGame(game, "the game's sound device to fill the card's pipe", 30.0,
                           [&] { return PipeFull(server); }))
        << "the device did not fill the card's pipe";
    GameRuns(game, 0.3, 1.0);
    kill(game, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    kill(game, SIGCONT);
    GameRuns(game, 0.3, 1.0);
    const int64_t resumed = heard;
    reading = true;
    // The keeper looks ten times a second: within three more seconds of the game's own it has
    // looked many times, and the device has passed on.
    const double cpu = CpuSeconds(game);
    GameRuns(game, 3.0);
    WaitOnGame(game, "the game to work on after it was let go on", 30.0,
               [&] { return CpuSeconds(game) - cpu >= 0.05; });
    WaitOnGame(game, "the game's sound device to write again after the stop", 30.0,
               [&] { return heard - resumed > 64 * 1024; });
    EXPECT_GT(heard - resumed, 64 * 1024);
  }
  kill(game, SIGTERM);
  // An ending by signal takes ten seconds at most: 20 s of its own time, or of processor time,
  // and a minute by the clock, are waited for.
  test_support::Deadline ending({game}, 20, 20, 60);
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(game, &status, WNOHANG)) == 0 && !ending.Over())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ended, game) << "the game did not end on SIGTERM: " << ending.Told();
  if (ended != game) {
    kill(game, SIGKILL);
    waitpid(game, &status, 0);
  }
  done = true;
  reader.join();
  close(server);
  const std::string told = test_support::FileText(err);
  EXPECT_EQ(told.find("sound device"), std::string::npos) << told;
}

TEST(SoundDeviceProcess, AGameStoppedForFiveSecondsKeepsItsDeviceWithoutAWord) {
  std::signal(SIGPIPE, SIG_IGN);
  // How busy the machine kept the game, told at the end, and nothing it started left behind.
  test_support::ProcessorWaitReport waits;
  test_support::LeftBehind left;
  StoppedForFiveSeconds();
}

}  // namespace
