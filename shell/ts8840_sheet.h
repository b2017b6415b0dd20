// CTS8840Sheet: the program's window, "Target Device Setup and Operation": the tool pages on tabs,
// its own buttons, and the start-up of the kit (boot-loader poll, firmware download) during which
// it stays disabled.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/boot_loader_thread.h"
#include "kit/startup_sequence.h"
#include "pagekit/device_choice.h"
#include "pagekit/register_page.h"
#include "pagekit/sheet_page.h"
#include "pagekit/sheet_services.h"
#include "shell/activity_log.h"
#include "shell/firmware_progress_dlg.h"
#include "shell/options_dlg.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QMenu;
class QDockWidget;
class QMainWindow;
class QStatusBar;
class QMenuBar;
class QPushButton;
class QSettings;
class QTabWidget;

namespace ts8840::pagekit {
class UiServices;
}

namespace ts8840::shell {

class CHardwareResetDlg;

class CTS8840Sheet : public QWidget, public pagekit::ISheetServices {
    Q_OBJECT
public:
    // Height a tall page adds to the sheet.
    static constexpr int kTallPageExtra = 148;

    CTS8840Sheet(kit::CKitInterface& kit, pagekit::UiServices& ui, QSettings& settings,
                 pagekit::SheetPageList pages, pagekit::TraceViewer showTrace, QWidget* parent = nullptr);
    ~CTS8840Sheet() override;

    // Loads the bridge library, opens the kit at the boot-loader settings and starts polling the
    // boot loader. False when the kit cannot be reached: the message has been shown and the end of
    // the program requested.
    [[nodiscard]] bool Start();
    // The boot loader is being polled.
    [[nodiscard]] bool IsPolling() const;
    // The firmware runs at the run speed and the sheet is enabled.
    [[nodiscard]] bool IsStarted() const { return m_started; }
    void SetDetailsFlag(bool details);
    // The chips of the "Device" menu and the factory of their pages. The chip remembered in the settings
    // brings its pages in at once, as tabs after the tool pages.
    void SetDeviceChoices(pagekit::DeviceChoices choices);
    // Puts the chip's pages in place of the present chip's (none for an unknown key) and remembers it.
    void ChooseDevice(const std::string& chipKey);

    // ISheetServices.
    kit::CKitInterface& Kit() override { return m_kit; }
    pagekit::UiServices& Ui() override { return m_ui; }
    QSettings& Settings() override { return m_settings; }
    QWidget* Window() override { return this; }
    void UpdateTitle() override;
    [[nodiscard]] bool DownloadOnly() const override { return m_downloadOnly; }
    void SetDownloadOnly(bool downloadOnly) override { m_downloadOnly = downloadOnly; }
    [[nodiscard]] bool DetailsFlag() const override { return m_details; }
    [[nodiscard]] std::uint8_t HeaderNumber() const override { return m_headerNumber; }
    void SetHeaderNumber(std::uint8_t header) override { m_headerNumber = header; }
    void SetScriptRunActive(bool active) override;
    void ShowWriteAllControls(bool show) override;
    void ShowTrace(QWidget* owner) override;
    void AddOptionsAcceptedHandler(std::function<void()> handler) override;
    void SetKitWorkerActive(bool active) override;
    void ShowStatus(const QString& text) override;
    void AddRegisterNameLookup(pagekit::RegisterNameLookup lookup) override;

