// Where the build put what the tests and the tools start and read: each build compiles these
// paths for its own programs, in a source of their own (mirethorn_build_facts, in the top
// CMakeLists.txt), so that a program moved or added recompiles that source alone. An empty path:
// the build has no such program.
#pragma once

namespace build_facts {

extern const char* const kGameDir;        // the game folder the tests and tools play
extern const char* const kWindowGameDir;  // the one the tests of the game in a window start
extern const char* const kSourceDir;      // the project's sources
extern const char* const kGameExecutable;  // the build's own game
extern const char* const kScreenshotRunner;
// The libraries that the tests load first into a game (tests/display, tests/program).
extern const char* const kHeldMainThreadLibrary;
extern const char* const kNoFlockLibrary;
extern const char* const kNoModesLibrary;
extern const char* const kNoThreadsLibrary;
extern const char* const kStalledDiskLibrary;
// The one the window tests' main's own tests load first into it (tests/display).
extern const char* const kWindowMainFaultsLibrary;

}  // namespace build_facts
