// A look at an X display from outside the game: its desktop's pixels and its pointer. Kept apart
// from the tests, so that Xlib's macros (None, Bool, Status...) meet no other header.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace x_desktop {

// Whether `program` is on the PATH.
bool Installed(const char* program);
// Runs xdotool with `args` (words apart at spaces) on the display DISPLAY names, as a child
// killed should it not end within 60 s by the clock (the words that say so are printed); false
// when it failed or was killed.
bool Xdotool(const std::string& args);
// As Xdotool, its standard output into `output`.
bool XdotoolOutput(const std::string& args, std::string& output);
// How many presses of `key` (an xdotool key name) a window of its own on the display `name`
// gets while xdotool holds the key down `holdMs` and then lets it go; -1 when it could not be
// told.
int PressesOfAKeyHeld(const std::string& name, const std::string& key, int holdMs);

// openbox on the display `name` (DISPLAY naming it) for the object's life, waited for until it
// has taken the display and maps windows: a window mapped while openbox is still starting may
// never be mapped. Its key bindings hold from the first key a test sends (StartOpenbox).
class WindowManager {
 public:
  explicit WindowManager(const std::string& name);
  // Ends openbox, and returns once it has let go of the display.
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  // False when openbox did not take the display, or map a window, within 20 s each of its and
  // its X server's own time or processor time, and 120 s by the clock (the words say which).
  bool Running() const { return running_; }

 private:
  std::string name_;
  pid_t pid_;
  bool running_ = false;
};

// A connection to the display `name` (":N"); false when it cannot be opened.
bool Open(const std::string& name);
void Close();
// The size of the display's first screen; false without a connection.
bool ScreenSize(int& width, int& height);
// Whether the X server and this machine let a program share memory with the server (MIT-SHM
// and System V shared memory); false without a connection.
bool SharesMemory();
// The colour shown at a desktop point as 0xRRGGBB; 0xFFFFFFFF when it cannot be read.
unsigned long Pixel(int x, int y);
// Moves the pointer to a desktop point.
void MovePointer(int x, int y);
// The desktop point of the top-left corner of the window `id`'s inside; false when unknown.
bool WindowOrigin(unsigned long id, int& x, int& y);
// The size of the window `id`'s inside; false when unknown.
bool WindowSize(unsigned long id, int& width, int& height);
// The frame the window manager put around the window `id` (its _NET_FRAME_EXTENTS); false while
// it has none.
bool FrameExtents(unsigned long id, int& left, int& right, int& top, int& bottom);

// Switches every screen of the display off, as a shut lid or an unplugged monitor leaves it:
// each CRTC without a mode or an output, the screen's size kept (Xvfb refuses a size of 0, which
// `xrandr --output NAME --off` asks for). False when one could not be switched off.
bool SwitchScreensOff();
// Makes the window `id` `width` x `height`, as another program may (without a window manager
// it takes effect as asked); false without a connection.
bool ResizeWindow(unsigned long id, int width, int height);
// The windows the window manager keeps, bottom to top (its _NET_CLIENT_LIST_STACKING); empty
// without one.
std::vector<unsigned long> StackedWindows();
// The title of the window `id` (its _NET_WM_NAME, else its WM_NAME); empty when it has none.
std::string WindowTitle(unsigned long id);
// Whether the window `id` is a dialog (_NET_WM_WINDOW_TYPE_DIALOG), as a message box is.
bool IsDialog(unsigned long id);
// Asks the window manager to close the window `id`, as a click on its frame's close button does
// (_NET_CLOSE_WINDOW); false without a connection.
bool AskToClose(unsigned long id);

}  // namespace x_desktop
