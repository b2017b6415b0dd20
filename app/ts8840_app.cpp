// The application object: the composition of the running program.
#include "app/ts8840_app.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "app/standard_pages.h"
#include "devices/ui/device_choices.h"
#include "shell/program_icon.h"
#include "shell/ts8840_sheet.h"
#include "tools/ui/trace_dialog.h"

namespace ts8840::app {

namespace {
constexpr const char* kOrganisation = "Norvik";
constexpr const char* kApplication = "TS8840";
constexpr int kExitScreenshotFailed = 4;
}  // namespace

CTS8840App::CTS8840App(AppConfig config)
    : m_config(std::move(config)),
      m_settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication)),
      m_kit(&m_ui) {
    m_kit.Link().SetLibraryPath(m_config.libraryPath);
}

CTS8840App::~CTS8840App() {
    // The sheet stops the boot-loader poll before the kit it polls goes away.
    m_sheet.reset();
    m_settings.sync();
}

void CTS8840App::SaveScreenshot() {
    const bool saved = m_sheet->grab().save(m_config.screenshotPath, "PNG");
    std::printf("%s\n", m_sheet->windowTitle().toLocal8Bit().constData());
    std::fflush(stdout);
    m_ui.Quit(saved ? pagekit::kExitClosed : kExitScreenshotFailed);
}

int CTS8840App::Run() {
    QApplication::setWindowIcon(shell::ProgramIcon());
    m_sheet = std::make_unique<shell::CTS8840Sheet>(m_kit, m_ui, m_settings, StandardPages(),
                                                    tools::ShowTraceDialog);
    m_ui.SetMainWindow(m_sheet.get());
    m_sheet->SetDetailsFlag(true);
    // The "Device" menu: the chips whose pages exist, the remembered one's pages as tabs.
    m_sheet->SetDeviceChoices(devices::ui::DeviceChoices());
    if (!m_config.screenshotPath.isEmpty()) {
        QObject::connect(m_sheet.get(), &shell::CTS8840Sheet::startupFinished, m_sheet.get(),
                         [this](bool started) {
                             if (started) {
                                 // Once the enabled sheet has been laid out and painted.
                                 QTimer::singleShot(0, m_sheet.get(), [this] { SaveScreenshot(); });
                             }
                         });
    }
    if (m_sheet->Start()) {
        m_sheet->show();
    }
    const int exitCode = QApplication::exec();
    m_sheet.reset();
    return exitCode;
}

}  // namespace ts8840::app
