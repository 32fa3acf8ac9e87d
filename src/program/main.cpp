// The program's entry: the platform's own start-up, then the game's start-up and main loop.
#include "program/main_loop.h"
#include "platform/process/system.h"

int main(int argc, char** argv) {
  // First of all: a program started with a standard stream closed would otherwise open its
  // display connection or a file there, and its prints would go into it.
  KeepStandardStreamsTaken();
  PlatformStartup(argc, argv);
  return RunProgram();
}
