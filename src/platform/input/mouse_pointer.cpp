// The system's mouse pointer shown or hidden.
#include "platform/input/mouse_pointer.h"

#include <SDL.h>

#include "platform/video/window/game_window.h"

void HideMouse() {
  if (!game_window::DisplayOffLimits()) SDL_ShowCursor(SDL_DISABLE);
}
void ShowMouse() {
  if (!game_window::DisplayOffLimits()) SDL_ShowCursor(SDL_ENABLE);
}
