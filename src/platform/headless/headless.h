// Headless runs: tests and the screenshot runner drive the platform without a display.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "platform/clock/clock.h"
#include "platform/clock/run_mode.h"
#include "platform/common/text.h"
#include "platform/video/graphics.h"
#include "platform/video/window/headless_screen.h"

// Whether the run is headless, with the dummy video, and whether the frame being drawn leaves
// its pixels alone: headless::Enabled, DummyVideo and SkippingPixels (clock/run_mode.h). The
// back buffer's capture, the made-up display modes and the failures of Graphics:
// video/window/headless_screen.h.

namespace headless {

// Switches the platform to headless mode: dummy video and audio drivers, the virtual clock,
// the input script, recorded message boxes, End throwing ProgramEnded, a fixed random seed.
void Enable();
// Puts the platform back as Enable left it in a process just started, for a process that runs
// several tests one after the other: no end hook or end saves, the screen and the sound's
// channels closed, the clock, the frame count, the random seed, the input and the drawing state
// as they start; the script, the frame callback and cap, sparse drawing, the recorded message
// boxes and failed opens, the mode list, the injected failures of Graphics and its counts gone;
// the saver's states of files, owed saves and untold outcomes gone and the saves written at once,
// every lock on a file or folder let go, no flush, look at a folder or media read held, slowed
// or failing, and no save observer.
void Restart();

// Keeps the display: the run opens a real window on the display the environment names (DISPLAY)
// with the renderer a player's game would take there, accelerated when the display offers one,
// instead of the dummy video driver and the software renderer. Everything else stays headless.
// Call before Enable; for the bench's timing on a desktop's renderer.
void KeepDisplay();

// The virtual clock: each Flip advances it by one frame (16, 17, 17 ms in turn).
void AdvanceClock(int32_t ms);
// Makes every MilliSecs reading move the virtual clock on by `ms` afterwards (0, the default:
// readings within a frame agree), for code that must read the clock once per step.
void SetClockStepPerRead(int32_t ms);
// Frames shown so far (Flip calls since Enable).
int FrameNumber();

// The input script: each event happens when PollSystem runs at the given frame number or later.
void MouseMoveAt(int frame, int x, int y);
void MouseButtonAt(int frame, int button, bool down);
void MouseClickAt(int frame, int button);  // down at `frame`, up at `frame` + 1
void MouseWheelAt(int frame, int notches);
void KeyAt(int frame, int key, bool down);
void KeyPressAt(int frame, int key);  // down at `frame`, up at `frame` + 1
void TypeAt(int frame, const String& text);
void CloseRequestAt(int frame);
void FocusAt(int frame, bool focused);
void ClearScript();

// Called after every Flip with the frame number just shown.
void SetFrameCallback(std::function<void(int frame)> callback);
// Flip past this many frames fails the test (throws FrameworkError "frame cap reached").
void SetFrameCap(int frames);

// Sparse drawing, for long runs: drawing calls keep the drawing state and check their arguments
// but leave the pixels alone, except in every `every`-th frame and in frames asked for with
// DrawNextFrame. 0 (the default) draws every frame.
void SetSparseDrawing(int every);
// Draws the frame after the one just shown in full, so that a capture after it shows it whole.
void DrawNextFrame();

// Message boxes shown with Notify.
struct MessageBox {
  String text;
  bool serious = false;
};
const std::vector<MessageBox>& MessageBoxes();

// Files that a read was asked of but that could not be opened, as the game named them, in
// order (headless runs only).
const std::vector<std::string>& FailedOpens();

}  // namespace headless
