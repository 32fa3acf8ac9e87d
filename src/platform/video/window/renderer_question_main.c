/* mirethorn-renderer-question DISPLAY: asks the X display's Mesa, without a GL context, whether
 * its OpenGL draws on the processor (llvmpipe, softpipe, swrast: a machine without a graphics
 * driver), and prints the answer on standard output: "1" (on the processor) or "0" (a graphics
 * card's, or not told), then the renderer's name where Mesa tells it.
 *
 * The game starts this program before it picks its renderer (platform/renderer_question.h). It
 * is a program of its own so that what the question loads (libGL and Mesa's driver, tens of
 * megabytes) never lands in the game, and so that it holds none of the game's descriptors: a
 * question left hanging keeps no lock of the game's. The libraries are opened at run time, so
 * that the program starts, and answers "0", where there is no libGL. */
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

/* GLX_MESA_query_renderer's names (GL/glxext.h), asked of a screen's renderer. */
enum { kGlxRendererDeviceId = 0x8184, kGlxRendererAccelerated = 0x8186 };

/* Mesa's renderers that draw on the processor; they say so themselves too, but an older Mesa may
 * call the accelerated attribute unknown. */
static const char* const kProcessorRenderers[] = {"llvmpipe", "softpipe", "swrast"};

typedef void* (*OpenDisplay)(const char*);
typedef int (*CloseDisplay)(void*);
typedef int (*DefaultScreenOf)(void*);
typedef void* (*GetProc)(const unsigned char*);
typedef int (*QueryInteger)(void*, int, int, int, unsigned*);
typedef const char* (*QueryString)(void*, int, int, int);
typedef const char* (*Extensions)(void*, int);

/* True where OpenGL on the display `name` draws on the processor; `device` gets the renderer's
 * name where it is told (empty otherwise). */
static int AskMesa(const char* name, char* device, size_t deviceSize) {
  device[0] = '\0';
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!xlib || !gl) return 0;
  OpenDisplay open = (OpenDisplay)dlsym(xlib, "XOpenDisplay");
  CloseDisplay close = (CloseDisplay)dlsym(xlib, "XCloseDisplay");
  DefaultScreenOf screenOf = (DefaultScreenOf)dlsym(xlib, "XDefaultScreen");
  GetProc getProc = (GetProc)dlsym(gl, "glXGetProcAddressARB");
  Extensions extensions = (Extensions)dlsym(gl, "glXQueryExtensionsString");
  if (!open || !close || !screenOf || !getProc || !extensions) return 0;
  void* display = open(name);
  if (!display) return 0;
  const int screen = screenOf(display);
  /* The screen's OpenGL library (libglvnd's vendor, Mesa's) is loaded by a first question about
   * the screen; only then do the extension's names lead to it. */
  const char* offered = extensions(display, screen);
  QueryInteger integer =
      (QueryInteger)getProc((const unsigned char*)"glXQueryRendererIntegerMESA");
  QueryString text = (QueryString)getProc((const unsigned char*)"glXQueryRendererStringMESA");
  if (!offered || !strstr(offered, "GLX_MESA_query_renderer")) {
    integer = NULL;
    text = NULL;
  }
  int onProcessor = 0;
  unsigned accelerated = 1;
  /* Without the extension (another vendor's driver) OpenGL is taken to be the card's. */
  if (integer && integer(display, screen, 0, kGlxRendererAccelerated, &accelerated))
    onProcessor = accelerated == 0;
  const char* told = text ? text(display, screen, 0, kGlxRendererDeviceId) : NULL;
  if (told) {
    snprintf(device, deviceSize, "%s", told);
    for (size_t i = 0; i < sizeof kProcessorRenderers / sizeof kProcessorRenderers[0]; ++i)
      if (strstr(told, kProcessorRenderers[i])) onProcessor = 1;
  }
  close(display);
  return onProcessor;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DISPLAY\n", argv[0]);
    return 2;
  }
  /* A question still asked when the game has gone ends with it. */
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) return 1;
  char device[256];
  const int onProcessor = AskMesa(argv[1], device, sizeof device);
  printf("%d%s", onProcessor ? 1 : 0, device);
  return fflush(stdout) == 0 ? 0 : 1;
}
