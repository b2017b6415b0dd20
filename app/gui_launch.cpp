// The program window's start from the command line.
#include "app/gui_launch.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "app/ts8840_app.h"
#include "pagekit/ui_services.h"

namespace ts8840::app {

namespace {

constexpr const char* kNoDisplayMessage =
    "No display is available for the program window (DISPLAY and WAYLAND_DISPLAY are not set).\n"
    "Use the console instead, for example: ts8840 --emulator console\n";
constexpr const char* kScreenshotVariable = "TS8840_SCREENSHOT";

// An empty value counts as unset, just as a missing one does.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

// Both front ends end a failed kit start with the same exit code, 2.
static_assert(pagekit::kExitAfterFailure == kExitKitFailure,
              "the window and the console end a failed kit alike");

bool DisplayAvailable() {
#if defined(__linux__)
    // On Linux a named Qt platform, such as offscreen, is enough even when no display server is
    // set.
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// The check runs before QApplication is built, so a missing display returns 3 with a hint instead
// of failing inside Qt. argc is passed by reference because QApplication keeps that reference.
int RunGui(const GlobalOptions& options, int& argc, char** argv) {
    if (!DisplayAvailable()) {
        std::cerr << kNoDisplayMessage;
        return kExitNoDisplay;
    }
    QApplication application(argc, argv);
    AppConfig config;
    config.libraryPath = options.libraryPath;
    if (IsSet(kScreenshotVariable)) {
        // The variable is read as local 8-bit text, so a non-ASCII path follows the system's
        // locale.
        config.screenshotPath = QString::fromLocal8Bit(std::getenv(kScreenshotVariable));
    }
    CTS8840App program(std::move(config));
    return program.Run();
}

}  // namespace ts8840::app
