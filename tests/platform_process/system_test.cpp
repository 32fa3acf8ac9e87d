// Clock, end hooks and message boxes.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/common/app_identity.h"
#include "platform/common/errors.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/headless/headless.h"
#include "platform/process/process_internal.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "support/fork_ready.h"
#include "support/process_fixtures.h"

namespace {

TEST(System, VirtualClockStepsOneFrameAtATime) {
  const int32_t start = MilliSecs();
  EXPECT_GT(ElapsedMs(start, 0), 1000000);  // far from 0
  const int frame = headless::FrameNumber();
  std::vector<int32_t> steps;
  int32_t last = start;
  for (int i = 0; i < 6; ++i) {
    Flip();
    steps.push_back(ElapsedMs(MilliSecs(), last));
    last = MilliSecs();
  }
  // Frames 1, 2, 3 of every three take 16, 17 and 17 ms.
  std::vector<int32_t> expected;
  for (int i = 0; i < 6; ++i) expected.push_back((frame + i) % 3 == 0 ? 16 : 17);
  EXPECT_EQ(steps, expected);
  if (frame == 0) {
    EXPECT_EQ(steps, (std::vector<int32_t>{16, 17, 17, 16, 17, 17}));
  }
  EXPECT_EQ(headless::FrameNumber(), frame + 6);
  headless::AdvanceClock(1000);
  Delay(250);
  EXPECT_EQ(ElapsedMs(MilliSecs(), last), 1250);
  EXPECT_EQ(ElapsedMs(5, -5), 10);
  EXPECT_EQ(ElapsedMs(INT32_MIN, INT32_MAX), 1);  // across the wrap
  EXPECT_EQ(ElapsedMs(0, 10), -10);
}

TEST(System, FrameCallbackSeesEveryFrameAndTheCapStopsARunawayLoop) {
  std::vector<int> seen;
  headless::SetFrameCallback([&seen](int frame) { seen.push_back(frame); });
  const int frame = headless::FrameNumber();
  headless::SetFrameCap(frame + 2);
  Flip();
  Flip();
  EXPECT_EQ(seen, (std::vector<int>{frame + 1, frame + 2}));
  try {
    Flip();
    FAIL() << "no error past the frame cap";
  } catch (const FrameworkError& e) {
    EXPECT_STREQ(e.what(), "frame cap reached");
  }
  headless::SetFrameCallback(nullptr);
  headless::SetFrameCap(0);
}

TEST(System, EndRunsEveryHookOnceAndThrowsProgramEnded) {
  std::vector<std::string> ran;
  OnEnd([&ran] { ran.push_back("first"); });
  OnEnd([&ran] {
    ran.push_back("failing");
    throw std::runtime_error("hook failed");
  });
  OnEnd([&ran] {
    ran.push_back("ending again");
    End();  // a hook that ends the program does not run the hooks twice
  });
  OnEnd([&ran] { ran.push_back("last"); });
  try {
    End();
    FAIL() << "End returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.status(), 0);
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "failing", "ending again", "last"}));
  RunEndHooks();
  EXPECT_THROW(End(), ProgramEnded);
  EXPECT_EQ(ran.size(), 4u);
}

// Exit, a closed window or a lost display end through End: its status is 0 only when every file
// handed over reached the disk. An end hook whose save fails (a disk's error) ends the program
// with the failure status, however the caller asked to end; once the file is saved, with 0.
TEST(System, EndSaysFailureWhileAFileHandedOverIsNotOnDisk) {
  const char* home = std::getenv("HOME");
  const std::string file = std::string(home ? home : "/tmp") + "/end-status.tsc";
  saver_holds::FailSaveFlushes(EIO);
  OnEnd([&file] { SaveInTurn(file, {'e', 'n', 'd'}, false, nullptr); });
  int status = -1;
  try {
    End(0);
  } catch (const ProgramEnded& e) {
    status = e.status();
  }
  EXPECT_EQ(status, kFailureStatus);
  EXPECT_FALSE(EverySaveOnDisk());
  saver_holds::FailSaveFlushes(0);
  SaveInTurn(file, {'e', 'n', 'd'}, false, nullptr);
  status = -1;
  try {
    End(0);
  } catch (const ProgramEnded& e) {
    status = e.status();
  }
  EXPECT_EQ(status, 0);
}

