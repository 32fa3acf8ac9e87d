// The program's title and its executable file, as the window, the message boxes and the archives
// read them (the process sets the file as it starts, the start-up the title).
#pragma once
#include <string>

#include "platform/common/text.h"

// The window title and the title of message boxes. Default "Mirethorn".
extern String AppTitle;
// The executable's path (argv[0] made absolute at start-up); "" until known.
extern std::string AppFile;
