// What the ending tells the other rooms of the platform before they ask the display anything.
#pragma once

namespace display_access {

// ending.cpp: nothing asks the display anything once it has gone, or while the watch ends the
// program (the main thread may be stuck inside a call to it).
bool DisplayOffLimits();

}  // namespace display_access
