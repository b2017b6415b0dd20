// The main sheet: its window, its buttons, the resize rule of the tall pages and the start-up of
// the kit.
#include "shell/ts8840_sheet.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "pagekit/page_text.h"
#include "pagekit/ui_services.h"
#include "shell/about_dlg.h"
#include "shell/hardware_reset_dlg.h"
#include "shell/program_icon.h"

namespace ts8840::shell {

namespace {

constexpr const char* kInitialCaption = "Target Device Setup and Operation EVAL";
constexpr const char* kTitle = "Target Device Setup and Operation";
constexpr const char* kNamePrefix = "            KT5120 Name:";
constexpr const char* kCloseText = "Close";
constexpr const char* kOptionsText = "Options";
constexpr const char* kWriteAllText = "Write All";
constexpr const char* kAutoWriteText = "Auto Write";
constexpr const char* kHelpMenuText = "&Help";
constexpr const char* kDeviceMenuText = "&Device";
// Where the chosen chip is remembered.
constexpr const char* kChipSetting = "Devices/Chip";
constexpr const char* kAboutText = "&About TS8840...";
constexpr const char* kViewMenuText = "&View";
constexpr const char* kActivityLogTitle = "Activity Log";
constexpr const char* kCloseWhileScriptRuns = "A script is running. Abort it and close?";
constexpr const char* kCloseCaption = "Target Device Setup and Operation";

// The window's own settings, beside the pages' groups.
constexpr const char* kWindowGroup = "Window";
constexpr const char* kGeometryKey = "Window/Geometry";
constexpr const char* kFollowsRuleKey = "Window/FollowsResizeRule";
constexpr const char* kTabKey = "Window/Tab";
constexpr const char* kPanelsKey = "Window/Panels";
constexpr const char* kPageScrollName = "pageScroll";

// "Write All" spans 12 to 112 pixels from the window's left edge, "Auto Write" 115 to 215;
// "Options" sits 7 pixels left of "Close".
constexpr int kMargin = 7;
constexpr int kButtonRowIndent = 5;
constexpr int kWriteAllWidth = 100;
constexpr int kWriteAllGap = 3;
constexpr int kOptionsGap = 7;
// The window's size with a normal page showing, unless its contents need more: about 420 pixels of
// page under the tabs, 570 on a tall page.
constexpr int kNormalWidth = 600;
constexpr int kNormalHeight = 520;

using pagekit::Text;

}  // namespace

void CTS8840Sheet::QueuedLoaderEvents::LoaderReady() {
    CTS8840Sheet* sheet = &m_sheet;
    QMetaObject::invokeMethod(
        sheet, [sheet] { sheet->OnLoaderReady(); }, Qt::QueuedConnection);
}

void CTS8840Sheet::QueuedLoaderEvents::ThreadError() {
    CTS8840Sheet* sheet = &m_sheet;
    QMetaObject::invokeMethod(
        sheet, [sheet] { sheet->OnThreadError(); }, Qt::QueuedConnection);
}

void CTS8840Sheet::QueuedLoaderEvents::DisplayDialog() {
    CTS8840Sheet* sheet = &m_sheet;
    QMetaObject::invokeMethod(
        sheet, [sheet] { sheet->OnDisplayDialog(); }, Qt::QueuedConnection);
}

CTS8840Sheet::CTS8840Sheet(kit::CKitInterface& kit, pagekit::UiServices& ui, QSettings& settings,
                           pagekit::SheetPageList pages, pagekit::TraceViewer showTrace, QWidget* parent)
    : QWidget(parent),
      m_kit(kit),
      m_ui(ui),
      m_settings(settings),
      m_pageList(std::move(pages)),
      m_showTrace(std::move(showTrace)),
      m_loaderEvents(*this),
      m_startup(kit, ui) {
    setWindowTitle(Text(kInitialCaption));
    setWindowIcon(ProgramIcon());
    BuildWindow();
    RestoreWindowState();
    // Inert until the kit's firmware runs.
    SetSheetEnabled(false);
}

CTS8840Sheet::~CTS8840Sheet() {
    // The poll's thread must be gone before the sheet it reports to.
    m_startup.StopPolling();
    // The pages' threads end with their pages; the log they report to outlives them.
    m_kit.SetObserver(nullptr);
    delete m_tabs;
}

void CTS8840Sheet::BuildWindow() {
    m_menuBar = new QMenuBar(this);
    // Filled when the composition root gives the chips; hidden until then.
    m_deviceMenu = m_menuBar->addMenu(Text(kDeviceMenuText));
    m_deviceMenu->setObjectName(QStringLiteral("deviceMenu"));
    m_deviceMenu->menuAction()->setVisible(false);
    m_deviceGroup = new QActionGroup(this);
    m_deviceGroup->setExclusive(true);
    QMenu* help = m_menuBar->addMenu(Text(kHelpMenuText));
    m_about = help->addAction(Text(kAboutText));
    m_about->setShortcut(QKeySequence(Qt::Key_F1));
    m_about->setObjectName(QStringLiteral("aboutAction"));
    addAction(m_about);
    connect(m_about, &QAction::triggered, this, &CTS8840Sheet::OnAbout);

    m_frame = new QMainWindow(nullptr, Qt::Widget);
    m_frame->setObjectName(QStringLiteral("sheetFrame"));
    m_statusBar = m_frame->statusBar();
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_log = new CActivityLog(
        m_ui, [this](std::uint8_t header, std::uint8_t address) { return RegisterName(header, address); });
    m_logDock = new QDockWidget(Text(kActivityLogTitle));
    m_logDock->setObjectName(QStringLiteral("activityLogDock"));
    m_logDock->setWidget(m_log);
    m_frame->addDockWidget(Qt::BottomDockWidgetArea, m_logDock);
    m_logDock->hide();
    m_logAction = m_logDock->toggleViewAction();
    m_logAction->setObjectName(QStringLiteral("activityLogAction"));
    QMenu* view = m_menuBar->addMenu(Text(kViewMenuText));
    view->addAction(m_logAction);
    m_kitObserver = std::make_unique<QueuedKitObserver>(*m_log);
    m_kit.SetObserver(m_kitObserver.get());

    m_tabs = new QTabWidget;
    for (const pagekit::SheetPage& entry : m_pageList) {
        QWidget* page = entry.create ? entry.create(*this) : new QWidget;
        m_tabs->addTab(page, entry.title);
    }

    m_writeAll = new QPushButton(Text(kWriteAllText));
    m_writeAll->setFixedWidth(kWriteAllWidth);
    m_writeAll->setObjectName(QStringLiteral("writeAllButton"));
    m_writeAll->hide();
    m_autoWrite = new QCheckBox(Text(kAutoWriteText));
    m_autoWrite->setFixedWidth(kWriteAllWidth);
    m_autoWrite->setObjectName(QStringLiteral("autoWriteBox"));
    m_autoWrite->hide();
    m_options = new QPushButton(Text(kOptionsText));
    m_options->setObjectName(QStringLiteral("optionsButton"));
    m_options->setVisible(m_details);
    m_close = new QPushButton(Text(kCloseText));
    m_close->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton* button : {m_writeAll, m_options, m_close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Alt-key access without changing the buttons' captions.
    m_close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    m_options->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(kButtonRowIndent, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_writeAll);
    buttons->addSpacing(kWriteAllGap);
    buttons->addWidget(m_autoWrite);
    buttons->addStretch();
    buttons->addWidget(m_options);
    buttons->addSpacing(kOptionsGap);
    buttons->addWidget(m_close);

    m_content = new QWidget;
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    contentLayout->addWidget(m_tabs, 1);
    contentLayout->addLayout(buttons);

    m_frame->setCentralWidget(m_content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_frame);

    m_progress = new CFirmwareProgressDlg(this);
    m_optionsDlg = new COptionsDlg(*this, this);
    connect(m_optionsDlg, &COptionsDlg::optionsAccepted, this, [this] {
        for (const auto& handler : m_optionsAccepted) {
            handler();
        }
    });

    connect(m_close, &QPushButton::clicked, this, &CTS8840Sheet::OnClose);
    connect(m_options, &QPushButton::clicked, this, &CTS8840Sheet::OnOptions);
    connect(m_writeAll, &QPushButton::clicked, this, &CTS8840Sheet::OnWriteAll);
    connect(m_autoWrite, &QCheckBox::clicked, this, &CTS8840Sheet::OnAutoWrite);

    // The resize rule alone sets the sheet's height, so the layout must not hold the window to the
    // largest page's minimum; the normal height is chosen so that every page fits its own class.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // Measured once, while the pages still sit in the tabs themselves: the scroll areas they move into
    // next hide their heights from the window's own minimum.
    m_aroundPages = AroundPages();
    m_normalHeight = NormalHeight();
    const int minimumWidth = minimumSizeHint().width();
    WrapPagesInScrollAreas();
    connect(m_tabs, &QTabWidget::currentChanged, this, &CTS8840Sheet::OnTabChanged);
    if (const QScreen* screen = this->screen(); screen != nullptr) {
        setMinimumWidth(std::min(minimumWidth, screen->availableGeometry().width()));
    } else {
        setMinimumWidth(minimumWidth);
    }
    // Sized for a tall page first, then the rule shrinks the sheet to the first page's height.
    const auto firstTall = std::find_if(m_pageList.begin(), m_pageList.end(),
                                        [](const pagekit::SheetPage& p) { return p.tall; });
    const bool anyTall = firstTall != m_pageList.end();
    resize(std::max(sizeHint().width(), kNormalWidth), m_normalHeight + (anyTall ? kTallPageExtra : 0));
    m_previousPage = anyTall ? static_cast<int>(firstTall - m_pageList.begin()) : 0;
    ApplyResizeRule(0);
}

bool CTS8840Sheet::Start() {
    if (!m_startup.OpenLink()) {
        emit startupFinished(false);
        return false;
    }
    m_startup.StartPolling(m_loaderEvents);
    return true;
}

bool CTS8840Sheet::IsPolling() const {
    return m_startup.IsPolling();
}

void CTS8840Sheet::SetDetailsFlag(bool details) {
    m_details = details;
    m_options->setVisible(details);
}

void CTS8840Sheet::SetSheetEnabled(bool enabled) {
    m_content->setEnabled(enabled);
    m_about->setEnabled(enabled && !m_scriptRunActive);
    m_deviceMenu->setEnabled(enabled && !m_scriptRunActive);
}

void CTS8840Sheet::WrapPagesInScrollAreas() {
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget* page = m_tabs->widget(i);
        const QString title = m_tabs->tabText(i);
        m_tabs->removeTab(i);
        m_tabs->insertTab(i, InScrollArea(page), title);
    }
    m_tabs->setCurrentIndex(0);
}

QWidget* CTS8840Sheet::InScrollArea(QWidget* page) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(Text(kPageScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    return scroll;
}

QWidget* CTS8840Sheet::Page(int index) const {
    QWidget* tab = m_tabs->widget(index);
    if (auto* scroll = qobject_cast<QScrollArea*>(tab);
        scroll != nullptr && scroll->objectName() == Text(kPageScrollName)) {
        return scroll->widget();
    }
    return tab;
}

void CTS8840Sheet::UpdateTitle() {
    QString title = Text(kTitle);
    if (!m_kit.KitName().empty()) {
        title += Text(kNamePrefix) + QString::fromLatin1(m_kit.KitName());
    }
    setWindowTitle(title);
}

void CTS8840Sheet::SetScriptRunActive(bool active) {
    m_scriptRunActive = active;
    UpdateKitUsers();
}

void CTS8840Sheet::SetKitWorkerActive(bool active) {
    m_kitWorkerActive = active;
    UpdateKitUsers();
}

void CTS8840Sheet::UpdateKitUsers() {
    // Another page, Options and About would use the kit from this thread while a run holds it.
    const bool busy = m_scriptRunActive || m_kitWorkerActive;
    m_tabs->tabBar()->setEnabled(!busy);
    m_options->setEnabled(!busy);
    m_about->setEnabled(!busy && m_started);
    // The device tabs stay as they are while a run holds the kit.
    m_deviceMenu->setEnabled(!busy && m_started);
}

void CTS8840Sheet::ShowStatus(const QString& text) {
    m_statusBar->showMessage(text);
}

void CTS8840Sheet::AddRegisterNameLookup(pagekit::RegisterNameLookup lookup) {
    m_nameLookups.push_back(std::move(lookup));
}

std::optional<QString> CTS8840Sheet::RegisterName(std::uint8_t header, std::uint8_t address) const {
    for (const auto& lookup : m_nameLookups) {
        if (std::optional<QString> name = lookup(header, address)) {
            return name;
        }
    }
    return std::nullopt;
}

void CTS8840Sheet::ShowWriteAllControls(bool show) {
    m_writeAll->setVisible(show);
    m_autoWrite->setVisible(show);
}

void CTS8840Sheet::ShowTrace(QWidget* owner) {
    if (m_showTrace) {
        m_showTrace(*this, owner);
    }
}

void CTS8840Sheet::AddOptionsAcceptedHandler(std::function<void()> handler) {
    m_optionsAccepted.push_back(std::move(handler));
}

bool CTS8840Sheet::IsTall(int index) const {
    const auto tools = static_cast<int>(m_pageList.size());
    if (index >= tools && index - tools < static_cast<int>(m_deviceTall.size())) {
        return m_deviceTall[static_cast<std::size_t>(index - tools)];
    }
    return index >= 0 && index < tools && m_pageList[index].tall;
}

int CTS8840Sheet::AroundPages() const {
    // The window around the pages: menu, tab bar, frame, button row.
    int tallestPage = 0;
    for (int i = 0; i < m_tabs->count(); ++i) {
        const QWidget* page = m_tabs->widget(i);
        tallestPage = std::max({tallestPage, page->minimumSizeHint().height(), page->minimumHeight()});
    }
    return minimumSizeHint().height() - tallestPage;
}

int CTS8840Sheet::NormalHeight() const {
    // The window around the pages plus the tallest need of a normal page, or of a tall page less what
    // the tall pages get on top.
    int normalNeed = 0;
    int tallNeed = 0;
    for (int i = 0; i < m_tabs->count(); ++i) {
        const QWidget* page = Page(i);
        const int need = std::max(page->minimumSizeHint().height(), page->minimumHeight());
        int& classNeed = IsTall(i) ? tallNeed : normalNeed;
        classNeed = std::max(classNeed, need);
    }
    const int around = m_aroundPages > 0 ? m_aroundPages : AroundPages();
    return std::max({kNormalHeight, around + normalNeed, around + tallNeed - kTallPageExtra});
}

void CTS8840Sheet::OnTabChanged(int index) {
    ApplyResizeRule(index);
    UpdateWriteAllControls();
}

pagekit::IRegisterPage* CTS8840Sheet::ActiveRegisterPage() const {
    return dynamic_cast<pagekit::IRegisterPage*>(Page(m_tabs->currentIndex()));
}

void CTS8840Sheet::UpdateWriteAllControls() {
    pagekit::IRegisterPage* page = ActiveRegisterPage();
    if (page != nullptr) {
        const QSignalBlocker block(m_autoWrite);
        m_autoWrite->setChecked(page->AutoWrite());
    }
    ShowWriteAllControls(page != nullptr);
}

// ---- The device pages ----

void CTS8840Sheet::SetDeviceChoices(pagekit::DeviceChoices choices) {
    m_deviceChoices = std::move(choices);
    m_deviceMenu->clear();
    for (QAction* action : m_deviceGroup->actions()) {
        m_deviceGroup->removeAction(action);
    }
    for (const pagekit::DeviceChoice& chip : m_deviceChoices.chips) {
        QAction* action = m_deviceMenu->addAction(chip.name);
        action->setCheckable(true);
        action->setData(QString::fromStdString(chip.key));
        m_deviceGroup->addAction(action);
        const std::string key = chip.key;
        connect(action, &QAction::triggered, this, [this, key] { ChooseDevice(key); });
    }
    m_deviceMenu->menuAction()->setVisible(!m_deviceChoices.chips.empty());
    m_chip.clear();
    ChooseDevice(m_settings.value(Text(kChipSetting)).toString().toStdString());
    // The remembered tab may be one of the chip's pages, which did not exist when the window was restored.
    bool ok = false;
    const int tab = m_settings.value(Text(kTabKey)).toInt(&ok);
    if (ok && tab >= static_cast<int>(m_pageList.size()) && tab < m_tabs->count()) {
        m_tabs->setCurrentIndex(tab);
    }
}

void CTS8840Sheet::ChooseDevice(const std::string& chipKey) {
    const auto& chips = m_deviceChoices.chips;
    if (chips.empty()) {
        return;
    }
    // An unknown key (a chip no longer offered, or nothing remembered) is the first choice: none.
    auto chosen = std::find_if(chips.begin(), chips.end(),
                               [&chipKey](const pagekit::DeviceChoice& chip) { return chip.key == chipKey; });
    if (chosen == chips.end()) {
        chosen = chips.begin();
    }
    const QList<QAction*> actions = m_deviceGroup->actions();
    actions.at(static_cast<int>(chosen - chips.begin()))->setChecked(true);
    // The same chip again keeps its pages and what they hold.
    if (chosen->key != m_chip) {
        RemoveDeviceTabs();
        m_chip = chosen->key;
        if (m_deviceChoices.makePages) {
            AddDeviceTabs(m_deviceChoices.makePages(*this, m_chip));
        }
    }
    m_settings.setValue(Text(kChipSetting), QString::fromStdString(m_chip));
}

void CTS8840Sheet::RemoveDeviceTabs() {
    const auto tools = static_cast<int>(m_pageList.size());
    if (m_tabs->count() <= tools) {
        return;
    }
    // Off the device pages first, so that the resize rule still knows the page it leaves.
    if (m_tabs->currentIndex() >= tools) {
        m_tabs->setCurrentIndex(0);
    }
    while (m_tabs->count() > tools) {
        QWidget* page = m_tabs->widget(m_tabs->count() - 1);
        m_tabs->removeTab(m_tabs->count() - 1);
        m_deviceTall.pop_back();
        // Later: the page may be the sender of what runs now.
        page->deleteLater();
    }
    FitToPages();
}

void CTS8840Sheet::AddDeviceTabs(std::vector<pagekit::DeviceTab> tabs) {
    const int room = NormalPageRoom();
    for (pagekit::DeviceTab& tab : tabs) {
        if (tab.page == nullptr) {
            continue;
        }
        const int need = std::max(tab.page->minimumSizeHint().height(), tab.page->minimumHeight());
        // A page that does not fit a normal tab is a tall one.
        m_deviceTall.push_back(need > room);
        m_tabs->addTab(InScrollArea(tab.page), tab.title);
    }
    FitToPages();
}

int CTS8840Sheet::NormalPageRoom() const {
    return m_normalHeight - (m_aroundPages > 0 ? m_aroundPages : AroundPages());
}

void CTS8840Sheet::FitToPages() {
    // A page taller than its class lets every page of that class grow; the window keeps its height
    // otherwise.
    m_normalHeight = NormalHeight();
    setMinimumWidth(minimumSizeHint().width());
    if (width() < sizeHint().width()) {
        resize(sizeHint().width(), height());
    }
    ApplyResizeRule(m_tabs->currentIndex());
}
int CTS8840Sheet::AvailableHeight() const {
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        return QWIDGETSIZE_MAX;
    }
    const int frame = isVisible() ? frameGeometry().height() - geometry().height() : 0;
    return screen->availableGeometry().height() - frame;
}

void CTS8840Sheet::ApplyResizeRule(int active) {
    // The buttons sit in the layout under the tabs, so they move with the sheet's bottom edge. Only a
    // window in its normal state whose height the rule set itself follows the rule: a maximised
    // window, or one the user has sized, keeps its size (its pages scroll when they must).
    const bool wasTall = IsTall(m_previousPage);
    const bool isTall = IsTall(active);
    const bool follows = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
                         (m_ruleHeight == 0 || height() == m_ruleHeight);
    const int available = AvailableHeight();
    int newHeight = height();
    if (wasTall && !isTall) {
        newHeight -= kTallPageExtra;
    } else if (!wasTall && isTall) {
        newHeight += kTallPageExtra;
    }
    const int ruleMinimum = follows && isTall ? m_normalHeight + kTallPageExtra : m_normalHeight;
    // A larger minimum grows the window at once, hence the height is taken first. Never above the
    // screen: the pages scroll instead.
    setMinimumHeight(std::min(ruleMinimum, available));
    if (follows) {
        const int height = std::min(newHeight, available);
        KeepOnScreen(height);
        resize(width(), height);
        m_ruleHeight = this->height();
    }
    m_previousPage = active;
}

void CTS8840Sheet::KeepOnScreen(int newHeight) {
    const QScreen* screen = this->screen();
    if (!isVisible() || screen == nullptr) {
        return;
    }
    // A window that grew past the screen's bottom moves up as far as its top allows. Its new height
    // is taken as asked: under a window manager the frame follows a resize only later.
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const int below =
        frame.top() + (frame.height() - geometry().height()) + newHeight - 1 - available.bottom();
    if (below > 0) {
        move(x(), std::max(available.top(), y() - below));
    }
}

void CTS8840Sheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce) {
        return;
    }
    m_shownOnce = true;
    // The frame is known now: a window taller than its screen comes down to it.
    const int available = AvailableHeight();
    if (height() > available) {
        const bool follows = height() == m_ruleHeight;
        setMinimumHeight(std::min(minimumHeight(), available));
        resize(width(), available);
        if (follows) {
            m_ruleHeight = height();
        }
    }
    KeepOnScreen(height());
}

