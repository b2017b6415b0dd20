// The tests' started sheet.
#include "shell/sheet_harness.h"

#include <QTest>

namespace ts8840::shell {

SheetHarness::SheetHarness(const SheetHarnessOptions& options, pagekit::SheetPageList pages,
                           pagekit::TraceViewer showTrace)
    : m_settings(std::make_unique<QSettings>(m_settingsFolder.filePath(QStringLiteral("TS8840.ini")),
                                             QSettings::IniFormat)),
      m_kit(&m_ui) {
    m_kit.Link().SetLibraryPath(options.libraryPath);
    if (!options.firmwareFolder.empty()) {
        m_kit.SetFirmwareFolder(options.firmwareFolder);
    }
    if (options.loaderSleeper) {
        m_kit.SetSleeper(options.loaderSleeper);
    }
    m_sheet =
        std::make_unique<CTS8840Sheet>(m_kit, m_ui, *m_settings, std::move(pages), std::move(showTrace));
    // As the application does.
    m_sheet->SetDetailsFlag(true);
    // The sheet is the context, so this handler ends with the sheet; it records only the
    // first-reported result's flags, overwritten by any later one.
    QObject::connect(m_sheet.get(), &CTS8840Sheet::startupFinished, m_sheet.get(), [this](bool started) {
        m_finished = true;
        m_started = started;
    });
}

SheetHarness::~SheetHarness() {
    // Ends the sheet first, while the kit, settings and UiServices it refers to still exist.
    m_sheet.reset();
}

bool SheetHarness::Start() {
    if (!m_sheet->Start()) {
        return false;
    }
    m_sheet->show();
    return true;
}

bool SheetHarness::WaitForStartup(int timeoutMs) {
    (void)QTest::qWaitFor([this] { return m_finished; }, timeoutMs);
    return m_finished && m_started;
}

bool SheetHarness::StartAndWait(int timeoutMs) {
    return Start() && WaitForStartup(timeoutMs);
}

}  // namespace ts8840::shell
