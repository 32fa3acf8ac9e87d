// A look at an X display from outside the game (see x_desktop.h).
#include "x_desktop.h"

#include <stdlib.h>
#include <sys/ipc.h>
#include <time.h>
#include <sys/shm.h>
#include <unistd.h>

// Before Xlib, whose macros would meet the game's headers behind it.
#include "support/processor_waits.h"
#include "support/test_cap.h"
#include "support/virtual_display.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <sstream>

namespace x_desktop {

namespace {
Display* g_display = nullptr;

// How long one xdotool call may take by the clock: it starts, sends its events and ends in a
// fraction of a second, seconds on a busy machine.
constexpr int kXdotoolCapMs = 60000;
// How long a window manager may take to take the display, then to map a window, and to let go
// of it once ended: 20 s each of its and its X server's own time (the clock less what they
// waited for a processor) or processor time, and in any case kManagerCapS by the clock.
constexpr double kManagerOwnS = 20;
constexpr double kManagerCapS = 120;

// The X server of the display `name` (":N"), by its lock file; 0 when unknown.
pid_t ServerOf(const std::string& name) {
  const std::string number = name.substr(name.find(':') + 1);
  FILE* lock = std::fopen(("/tmp/.X" + number.substr(0, number.find('.')) + "-lock").c_str(), "r");
  if (!lock) return 0;
  long pid = 0;
  if (std::fscanf(lock, "%ld", &pid) != 1) pid = 0;
  std::fclose(lock);
  return static_cast<pid_t>(pid);
}

// The bound of a wait on the window manager `manager` of the display `name` (see kManagerOwnS).
test_support::Deadline ManagerDeadline(pid_t manager, const std::string& name) {
  std::vector<PathThreads> paths;
  if (manager > 0) paths.push_back(manager);
  if (const pid_t server = ServerOf(name); server > 0) paths.push_back(server);
  return test_support::Deadline(paths, kManagerOwnS, kManagerOwnS, kManagerCapS);
}

int64_t NowMs() { return test_support::MonotonicMs(); }

// xdotool's words: `args` split at spaces.
std::vector<std::string> XdotoolCommand(const std::string& args) {
  std::vector<std::string> command = {"xdotool"};
  std::istringstream words(args);
  for (std::string word; words >> word;) command.push_back(word);
  return command;
}

// Whether a window manager has taken `display` (it names its check window on the root).
bool ManagerRunning(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &left, &data);
  const bool running = status == Success && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return running;
}

// Whether a window of our own, mapped on `display`, is mapped by the window manager within 20 s.
// openbox names itself on the root before its startup is done, and a map request that comes in
// between is dropped for good (SDL then waits for its window forever): a first window that it
// maps shows that it is past that. The request is sent again each second until then.
bool ManagerMapsWindows(Display* display, test_support::Deadline& deadline) {
  Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
  XSelectInput(display, probe, StructureNotifyMask);
  bool mapped = false;
  const test_support::WaitingFor note("openbox to map a window (up to " +
                                      std::to_string(static_cast<int>(kManagerCapS)) +
                                      " s by the clock)");
  for (int64_t askedAt = NowMs() - 1000; !mapped && !deadline.Over();) {
    if (NowMs() - askedAt >= 1000) {
      askedAt = NowMs();
      XMapWindow(display, probe);
      XFlush(display);
    }
    XEvent event;
    mapped = XCheckTypedWindowEvent(display, probe, MapNotify, &event);
    if (!mapped) usleep(50 * 1000);
  }
  XDestroyWindow(display, probe);
  XSync(display, False);
  return mapped;
}
// A window asked about may be gone (the game replaced or closed it): the request answers false
// instead of Xlib's default ending the test's process.
int NoteError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// Starts openbox on the display DISPLAY names, whose keyboard has first had a key from xdotool.
// The X server's keyboard takes the keymap of the device that sent it the last key, and the
// first key through XTEST (xdotool's) tells every client of a new keyboard: openbox then lets go
// of its key bindings and takes them again, and a key that comes meanwhile goes to the window
// that has the focus. Alt+F4 sent as a test's first key went to the game that way, the window
// stayed open, and the test waited in vain for its ending (about one run in a hundred, beside
// other tests). A Shift sent before openbox starts makes that change while nobody holds a key.
// Without xdotool no test sends a key either.
pid_t StartOpenbox() {
  Xdotool("key shift");
  return test_support::StartTiedChild({"openbox"});
}
}  // namespace

