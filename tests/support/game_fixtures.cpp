#include "support/game_fixtures.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace test_support {

TSCFilePtr Store(const std::string& text) {
  TSCFilePtr tsc = CreateTSCFile();
  tsc->LoadFromText(FromUtf8(text));
  return tsc;
}

std::string Output(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

void WithoutFreeFiles(const std::function<void()>& run) {
  rlimit before{};
  getrlimit(RLIMIT_NOFILE, &before);
  // The lowest free descriptor is the next a file would get: the limit stops right there.
  const int next = dup(0);
  close(next);
  rlimit none = before;
  none.rlim_cur = static_cast<rlim_t>(next);
  setrlimit(RLIMIT_NOFILE, &none);
  run();
  setrlimit(RLIMIT_NOFILE, &before);
}

PixmapPtr SolidPixmap(int w, int h, uint32_t argb) {
  PixmapPtr p = CreatePixmap(w, h);
  ClearPixels(p, argb);
  return p;
}

ImagePtr SolidImage(int w, int h, uint32_t argb) { return LoadImage(SolidPixmap(w, h, argb)); }

uint32_t ScreenPixel(int x, int y) {
  PixmapPtr p = GrabPixmap(x, y, 1, 1);
  return p ? p->Get(0, 0) : 0;
}

void OpenScreen() {
  ASSERT_TRUE(Graphics(800, 600, 0) != nullptr);
  ResetDrawingState();
  SetClsColor(0, 0, 0);
  Cls();
}

}  // namespace test_support
