// The window tests' X server is waited for by its progress, never by the clock alone: a server
// slowed by a busy machine is waited for, one that waits on nothing or spins is given up.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "support/processor_waits.h"
#include "support/virtual_display.h"

namespace {

struct StartCase {
  const char* what;
  const char* script;  // stands for Xvfb: $2 is the descriptor that takes the display number
  bool starts;
  const char* error;  // part of the error when it does not start
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.what; }

class FakeServer : public ::testing::TestWithParam<StartCase> {};

TEST_P(FakeServer, IsWaitedForWhileItWorksAndGivenUpWhenStillOrSpinning) {
  // How busy the machine kept the server, told at the end.
  test_support::ProcessorWaitReport waits;
  const StartCase& c = GetParam();
  // The tests run in a fresh home of their own: the folder there is theirs.
  const std::string home = getenv("HOME");
  const std::string bin = home + "/fake-x";
  std::filesystem::create_directories(bin);
  {
    std::ofstream script(bin + "/Xvfb");
    script << "#!/bin/sh\n" << c.script << "\n";
  }
  chmod((bin + "/Xvfb").c_str(), 0755);
  setenv("PATH", (bin + ":" + getenv("PATH")).c_str(), 1);

  test_support::VirtualDisplay display(320, 200, "", 1);
  EXPECT_EQ(display.Running(), c.starts) << c.what << ": " << display.Error();
  if (c.starts) {
    EXPECT_EQ(display.Name(), ":99") << c.what;
  } else {
    EXPECT_NE(display.Error().find(c.error), std::string::npos) << c.what << ": " << display.Error();
  }
}

// Two seconds of steps, each a little work and a little wait: longer than the one second given,
// and never still that long. Each step starts a process, a few milliseconds of work: two or three
// in a second, fewer than the 10 ms ticks of processor time show, as a busy machine spreads a
// faster server's steps. Few steps: on a busy machine forty of them cost the server more than its
// second of processor time.
const StartCase kServers[] = {
    {"a server that starts slowly",
     "i=0; while [ $i -lt 5 ]; do sleep 0.4; i=$((i + 1)); done\n"
     "echo 99 >&$2; exec sleep 600",
     true, ""},
    {"a server that waits on nothing", "exec sleep 600", false, "stood still"},
    // Wakes twice a second on a pipe nothing writes, a tenth of a millisecond's work each time.
    {"a server stuck but woken now and then",
     "f=$HOME/fake-x/nothing; rm -f $f; mkfifo $f\n"
     "exec bash -c 'while :; do read -t 0.5 -u 3; done' 3<>$f",
     false, "stood still"},
    {"a server that spins", "while :; do :; done", false, "of processor time"},
    {"a server that ends at once", "exit 3", false, "ended before"},
};

std::string ServerName(const ::testing::TestParamInfo<StartCase>& info) {
  static const char* const kNames[] = {"SlowButWorking", "Still", "WokenNowAndThen",
                                       "Spinning", "Ended"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(EachServer, FakeServer, ::testing::ValuesIn(kServers), ServerName);

}  // namespace
