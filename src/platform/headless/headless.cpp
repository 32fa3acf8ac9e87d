// Headless runs: the input script, the frame callback and cap, sparse drawing, and the record of
// message boxes, each set in the lower room that asks for it as Enable starts the run. (The
// virtual clock and the frame count belong to the clock: clock/clock.cpp; display modes and
// capture to the screen: video/window/screen.cpp.)
#include "platform/headless/headless.h"

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/clock/run_mode.h"
#include "platform/common/errors.h"
#include "platform/common/text.h"
#include "platform/files/files.h"
#include "platform/files/media_file.h"
#include "platform/files/saver.h"
#include "platform/input/input_events.h"
#include "platform/numbers/random_numbers.h"
#include "platform/process/end_saves.h"
#include "platform/process/system.h"
#include "platform/process/system_stand_ins.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_hold.h"
#include "platform/video/drawing/image_font.h"
#include "platform/video/window/game_window.h"

namespace {

constexpr int32_t kFixedSeed = 0x1f2e3d4c;

enum class Kind { Move, Button, Wheel, Key, Char, Close, Focus };

struct ScheduledEvent {
  int frame;
  Kind kind;
  int a = 0;
  int b = 0;
  bool applied = false;
};

struct HeadlessState {
  bool keepDisplay = false;
  std::vector<ScheduledEvent> script;
  std::function<void(int)> callback;
  int frameCap = 0;
  std::vector<headless::MessageBox> boxes;
  std::vector<std::string> failedOpens;
  int sparseEvery = 0;     // 0: every frame is drawn
  int drawRequested = -1;  // a frame number drawn in full whatever sparseEvery says
};

HeadlessState& H() {
  static HeadlessState state;
  return state;
}

void Add(int frame, Kind kind, int a = 0, int b = 0) {
  H().script.push_back(ScheduledEvent{frame, kind, a, b, false});
}

void Apply(const ScheduledEvent& e) {
  namespace core = platform_core;
  switch (e.kind) {
    case Kind::Move: core::InputMove(e.a, e.b); break;
    case Kind::Button: core::InputButton(e.a, e.b != 0); break;
    case Kind::Wheel: core::InputWheel(e.a); break;
    case Kind::Key: core::InputKey(e.a, e.b != 0); break;
    case Kind::Char: core::InputChar(e.a); break;
    case Kind::Close: core::InputClose(); break;
    case Kind::Focus: core::InputFocus(e.a != 0); break;
  }
}

// PollSystem in headless runs: the script's events due by `frame` are fed to the input.
void RunInputScript(int frame) {
  // Events apply in the order they were given; events added while applying wait for the next poll.
  std::vector<ScheduledEvent>& script = H().script;
  const size_t count = script.size();
  for (size_t i = 0; i < count; ++i) {
    if (script[i].applied || script[i].frame > frame) continue;
    script[i].applied = true;
    Apply(script[i]);
  }
  // Applied events go, so that a long run's script stays as short as its pending part.
  script.erase(std::remove_if(script.begin(), script.end(),
                              [](const ScheduledEvent& e) { return e.applied; }),
               script.end());
}

// Notify in headless runs: the box is recorded instead of shown (headless::MessageBoxes).
void RecordMessageBox(const String& text, bool serious) {
  H().boxes.push_back(headless::MessageBox{text, serious});
}

// At each frame's end, once the virtual clock has moved on by `movedMs`: the sound's channels move
// on with it, the frame cap is enforced, the frame callback runs.
void EndFrame(int32_t movedMs) {
  HeadlessState& h = H();
  sound_hold::AdvanceChannels(movedMs);
  const int shown = FramesShown();
  if (h.frameCap > 0 && shown > h.frameCap) throw FrameworkError("frame cap reached");
  if (h.callback) {
    std::function<void(int)> callback = h.callback;  // the callback may replace itself
    callback(shown);
  }
}

// Whether the frame being drawn leaves its pixels alone.
bool SkipsPixels() {
  const HeadlessState& h = H();
  if (h.sparseEvery <= 0) return false;
  // The frame being drawn is the one the next Flip shows.
  const int drawing = FramesShown() + 1;
  return drawing != h.drawRequested && drawing % h.sparseEvery != 0;
}

// The virtual clock, the frame count and the random seed as a headless run starts them.
void StartClockAndSeed() {
  virtual_clock::Start();
  sound_hold::RestartChannelClock();
  SeedRnd(kFixedSeed);
}

}  // namespace