bool Installed(const char* program) {
  const char* path = getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (access(((folder.empty() ? "." : folder) + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

bool Xdotool(const std::string& args) {
  return test_support::RunCapped(XdotoolCommand(args), kXdotoolCapMs) == 0;
}

bool XdotoolOutput(const std::string& args, std::string& output) {
  output.clear();
  return test_support::RunCapped(XdotoolCommand(args), kXdotoolCapMs, &output) == 0;
}

int PressesOfAKeyHeld(const std::string& name, const std::string& key, int holdMs) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return -1;
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapWindow(display, window);
  XSync(display, False);
  bool mapped = false;
  for (const int64_t start = NowMs(); !mapped && NowMs() - start < kManagerCapS * 1000;) {
    XEvent event;
    mapped = XCheckTypedWindowEvent(display, window, MapNotify, &event);
    if (!mapped) usleep(20 * 1000);
  }
  int presses = -1;
  if (mapped) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    const bool sent = Xdotool("keydown " + key);
    usleep(static_cast<useconds_t>(holdMs) * 1000);
    if (sent && Xdotool("keyup " + key)) {
      // The release has come once the server has answered a request sent after it.
      XSync(display, False);
      presses = 0;
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) ++presses;
      }
    }
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return presses;
}

WindowManager::WindowManager(const std::string& name)
    : name_(name), pid_(StartOpenbox()) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return;
  {
    const test_support::WaitingFor note("openbox to take the display (up to " +
                                        std::to_string(static_cast<int>(kManagerCapS)) +
                                        " s by the clock)");
    test_support::Deadline deadline = ManagerDeadline(pid_, name);
    while (!running_ && !deadline.Over()) {
      running_ = ManagerRunning(display);
      if (!running_) usleep(50 * 1000);
    }
    if (!running_) std::printf("openbox did not take the display: %s\n", deadline.Told().c_str());
  }
  if (running_) {
    test_support::Deadline deadline = ManagerDeadline(pid_, name);
    running_ = ManagerMapsWindows(display, deadline);
    if (!running_) std::printf("openbox did not map a window: %s\n", deadline.Told().c_str());
  }
  XCloseDisplay(display);
}

// Once ended, the manager has also let go of the display: the X server has closed its connection,
// and the windows it framed are back on the root.
WindowManager::~WindowManager() {
  test_support::StopChild(pid_);
  Display* display = XOpenDisplay(name_.c_str());
  if (!display) return;
  const test_support::WaitingFor note("openbox, ended, to let go of the display (up to " +
                                      std::to_string(static_cast<int>(kManagerCapS)) +
                                      " s by the clock)");
  test_support::Deadline deadline = ManagerDeadline(0, name_);
  while (!deadline.Over()) {
    XWindowAttributes root{};
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &root) ||
        (root.all_event_masks & SubstructureRedirectMask) == 0)
      break;
    usleep(20 * 1000);
  }
  XCloseDisplay(display);
}

bool Open(const std::string& name) {
  Close();
  g_display = XOpenDisplay(name.c_str());
  if (g_display) XSetErrorHandler(NoteError);
  return g_display != nullptr;
}

void Close() {
  if (g_display) XCloseDisplay(g_display);
  g_display = nullptr;
}

bool ScreenSize(int& width, int& height) {
  if (!g_display) return false;
  width = DisplayWidth(g_display, DefaultScreen(g_display));
  height = DisplayHeight(g_display, DefaultScreen(g_display));
  return true;
}

bool SharesMemory() {
  if (!g_display) return false;
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(g_display, "MIT-SHM", &opcode, &event, &error)) return false;
  // The X server offers it; so must this machine (a container may forbid System V memory).
  const int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* at = shmat(id, nullptr, 0);
  shmctl(id, IPC_RMID, nullptr);
  if (at == reinterpret_cast<void*>(-1)) return false;
  shmdt(at);
  return true;
}

