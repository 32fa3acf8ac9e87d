// How a window leaves an X display, seen from outside its program (see x_window_watch.h).
#include "x_window_watch.h"

#include <X11/Xlib.h>

namespace x_window_watch {

namespace {
// A window asked about may be gone: the request answers false instead of Xlib's default ending
// the test's process.
int Ignore(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

Display* Of(void* display) { return static_cast<Display*>(display); }
}  // namespace

Withdrawals::Withdrawals(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return;
  XSetErrorHandler(Ignore);
  // The synthetic UnmapNotify goes to the root's clients of SubstructureNotify (and the window
  // manager's redirection).
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  display_ = display;
}

Withdrawals::~Withdrawals() {
  if (display_) XCloseDisplay(Of(display_));
}

void Withdrawals::ReadEvents() {
  Display* display = Of(display_);
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == UnmapNotify && event.xunmap.send_event &&
        event.xunmap.event == DefaultRootWindow(display))
      withdrawn_ += " " + std::to_string(event.xunmap.window) + " ";
  }
}

bool Withdrawals::Withdrawn(unsigned long id) {
  if (!display_) return false;
  ReadEvents();
  return withdrawn_.find(" " + std::to_string(id) + " ") != std::string::npos;
}

bool Withdrawals::Exists(unsigned long id) {
  if (!display_) return false;
  XWindowAttributes attributes;
  const bool exists = XGetWindowAttributes(Of(display_), id, &attributes) != 0;
  ReadEvents();
  return exists;
}

}  // namespace x_window_watch
