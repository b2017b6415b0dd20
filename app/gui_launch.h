// Starting the program window from the command line: the check for a display, then the
// application on the chosen bridge library.
#pragma once

#include "app/command_line.h"

namespace ts8840::app {

inline constexpr int kExitNoDisplay = 3;

// False on Linux when no display can be reached (no DISPLAY, no WAYLAND_DISPLAY) and no Qt
// platform is named in QT_QPA_PLATFORM; the window could not open.
[[nodiscard]] bool DisplayAvailable();

// Opens the program window. TS8840_SCREENSHOT=FILE makes the program save a picture of its sheet
// to FILE once the kit has started, print the sheet's title and end.
[[nodiscard]] int RunGui(const GlobalOptions& options, int& argc, char** argv);

}  // namespace ts8840::app