TEST(System, NotifyIsRecordedInHeadlessRuns) {
  const size_t before = headless::MessageBoxes().size();
  Notify(u"Files corrupted");
  Notify(u"Oops", true);
  ASSERT_EQ(headless::MessageBoxes().size(), before + 2);
  EXPECT_EQ(headless::MessageBoxes()[before].text, u"Files corrupted");
  EXPECT_FALSE(headless::MessageBoxes()[before].serious);
  EXPECT_TRUE(headless::MessageBoxes()[before + 1].serious);
  EXPECT_EQ(AppTitle, u"Mirethorn");
  EXPECT_THROW(RuntimeError("boom"), FrameworkError);
}

TEST(System, StartupEntersTheExecutablesFolder) {
  const std::string before = CurrentDir();
  PlatformStartup(0, nullptr);
  EXPECT_FALSE(AppFile.empty());
  EXPECT_EQ(AppFile[0], '/');
  EXPECT_EQ(FileType(AppFile), FILETYPE_FILE);
  EXPECT_EQ(CurrentDir(), ExtractDir(AppFile));
  ASSERT_TRUE(ChangeDir(before));
}

// The signals a run of this program was started with ignored, as "1,2," (set by the test below
// for the runs it starts); unset in a run started otherwise.
constexpr const char* kIgnoredAtStart = "MIRETHORN_TEST_IGNORED_AT_START";

// A process the game starts (SDL shows its message boxes from one) is ended by a signal as any
// program is: the game's handlers and the signals its thread blocks are not passed on. A signal
// the game was started with ignored (under nohup, or in the background of a shell) stays ignored
// in it and in what it starts. Each case runs in a new run of this program started so, whatever
// the one who started the tests ignores.
TEST(System, AProcessTheGameStartsIsEndedBySignals) {
  const int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGPIPE};
  if (const char* ignored = std::getenv(kIgnoredAtStart)) {
    const std::string before = CurrentDir();
    PlatformStartup(0, nullptr);
    ASSERT_TRUE(ChangeDir(before));
    for (int sig : kSignals) {
      const bool keptIgnored =
          ("," + std::string(ignored)).find("," + std::to_string(sig) + ",") != std::string::npos;
      sigset_t blocked, was;
      sigemptyset(&blocked);
      sigaddset(&blocked, sig);
      pthread_sigmask(SIG_BLOCK, &blocked, &was);
      std::fflush(nullptr);
      const pid_t child = fork();
      if (child == 0) {
        raise(sig);
        _exit(1);
      }
      pthread_sigmask(SIG_SETMASK, &was, nullptr);
      int raw = 0;
      ASSERT_EQ(waitpid(child, &raw, 0), child);
      if (keptIgnored)
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << strsignal(sig) << " not ignored";
      else
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == sig) << strsignal(sig);
    }
    return;
  }
  const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name();
  // As from a terminal; as under nohup, in the background of a shell without job control.
  const std::vector<std::vector<int>> kIgnoredStarts = {{}, {SIGHUP, SIGINT}};
  for (const std::vector<int>& ignored : kIgnoredStarts) {
    std::string setting = std::string(kIgnoredAtStart) + "=";
    for (int sig : ignored) setting += std::to_string(sig) + ",";
    // Made before the fork: the child only sets its signals and allocates nothing.
    const test_support::ExecReady again("/proc/self/exe", {"/proc/self/exe", filter},
                                        test_support::EnvironmentWith({setting}));
    const app_test::ChildResult run = app_test::RunForked(
        [&]() -> int {
          for (int sig : kSignals) signal(sig, SIG_DFL);
          for (int sig : ignored) signal(sig, SIG_IGN);
          again.Exec(122);
        },
        app_test::Output::kKept, app_test::Body::kExecsReady);
    EXPECT_EQ(run.status, 0) << setting << ":\n" << run.out << run.err;
  }
}

// A process of the test's own that waits until it is ended (or the test ends).
pid_t WaitingProcess() {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (;;) pause();
  }
  return child;
}

// A box's closer ends the box's process, made after the box began, and no other process the game
// (or a library of its) started before it.
TEST(System, TheBoxsCloserEndsOnlyTheBoxsProcess) {
  const pid_t helper = WaitingProcess();
  platform_internal::NoteProcessesBeforeBox();
  const pid_t box = WaitingProcess();
  ASSERT_GT(helper, 0);
  ASSERT_GT(box, 0);
  platform_internal::CloseMessageBoxes();
  int raw = 0;
  ASSERT_EQ(waitpid(box, &raw, 0), box);
  EXPECT_TRUE(WIFSIGNALED(raw)) << "the box's process was not ended";
  EXPECT_EQ(waitpid(helper, &raw, WNOHANG), 0) << "a process started before the box was ended";
  kill(helper, SIGKILL);
  waitpid(helper, &raw, 0);
}

}  // namespace
