// The system's mouse pointer shown or hidden.
#include "platform/input/mouse_pointer.h"

#include <SDL.h>

#include "platform/process/display_off_limits.h"

void HideMouse() {
  if (!display_access::DisplayOffLimits()) SDL_ShowCursor(SDL_DISABLE);
}
void ShowMouse() {
  if (!display_access::DisplayOffLimits()) SDL_ShowCursor(SDL_ENABLE);
}