void CTS8840Sheet::SaveWindowState() {
    m_settings.setValue(Text(kGeometryKey), saveGeometry());
    m_settings.setValue(Text(kFollowsRuleKey),
                        height() == m_ruleHeight && windowState() == Qt::WindowNoState);
    m_settings.setValue(Text(kTabKey), m_tabs->currentIndex());
    m_settings.setValue(Text(kPanelsKey), m_frame->saveState());
    m_settings.sync();
}

void CTS8840Sheet::RestoreWindowState() {
    if (!m_settings.childGroups().contains(Text(kWindowGroup))) {
        return;
    }
    bool ok = false;
    const int tab = m_settings.value(Text(kTabKey)).toInt(&ok);
    if (ok && tab >= 0 && tab < m_tabs->count()) {
        m_tabs->setCurrentIndex(tab);
    }
    const QByteArray geometry = m_settings.value(Text(kGeometryKey)).toByteArray();
    if (!geometry.isEmpty() && restoreGeometry(geometry)) {
        const bool followsRule = m_settings.value(Text(kFollowsRuleKey), true).toBool();
        m_ruleHeight = followsRule ? height() : -1;
    }
    (void)m_frame->restoreState(m_settings.value(Text(kPanelsKey)).toByteArray());
}

void CTS8840Sheet::OnLoaderReady() {
    m_resetDlg.reset();
    // The sheet stays disabled during the download: the download holds the user-interface thread
    // and no page may send a command before the firmware runs.
    const bool started = m_startup.CompleteAfterLoader(m_progress, [this] { UpdateTitle(); });
    if (started) {
        m_started = true;
        SetSheetEnabled(true);
        raise();
        activateWindow();
    }
    emit startupFinished(started);
}

