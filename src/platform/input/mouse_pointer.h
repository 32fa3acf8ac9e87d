// The system's mouse pointer over the window: shown or hidden (the game draws its own).
#pragma once

// Neither asks a display that has gone, nor one the ending keeps off limits: the end hooks after
// a lost display show the pointer.
void HideMouse();
void ShowMouse();
