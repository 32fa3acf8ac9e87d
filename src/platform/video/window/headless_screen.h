// What the screen offers headless runs (platform/headless/headless.h passes it on): the back
// buffer captured, the display modes a test makes up, and failures of Graphics injected and
// counted, for tests of the mode search.
#pragma once
#include <string>
#include <vector>

#include "platform/video/graphics.h"

namespace headless {

// Back-buffer capture.
PixmapPtr CaptureBackBuffer();
bool CaptureBackBufferPNG(const std::string& path);

// Display modes and failures of Graphics, for tests of the mode search. The mode list stands in
// for the display's in headless runs.
void SetModeList(const std::vector<GraphicsMode>& modes);
void ResetModeList();
// The next `count` calls of Graphics answer null.
void FailGraphics(int count);
int GraphicsCalls();  // how many times Graphics was called
int DriverSelections();  // how many times SetGraphicsDriver was called

}  // namespace headless
