// No test's process starts a session bus of its own. With no address of one in the environment,
// libdbus (SDL's video start asks it for the session bus) forks to autolaunch one, and in that
// child, before its exec, reads a folder and allocates: a child forked while another thread of
// the test's process held the sanitizers' allocator's lock (it is not made safe across a fork)
// waits for it for ever, and the test with it, reading the child's pipe. An address that fails at
// once, without a fork, stands in for one, for the tests' processes and everything they start;
// an address already given (a developer's desktop) is kept.
#pragma once
#include <stdlib.h>

namespace test_support {

// libdbus knows no transport of this name: a connection to it fails as it is parsed.
inline constexpr char kNoSessionBus[] = "disabled:";

inline void NoSessionBusAutolaunch() {
  const char* given = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!given || !*given) setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
}

}  // namespace test_support