void CTS8840Sheet::OnThreadError() {
    m_startup.StopPolling();
    m_resetDlg.reset();
    m_startup.ReportThreadError();
    emit startupFinished(false);
}

void CTS8840Sheet::OnDisplayDialog() {
    if (!m_resetDlg) {
        m_resetDlg = std::make_unique<CHardwareResetDlg>(m_ui, this);
    }
    m_resetDlg->show();
    m_resetDlg->raise();
    m_resetDlg->activateWindow();
}

void CTS8840Sheet::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnClose();
}

void CTS8840Sheet::OnClose() {
    if (m_scriptRunActive &&
        m_ui.Message(this, Text(kCloseCaption), Text(kCloseWhileScriptRuns), link::MessageIcon::Question,
                     pagekit::MessageButtons::YesNoDefaultNo) != pagekit::MessageAnswer::Yes) {
        return;
    }
    SaveWindowState();
    m_ui.Quit(pagekit::kExitClosed);
}

void CTS8840Sheet::OnOptions() {
    (void)m_optionsDlg->Run();
}

void CTS8840Sheet::OnAutoWrite(bool checked) {
    if (pagekit::IRegisterPage* page = ActiveRegisterPage()) {
        page->SetAutoWrite(checked);
    }
}

void CTS8840Sheet::OnWriteAll() {
    pagekit::WaitCursor wait(m_ui);
    if (pagekit::IRegisterPage* page = ActiveRegisterPage()) {
        page->WriteAll();
    }
}

void CTS8840Sheet::OnAbout() {
    if (!m_about->isEnabled()) {
        return;
    }
    CAboutDlg about(m_kit, this);
    (void)about.exec();
}

}  // namespace ts8840::shell
