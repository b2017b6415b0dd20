// CTS8840App: builds the program's objects (user services, settings, kit, sheet), runs the sheet
// until the program ends, and tears them down in order.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <string>

#include "kit/kit_interface.h"
#include "pagekit/qt_ui_services.h"

namespace ts8840::shell {
class CTS8840Sheet;
}

namespace ts8840::app {

struct AppConfig {
    std::string libraryPath;  // the bridge library; empty for the platform's default name
    // When set, the program saves a picture of its sheet to this file once the sheet is enabled,
    // prints the sheet's title on standard output, and ends (with 0 when the file was written).
    QString screenshotPath;
};

class CTS8840App {
public:
    explicit CTS8840App(AppConfig config);
    ~CTS8840App();
    CTS8840App(const CTS8840App&) = delete;
    CTS8840App& operator=(const CTS8840App&) = delete;

    // Runs the program on the existing QApplication; returns its exit code.
    [[nodiscard]] int Run();

private:
    void SaveScreenshot();

    AppConfig m_config;
    pagekit::QtUiServices m_ui;
    QSettings m_settings;
    kit::CKitInterface m_kit;
    std::unique_ptr<shell::CTS8840Sheet> m_sheet;
};

}  // namespace ts8840::app
