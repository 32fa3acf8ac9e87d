// The tests that wait on a game read its state, parent and processor time from /proc.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/process_time.h"

// A process may name itself anything, here text that looks like the fields that follow its name
// (a state Z, the parent 1): it is still read by its own fields.
TEST(ProcessTime, ANameThatLooksLikeTheFieldsAfterItIsReadPastIt) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_NAME, "x) Z 1 (y");
    const char named = 1;
    if (write(ready[1], &named, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char named = 0;
  const bool told = read(ready[0], &named, 1) == 1;
  close(ready[0]);

  ProcessStat stat;
  const bool readable = ReadProcessStat(child, &stat);
  const double cpu = CpuSeconds(child);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(told);
  ASSERT_TRUE(readable);
  EXPECT_TRUE(stat.state == 'R' || stat.state == 'S') << stat.state;
  EXPECT_EQ(stat.parent, getpid());
  EXPECT_GE(cpu, 0.0);
}