unsigned long Pixel(int x, int y) {
  if (!g_display) return 0xFFFFFFFFul;
  XImage* image = XGetImage(g_display, DefaultRootWindow(g_display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xFFFFFFFFul;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
  XDestroyImage(image);
  return pixel;
}

void MovePointer(int x, int y) {
  if (!g_display) return;
  XWarpPointer(g_display, None, DefaultRootWindow(g_display), 0, 0, 0, 0, x, y);
  XFlush(g_display);
}

bool WindowOrigin(unsigned long id, int& x, int& y) {
  if (!g_display) return false;
  Window child = 0;
  return XTranslateCoordinates(g_display, static_cast<Window>(id), DefaultRootWindow(g_display), 0,
                               0, &x, &y, &child) != 0;
}

bool WindowSize(unsigned long id, int& width, int& height) {
  XWindowAttributes attributes;
  if (!g_display || !XGetWindowAttributes(g_display, static_cast<Window>(id), &attributes))
    return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool FrameExtents(unsigned long id, int& left, int& right, int& top, int& bottom) {
  if (!g_display) return false;
  const Atom extents = XInternAtom(g_display, "_NET_FRAME_EXTENTS", True);
  if (extents == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(g_display, static_cast<Window>(id), extents, 0, 4, False,
                                       XA_CARDINAL, &type, &format, &count, &after,
                                       &data) == Success;
  const bool found = read && data && format == 32 && count == 4;
  if (found) {
    const long* v = reinterpret_cast<const long*>(data);
    left = static_cast<int>(v[0]);
    right = static_cast<int>(v[1]);
    top = static_cast<int>(v[2]);
    bottom = static_cast<int>(v[3]);
  }
  if (data) XFree(data);
  return found;
}

namespace {
// The values of the list property `name` of the window `id` (32-bit items of `type`).
std::vector<unsigned long> ListProperty(unsigned long id, const char* name, Atom type) {
  std::vector<unsigned long> items;
  if (!g_display) return items;
  const Atom property = XInternAtom(g_display, name, True);
  if (property == None) return items;
  Atom got = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(g_display, static_cast<Window>(id), property, 0, 4096, False, type, &got,
                         &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

std::string TextProperty(unsigned long id, Atom property) {
  Atom got = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (property != None &&
      XGetWindowProperty(g_display, static_cast<Window>(id), property, 0, 1024, False,
                         AnyPropertyType, &got, &format, &count, &after, &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return text;
}
}  // namespace

bool SwitchScreensOff() {
  if (!g_display) return false;
  XRRScreenResources* screens =
      XRRGetScreenResourcesCurrent(g_display, DefaultRootWindow(g_display));
  if (!screens) return false;
  bool off = screens->ncrtc > 0;
  for (int i = 0; i < screens->ncrtc; ++i)
    off = XRRSetCrtcConfig(g_display, screens, screens->crtcs[i], CurrentTime, 0, 0, None,
                           RR_Rotate_0, nullptr, 0) == Success &&
          off;
  XRRFreeScreenResources(screens);
  return off;
}

bool ResizeWindow(unsigned long id, int width, int height) {
  if (!g_display) return false;
  XResizeWindow(g_display, static_cast<Window>(id), static_cast<unsigned>(width),
                static_cast<unsigned>(height));
  XSync(g_display, False);
  return true;
}

std::vector<unsigned long> StackedWindows() {
  if (!g_display) return {};
  return ListProperty(DefaultRootWindow(g_display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

std::string WindowTitle(unsigned long id) {
  if (!g_display) return {};
  const std::string title = TextProperty(id, XInternAtom(g_display, "_NET_WM_NAME", True));
  return title.empty() ? TextProperty(id, XA_WM_NAME) : title;
}

bool IsDialog(unsigned long id) {
  if (!g_display) return false;
  const Atom dialog = XInternAtom(g_display, "_NET_WM_WINDOW_TYPE_DIALOG", True);
  for (unsigned long type : ListProperty(id, "_NET_WM_WINDOW_TYPE", XA_ATOM))
    if (dialog != None && type == dialog) return true;
  return false;
}

bool AskToClose(unsigned long id) {
  if (!g_display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(id);
  event.xclient.message_type = XInternAtom(g_display, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // asked by the user, through a pager or task bar
  XSendEvent(g_display, DefaultRootWindow(g_display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(g_display);
  return true;
}

}  // namespace x_desktop
