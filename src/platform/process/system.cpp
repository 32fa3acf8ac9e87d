// System events, end hooks and the end of the program.
#include "platform/process/system.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/clock/run_mode.h"
#include "platform/common/app_identity.h"
#include "platform/common/errors.h"
#include "platform/common/program_ending.h"
#include "platform/common/text.h"
#include "platform/common/words_out.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/input/input_events.h"
#include "platform/process/last_words.h"
#include "platform/process/process_internal.h"
#include "platform/process/system_stand_ins.h"
#include "platform/video/window/game_window.h"

namespace {

std::vector<std::function<void()>>& EndHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
size_t g_nextHook = 0;

system_stand_ins::ScriptedInput g_scriptedInput = nullptr;

}  // namespace

void KeepStandardStreamsTaken() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) continue;
    // The lowest free descriptor is this one, unless a lower one is closed too and cannot be
    // opened; then it is put where it belongs.
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

namespace {

// SDL's own words (its log, which it writes to standard error itself) go out as the game's do.
void SayWhatSdlLogs(void* /*context*/, int /*category*/, SDL_LogPriority /*priority*/,
                    const char* message) {
  if (message) words_out::SayLine(words_out::kError, message);
}

}  // namespace

void PlatformStartup(int argc, char** argv) {
  SDL_LogSetOutputFunction(SayWhatSdlLogs, nullptr);
  platform_internal::StartEnding();
  NoteStartFolder();
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  std::string exe;
  if (n > 0) {
    exe.assign(buf.data(), static_cast<size_t>(n));
  } else if (argc > 0 && argv && argv[0]) {
    char* real = realpath(argv[0], nullptr);
    if (real) {
      exe = real;
      std::free(real);
    }
  }
  if (exe.empty()) return;
  AppFile = exe;
  std::string dir = ExtractDir(exe);
  if (!dir.empty() && chdir(dir.c_str()) != 0)
    words_out::SayLine(words_out::kError, "Cannot enter the folder " + dir);
}

void PollSystem() {
  const bool headlessRun = headless::Enabled();
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    // In headless runs the scripted input stands in for the system's: its events are drained
    // and dropped so the queue never fills.
    SDL_Event event;
    OutsideTheGame waiting;
    if (!headlessRun) input_events::BeginEventPoll();
    while (SDL_PollEvent(&event))
      if (!headlessRun) input_events::HandleEvent(event);
    // A window the ending took off the screen does not rest: the game is ending.
    if (!headlessRun)
      input_events::RestWhileUnseen([] { return EndingBySignal() || game_window::OffScreen(); });
    // The window's size the events just read may have changed is put right before anything is
    // drawn at it.
    if (!headlessRun) game_window::KeepWindowWithinDisplays();
    // The bound of the ending counts from the close, whatever screen reads it, and when.
    if (!headlessRun && platform_core::CloseAsked()) platform_internal::NoteCloseAsked();
  }
  // What became of the saves the saver finished meanwhile is told here, on the main thread.
  TellFinishedSaves();
  platform_internal::AnswerEndingSignal();
  if (headlessRun && g_scriptedInput) g_scriptedInput(FramesShown());
}

system_stand_ins::ScriptedInput system_stand_ins::SetScriptedInput(ScriptedInput input) {
  const ScriptedInput before = g_scriptedInput;
  g_scriptedInput = input;
  return before;
}

bool platform_internal::EndHooksRunning() { return g_nextHook > 0; }

void end_hooks::ForgetEndHooks() {
  EndHooks().clear();
  g_nextHook = 0;
}

void OnEnd(std::function<void()> hook) {
  if (hook) EndHooks().push_back(std::move(hook));
}

void RunEndHooks() {
  // The main thread takes the game back from a stretch outside it; from here on its stretches keep
  // it.
  platform_internal::TakeTheGameBackToEnd();
  // Each hook runs once, even when a hook ends the program again or fails.
  while (g_nextHook < EndHooks().size()) {
    std::function<void()> hook = EndHooks()[g_nextHook++];
    try {
      hook();
      // A hook's saves are on disk before the next hook (the notices of the saves that failed)
      // and before the program ends.
      FinishSaves();
    } catch (const ProgramEnded&) {
      // A hook that ended the program again: the hooks after it have run already.
    } catch (const std::exception& e) {
      words_out::SayLine(words_out::kError, e.what());
    } catch (...) {
      words_out::SayLine(words_out::kError, "An end hook failed");
    }
  }
  FinishSaves();
  // The program exits from here: a try of an owed save begun during the exit would run while the
  // exit takes down what it uses. (A headless run goes on to its next test.)
  if (!headless::Enabled()) NoMoreTriesOfOwedSaves();
}

void End(int status) {
  RunEndHooks();
  // Status 0 only when every file handed over reached the disk; those that did not are named.
  if (status == 0 && !last_words::EverySaveStillOnDisk())
    status = last_words::SayHowTheSavesStand("ended without saving every file.", status);
  else if (status == 0 && last_words::ABoxShowedAtTheEnd())
    // The box's words stand on standard error above: what became of the files since is told.
    last_words::SayHowTheSavesStand("ended once its message was closed, with every file on disk.",
                                    status);
  if (headless::Enabled()) throw ProgramEnded(status);
  platform_internal::NoteEndRoutineDone(status);
  std::exit(status);
}

void RuntimeError(const std::string& message) { throw FrameworkError(message); }
