// SheetHarness: a main sheet built the way the program builds it, on a given bridge library, with
// the recording UiServices and settings in a temporary folder, holding the pages a test names. The
// tests of the sheet and of every page start one on the emulated kit.
#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "kit/kit_interface.h"
#include "pagekit/recording_ui_services.h"
#include "pagekit/sheet_page.h"
#include "shell/ts8840_sheet.h"

namespace ts8840::shell {

struct SheetHarnessOptions {
    std::string libraryPath;     // the bridge library (the emulated kit's file in the tests)
    std::string firmwareFolder;  // where the firmware file lies; empty: beside the test program
    // The firmware download's pauses; the tests pass one that moves the emulated kit's clock instead of
    // waiting. Empty: real pauses.
    std::function<void(int ms)> loaderSleeper;
};

class SheetHarness {
public:
    // The sheet holds pages (and no other); "See Trace..." opens showTrace, if given.
    SheetHarness(const SheetHarnessOptions& options, pagekit::SheetPageList pages,
                 pagekit::TraceViewer showTrace = {});
    ~SheetHarness();
    SheetHarness(const SheetHarness&) = delete;
    SheetHarness& operator=(const SheetHarness&) = delete;

    // Starts the sheet (library, kit, boot-loader poll) and shows it. False when Start refused.
    [[nodiscard]] bool Start();
    // Waits until the start-up has ended; true when the sheet was enabled.
    [[nodiscard]] bool WaitForStartup(int timeoutMs = 20000);
    // Start then WaitForStartup.
    [[nodiscard]] bool StartAndWait(int timeoutMs = 20000);
    [[nodiscard]] bool StartupFinished() const { return m_finished; }

    pagekit::RecordingUiServices& Ui() { return m_ui; }
    kit::CKitInterface& Kit() { return m_kit; }
    CTS8840Sheet& Sheet() { return *m_sheet; }
    QSettings& Settings() { return *m_settings; }

private:
    QTemporaryDir m_settingsFolder;
    pagekit::RecordingUiServices m_ui;
    std::unique_ptr<QSettings> m_settings;
    kit::CKitInterface m_kit;
    std::unique_ptr<CTS8840Sheet> m_sheet;
    bool m_finished = false;
    bool m_started = false;
};

}  // namespace ts8840::shell