namespace headless {

void KeepDisplay() { H().keepDisplay = true; }

void Enable() {
  if (!H().keepDisplay) setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Ctrl+C ends a headless run at once instead of becoming a close request nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  run_mode::SwitchToHeadless(H().keepDisplay);
  SetFailedOpenObserver([](const std::string& path) { H().failedOpens.push_back(path); });
  SetFrameEndHook(EndFrame);
  run_mode::SetPixelSkip(SkipsPixels);
  system_stand_ins::SetScriptedInput(RunInputScript);
  system_stand_ins::SetBoxRecord(RecordMessageBox);
  StartClockAndSeed();
}

void Restart() {
  // The saves and the disk as a process finds them: no flush or look held or failing, no read
  // of a media file slowed or stalled, nobody watching the saves; then, once the saver's writes
  // and looks under way have ended, no save's state and no lock held.
  saver_holds::HoldSaveFlushes(false);
  saver_holds::FailSaveFlushes(0);
  saver_holds::HoldFolderLooks(false);
  media_reads::SetMediaReadDelay(0);
  media_reads::StallMediaReads(-1);
  SetSaveObserver(nullptr);
  saver_holds::ForgetEverySave(file_locks::LetGoOfEveryLock);
  end_hooks::ForgetEndHooks();
  end_saves::ForgetEndSaves();
  StopAllChannels();
  game_window::RestartScreen();
  SetImageFont(nullptr);
  platform_core::RestartInput();
  HeadlessState& h = H();
  h.script.clear();
  h.callback = nullptr;
  h.frameCap = 0;
  h.boxes.clear();
  h.failedOpens.clear();
  h.sparseEvery = 0;
  h.drawRequested = -1;
  StartClockAndSeed();
}

void AdvanceClock(int32_t ms) {
  virtual_clock::Advance(ms);
  sound_hold::AdvanceChannels(ms);
}

void SetClockStepPerRead(int32_t ms) { virtual_clock::SetStepPerRead(ms); }

int FrameNumber() { return FramesShown(); }

void MouseMoveAt(int frame, int x, int y) { Add(frame, Kind::Move, x, y); }
void MouseButtonAt(int frame, int button, bool down) { Add(frame, Kind::Button, button, down); }
void MouseClickAt(int frame, int button) {
  Add(frame, Kind::Button, button, 1);
  Add(frame + 1, Kind::Button, button, 0);
}
void MouseWheelAt(int frame, int notches) { Add(frame, Kind::Wheel, notches); }
void KeyAt(int frame, int key, bool down) { Add(frame, Kind::Key, key, down); }
void KeyPressAt(int frame, int key) {
  Add(frame, Kind::Key, key, 1);
  Add(frame + 1, Kind::Key, key, 0);
}
void TypeAt(int frame, const String& text) {
  for (char16_t unit : text) Add(frame, Kind::Char, unit);
}
void CloseRequestAt(int frame) { Add(frame, Kind::Close); }
void FocusAt(int frame, bool focused) { Add(frame, Kind::Focus, focused); }
void ClearScript() { H().script.clear(); }

void SetFrameCallback(std::function<void(int frame)> callback) { H().callback = std::move(callback); }
void SetFrameCap(int frames) { H().frameCap = frames; }

const std::vector<MessageBox>& MessageBoxes() { return H().boxes; }

const std::vector<std::string>& FailedOpens() { return H().failedOpens; }

void SetSparseDrawing(int every) { H().sparseEvery = std::max(every, 0); }

void DrawNextFrame() { H().drawRequested = FramesShown() + 1; }

}  // namespace headless