    // The parts of the window, for the pages' neighbours and the tests.
    QTabWidget* Tabs() const { return m_tabs; }
    [[nodiscard]] QWidget* Page(int index) const;
    QWidget* Content() const { return m_content; }
    QPushButton* CloseButton() const { return m_close; }
    QPushButton* OptionsButton() const { return m_options; }
    QPushButton* WriteAllButton() const { return m_writeAll; }
    QCheckBox* AutoWriteBox() const { return m_autoWrite; }
    QAction* AboutAction() const { return m_about; }
    QMenu* DeviceMenu() const { return m_deviceMenu; }
    CHardwareResetDlg* HardwareResetDialog() const { return m_resetDlg.get(); }
    CFirmwareProgressDlg* FirmwareProgressDialog() const { return m_progress; }
    COptionsDlg* OptionsDialog() const { return m_optionsDlg; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    CActivityLog* ActivityLog() const { return m_log; }
    QDockWidget* ActivityDock() const { return m_logDock; }
    QAction* ActivityLogAction() const { return m_logAction; }
    // Keeps the window's place and size, the active tab and the log panel's state in the settings.
    void SaveWindowState();

signals:
    // The start-up has ended: true when the firmware runs and the sheet is enabled, false when it
    // failed (its message has been shown and the end of the program requested).
    void startupFinished(bool started);

protected:
    // The window's close button does what "Close" does.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Carries the poll's findings from its thread to the sheet's as queued calls.
    class QueuedLoaderEvents : public kit::IBootLoaderEvents {
    public:
        explicit QueuedLoaderEvents(CTS8840Sheet& sheet) : m_sheet(sheet) {}
        void LoaderReady() override;
        void ThreadError() override;
        void DisplayDialog() override;

    private:
        CTS8840Sheet& m_sheet;
    };

    void BuildWindow();
    void OnLoaderReady();
    void OnThreadError();
    void OnDisplayDialog();
    [[nodiscard]] int NormalHeight() const;
    void OnTabChanged(int index);
    // "Write All" and "Auto Write" show while a device page is active, the box with that page's flag.
    void UpdateWriteAllControls();
    [[nodiscard]] pagekit::IRegisterPage* ActiveRegisterPage() const;
    void RemoveDeviceTabs();
    void AddDeviceTabs(std::vector<pagekit::DeviceTab> tabs);
    // The height of the window around the pages, and of a normal page in a sheet of normal height.
    [[nodiscard]] int AroundPages() const;
    [[nodiscard]] int NormalPageRoom() const;
    // After the tabs have changed: the normal height, the width and the resize rule again.
    void FitToPages();
    void ApplyResizeRule(int active);
    [[nodiscard]] bool IsTall(int index) const;
    void SetSheetEnabled(bool enabled);
    void OnClose();
    void OnOptions();
    void OnWriteAll();
    void OnAutoWrite(bool checked);
    void OnAbout();
    // Wraps every page in a scroll area, so that a screen too small for a page still reaches its
    // controls and the window's own buttons.
    void WrapPagesInScrollAreas();
    // The page in a scroll area of its own (Page() looks through it).
    [[nodiscard]] static QWidget* InScrollArea(QWidget* page);
    // The height the window may take on its screen (its frame included).
    [[nodiscard]] int AvailableHeight() const;
    void KeepOnScreen(int newHeight);
    void RestoreWindowState();
    void UpdateKitUsers();
    [[nodiscard]] std::optional<QString> RegisterName(std::uint8_t header, std::uint8_t address) const;

    kit::CKitInterface& m_kit;
    pagekit::UiServices& m_ui;
    QSettings& m_settings;
    pagekit::SheetPageList m_pageList;
    pagekit::DeviceChoices m_deviceChoices;
    std::string m_chip;              // the chosen chip's key; empty before the choices are given
    std::vector<bool> m_deviceTall;  // per device tab after the tool pages
    pagekit::TraceViewer m_showTrace;
    // Declared before the start-up so that it outlives the polling thread.
    QueuedLoaderEvents m_loaderEvents;
    kit::CStartupSequence m_startup;

    bool m_started = false;
    bool m_downloadOnly = false;
    bool m_details = false;
    bool m_scriptRunActive = false;
    bool m_kitWorkerActive = false;
    // The height the resize rule last gave the window; another height means the user chose one.
    int m_ruleHeight = 0;
    bool m_shownOnce = false;
    std::vector<pagekit::RegisterNameLookup> m_nameLookups;
    std::uint8_t m_headerNumber = 1;
    int m_previousPage = 0;
    int m_aroundPages = 0;   // the window's height around its pages: menu, tab bar, buttons, status bar
    int m_normalHeight = 0;  // the sheet's height with a normal page showing, at the least
    std::vector<std::function<void()>> m_optionsAccepted;

    QMenuBar* m_menuBar = nullptr;
    QMainWindow* m_frame = nullptr;  // holds the tabs, the status bar and the activity log's dock
    QStatusBar* m_statusBar = nullptr;
    QDockWidget* m_logDock = nullptr;
    CActivityLog* m_log = nullptr;
    QAction* m_logAction = nullptr;
    std::unique_ptr<QueuedKitObserver> m_kitObserver;
    QAction* m_about = nullptr;
    QMenu* m_deviceMenu = nullptr;
    QActionGroup* m_deviceGroup = nullptr;
    QWidget* m_content = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_options = nullptr;
    QPushButton* m_writeAll = nullptr;
    QCheckBox* m_autoWrite = nullptr;
    CFirmwareProgressDlg* m_progress = nullptr;
    COptionsDlg* m_optionsDlg = nullptr;
    std::unique_ptr<CHardwareResetDlg> m_resetDlg;
};

}  // namespace ts8840::shell
