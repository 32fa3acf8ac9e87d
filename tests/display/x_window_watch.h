// A watch, from a connection of the test's own, on how a window leaves an X display: taken off
// the screen by the program that made it, or gone with that program's connection. Kept apart from
// the tests, so that Xlib's macros meet no other header.
#pragma once
#include <string>

namespace x_window_watch {

// Watches the display `name` (":N") from its making on: every window that its program withdraws
// itself (ICCCM's synthetic UnmapNotify to the root, which XWithdrawWindow sends and which no
// window gone with its program's connection ever does) is noted.
class Withdrawals {
 public:
  explicit Withdrawals(const std::string& name);
  ~Withdrawals();
  Withdrawals(const Withdrawals&) = delete;
  Withdrawals& operator=(const Withdrawals&) = delete;
  // False when the display could not be opened.
  bool Watching() const { return display_ != nullptr; }
  // Whether the window `id` has been withdrawn by its program since the watch began.
  bool Withdrawn(unsigned long id);
  // Whether the window `id` exists on the X server now (its program's connection still open, or
  // kept by the server).
  bool Exists(unsigned long id);

 private:
  void ReadEvents();
  void* display_ = nullptr;
  std::string withdrawn_;  // " id id ... ": the windows seen withdrawn
};

}  // namespace x_window_watch
