// The main sheet: its window, its buttons, the resize rule of the tall pages and the start-up of
// the kit.
#include "shell/ts8840_sheet.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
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
constexpr const char* kAboutText = "&About TS8840...";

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
    // Inert until the kit's firmware runs.
    SetSheetEnabled(false);
}

CTS8840Sheet::~CTS8840Sheet() {
    // The poll's thread must be gone before the sheet it reports to.
    m_startup.StopPolling();
}

void CTS8840Sheet::BuildWindow() {
    m_menuBar = new QMenuBar(this);
    QMenu* help = m_menuBar->addMenu(Text(kHelpMenuText));
    m_about = help->addAction(Text(kAboutText));
    m_about->setShortcut(QKeySequence(Qt::Key_F1));
    m_about->setObjectName(QStringLiteral("aboutAction"));
    addAction(m_about);
    connect(m_about, &QAction::triggered, this, &CTS8840Sheet::OnAbout);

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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_content);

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
    connect(m_tabs, &QTabWidget::currentChanged, this, &CTS8840Sheet::OnTabChanged);

    // The resize rule alone sets the sheet's height, so the layout must not hold the window to the
    // largest page's minimum; the normal height is chosen so that every page fits its own class.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_normalHeight = NormalHeight();
    setMinimumWidth(minimumSizeHint().width());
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

bool CTS8840Sheet::IsPolling() const { return m_startup.IsPolling(); }

void CTS8840Sheet::SetDetailsFlag(bool details) {
    m_details = details;
    m_options->setVisible(details);
}

void CTS8840Sheet::SetSheetEnabled(bool enabled) {
    m_content->setEnabled(enabled);
    m_about->setEnabled(enabled && !m_scriptRunActive);
}

QWidget* CTS8840Sheet::Page(int index) const { return m_tabs->widget(index); }

void CTS8840Sheet::UpdateTitle() {
    QString title = Text(kTitle);
    if (!m_kit.KitName().empty()) {
        title += Text(kNamePrefix) + QString::fromLatin1(m_kit.KitName());
    }
    setWindowTitle(title);
}

void CTS8840Sheet::SetScriptRunActive(bool active) {
    m_scriptRunActive = active;
    m_tabs->tabBar()->setEnabled(!active);
    m_options->setEnabled(!active);
    m_about->setEnabled(!active && m_started);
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
    return index >= 0 && index < static_cast<int>(m_pageList.size()) && m_pageList[index].tall;
}

int CTS8840Sheet::NormalHeight() const {
    // The window around the pages (menu, tab bar, frame, button row) plus the tallest need of a
    // normal page, or of a tall page less what the tall pages get on top.
    int tallestPage = 0;
    int normalNeed = 0;
    int tallNeed = 0;
    for (int i = 0; i < m_tabs->count(); ++i) {
        const QWidget* page = m_tabs->widget(i);
        const int need = std::max(page->minimumSizeHint().height(), page->minimumHeight());
        tallestPage = std::max(tallestPage, need);
        int& classNeed = IsTall(i) ? tallNeed : normalNeed;
        classNeed = std::max(classNeed, need);
    }
    const int around = minimumSizeHint().height() - tallestPage;
    return std::max({kNormalHeight, around + normalNeed, around + tallNeed - kTallPageExtra});
}

void CTS8840Sheet::OnTabChanged(int index) { ApplyResizeRule(index); }

void CTS8840Sheet::ApplyResizeRule(int active) {
    // The buttons sit in the layout under the tabs, so they move with the sheet's bottom edge.
    const bool wasTall = IsTall(m_previousPage);
    const bool isTall = IsTall(active);
    int newHeight = height();
    if (wasTall && !isTall) {
        newHeight -= kTallPageExtra;
    } else if (!wasTall && isTall) {
        newHeight += kTallPageExtra;
    }
    // A larger minimum grows the window at once, hence the height is taken first.
    setMinimumHeight(isTall ? m_normalHeight + kTallPageExtra : m_normalHeight);
    resize(width(), newHeight);
    m_previousPage = active;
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
    m_ui.Quit(pagekit::kExitClosed);
}

void CTS8840Sheet::OnOptions() { (void)m_optionsDlg->Run(); }

void CTS8840Sheet::OnWriteAll() {
    // The device register pages write their fields themselves; the sheet only shows the wait cursor.
    pagekit::WaitCursor wait(m_ui);
}

void CTS8840Sheet::OnAbout() {
    if (!m_about->isEnabled()) {
        return;
    }
    CAboutDlg about(m_kit, this);
    (void)about.exec();
}

}  // namespace ts8840::shell
