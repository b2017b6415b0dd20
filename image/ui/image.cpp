// The Function Image Load page: its source and header choices, "Browse" with the "ImageTab" folder, and
// "Load" through FunctionImageLoad with the bar moving while the load runs on this thread.
#include "image/ui/image.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "image/function_image_load.h"
#include "image/ui/page_messages.h"
#include "pagekit/communication_failure.h"
#include "pagekit/folder_settings.h"
#include "pagekit/page_job.h"
#include "pagekit/page_text.h"
#include "pagekit/sheet_services.h"
#include "pagekit/ui_services.h"

namespace ts8840::image {

namespace {

// Caption of the header group and of its two radio buttons; Header() reads the chosen one back
// when "Load" is pressed.
constexpr pagekit::HeaderCaptions kHeaderCaptions = {"Select Target Board", "H-WIRE Header 1",
                                                     "H-WIRE Header 2"};
constexpr const char* kSourceGroupTitle = "Select Function Image Source";
constexpr const char* kPcSourceText = "H-WIRE (Load Function Image from PC)";
constexpr const char* kMemorySourceText = "Serial Memory (Load Function Image from on board memory)";
constexpr const char* kPathLabel = "Function Image";
constexpr const char* kBrowseText = "Browse";
constexpr const char* kLoadGroupTitle = "Load Function Image";
constexpr const char* kLoadText = "Load";
constexpr const char* kBrowseTitle = "Select Function Image";
// Passed to BrowseForFile unchanged, not through Text like the other texts.
constexpr const char* kBrowseFilter = "All files (*.*)|*.*||";
constexpr const char* kBrowseExtension = "*.*";
// The settings group and key under which the page keeps its browse folder, in m_workingFolder; the
// serial memory page uses the same key under its own group, so the two folders stay apart.
constexpr const char* kSettingsGroup = "ImageTab";
constexpr const char* kFolderSetting = "WorkingDirectoryFI";
constexpr const char* kCancelText = "Cancel";
constexpr const char* kLoadingStatus = "Loading %1...";
constexpr const char* kLoadingMemoryStatus = "Loading the image in serial memory...";
// %1 is the file name and %2 and %3 come from Hex4, so product 0x2a shows as "product 0x002A".
constexpr const char* kLoadedStatus = "Loaded %1: product 0x%2, version 0x%3";
constexpr const char* kDownloadedStatus = "Downloaded %1";
constexpr const char* kCancelledStatus = "Load cancelled";
constexpr const char* kFailedStatus = "Load failed";
// Used as the file name in the status lines when the source is serial memory.
constexpr const char* kMemoryName = "serial memory";

// Four hex digits, zero-padded and upper case: 0x2a gives "002A", 0x1234 gives "1234".
QString Hex4(std::uint16_t value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

using pagekit::Text;

}  // namespace

// The job is built before the worker report and the load, which both use it. The progress callback
// runs on the job's thread, so it only posts the new position to the page's thread.
CImage::CImage(pagekit::ISheetServices& sheet, QWidget* parent)
    : QWidget(parent),
      m_sheet(sheet),
      m_messages(std::make_unique<PageMessages>(sheet.Ui(), this)),
      m_job(new pagekit::PageJob(this)),
      m_workerMessages(std::make_unique<pagekit::WorkerReport>(*m_job, *m_messages)),
      m_load(std::make_unique<FunctionImageLoad>(sheet.Kit(), *m_workerMessages, [this](int position) {
          m_job->PostToUi([this, position] { m_progress->ShowNow(position); });
      })) {
    // The load asks this at its stop points; it turns true once Cancel has called RequestStop.
    m_load->SetCancelCheck([this] { return m_job->StopRequested(); });
    auto* sourceGroup = new QGroupBox(Text(kSourceGroupTitle));
    auto* sourceLayout = new QVBoxLayout(sourceGroup);
    m_pcSource = new QRadioButton(Text(kPcSourceText));
    m_memorySource = new QRadioButton(Text(kMemorySourceText));
    auto* sources = new QButtonGroup(this);
    sources->addButton(m_pcSource);
    sources->addButton(m_memorySource);
    sourceLayout->addWidget(m_pcSource);
    sourceLayout->addWidget(m_memorySource);

    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit;
    m_browse = new QPushButton(Text(kBrowseText));
    pathRow->addWidget(new QLabel(Text(kPathLabel)));
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_browse);

    m_headers = new pagekit::HeaderChoice(kHeaderCaptions);

    auto* loadGroup = new QGroupBox(Text(kLoadGroupTitle));
    auto* loadLayout = new QHBoxLayout(loadGroup);
    m_progress = new pagekit::LoadProgressBar;
    m_loadButton = new QPushButton(Text(kLoadText));
    m_cancelButton = new QPushButton(Text(kCancelText));
    m_cancelButton->setObjectName(QStringLiteral("cancelLoad"));
    // Hidden until OnLoad shows it; OnLoadFinished hides it again.
    m_cancelButton->hide();
    loadLayout->addWidget(m_progress, 1);
    loadLayout->addWidget(m_loadButton);
    loadLayout->addWidget(m_cancelButton);

    auto* page = new QVBoxLayout(this);
    page->addWidget(sourceGroup);
    page->addLayout(pathRow);
    page->addWidget(m_headers);
    page->addWidget(loadGroup);
    page->addStretch();

    // Any click on a source or header button applies the rule again.
    for (QRadioButton* button : {m_pcSource, m_memorySource, HeaderOne(), HeaderTwo()}) {
        connect(button, &QRadioButton::clicked, this, &CImage::ApplyEnablingRule);
    }
    connect(m_browse, &QPushButton::clicked, this, &CImage::OnBrowse);
    connect(m_loadButton, &QPushButton::clicked, this, &CImage::OnLoad);
    // Cancel disables itself so the stop is asked for once; the run ends at its next stop point,
    // and OnLoad enables the button again for the next load.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        m_cancelButton->setEnabled(false);
        m_job->RequestStop();
    });
    // The rule is applied again after the Options dialog has been accepted.
    m_sheet.AddOptionsAcceptedHandler([this] { ApplyEnablingRule(); });

    // The rule does nothing until m_initialised is set; the first call enables the path field and
    // "Browse" because the PC source is checked.
    m_pcSource->setChecked(true);
    m_initialised = true;
    ApplyEnablingRule();
    // Fills m_workingFolder from the "ImageTab" group.
    pagekit::ReadFolderSettings(m_sheet.Settings(), m_sheet.Ui(), this, Text(kSettingsGroup),
                                {Text(kFolderSetting)}, {&m_workingFolder});
}

// The job goes first (its thread uses the load and the messages), then the members it used.
CImage::~CImage() {
    delete m_job;
}

bool CImage::LoadRunning() const {
    return m_job->Running();
}

void CImage::ApplyEnablingRule() {
    if (!m_initialised) {
        return;
    }
    // The serial memory source takes no path, so the field and "Browse" are disabled for it.
    const bool fromPc = m_pcSource->isChecked();
    m_path->setEnabled(fromPc);
    m_browse->setEnabled(fromPc);
}

void CImage::OnBrowse() {
    // BrowseForFile gets the group and key with the folder, and writes the chosen file into
    // m_path.
    pagekit::BrowseForFile(m_sheet, this,
                           {Text(kBrowseTitle), kBrowseFilter, Text(kBrowseExtension), Text(kSettingsGroup),
                            Text(kFolderSetting)},
                           m_path, m_workingFolder);
}

void CImage::OnLoad() {
    // A click while a load runs does nothing.
    if (m_job->Running()) {
        return;
    }
    // All choices are read here, on the page's thread; the job lambda captures copies of them, not
    // the widgets.
    const std::uint8_t header = m_headers->Header();
    const bool fromPc = m_pcSource->isChecked();
    const std::filesystem::path path(m_path->text().toStdU16String());
    const bool downloadOnly = m_sheet.DownloadOnly();
    const QString fileName =
        fromPc ? QString::fromStdU16String(path.filename().u16string()) : Text(kMemoryName);
    // A second "Load" cannot start while this one runs, and no other page may use the kit meanwhile.
    m_loadButton->setEnabled(false);
    // A Cancel from an earlier load left the button disabled.
    m_cancelButton->setEnabled(true);
    m_cancelButton->show();
    m_sheet.SetKitWorkerActive(true);
    // No loading line is shown for a PC load with an empty path.
    if (!fromPc || !path.empty()) {
        m_sheet.ShowStatus(fromPc ? Text(kLoadingStatus).arg(fileName) : Text(kLoadingMemoryStatus));
    }
    (void)m_job->Start(
        [this, header, fromPc, path, downloadOnly] {
            // Runs on the job's thread; m_result is read in OnLoadFinished once the job has ended.
            m_result = fromPc ? m_load->LoadFromPc(header, path, downloadOnly)
                              : m_load->LoadFromSerialMemory(header);
        },
        [this, fileName] { OnLoadFinished(fileName); });
}

// Restores "Load", hides Cancel and frees the kit for other pages before the result is shown.
void CImage::OnLoadFinished(const QString& fileName) {
    m_cancelButton->hide();
    m_loadButton->setEnabled(true);
    m_sheet.SetKitWorkerActive(false);
    switch (m_result) {
        case ImageResult::kDone:
            // The download-only choice and the source are read again here, when the load ends; a
            // download-only PC load has no product or version to show.
            m_sheet.ShowStatus(
                m_sheet.DownloadOnly() && m_pcSource->isChecked()
                    ? Text(kDownloadedStatus).arg(fileName)
                    : Text(kLoadedStatus).arg(fileName, Hex4(m_load->ProductId()), Hex4(m_load->Version())));
            break;
        case ImageResult::kCancelled:
            m_sheet.ShowStatus(Text(kCancelledStatus));
            break;
        case ImageResult::kFailed:
            m_sheet.ShowStatus(Text(kFailedStatus));
            break;
        case ImageResult::kKitFailed:
            // Shows the communication failure message rather than a status line.
            pagekit::ShowCommunicationFailure(m_sheet.Ui(), this);
            break;
    }
    // Emitted for every result, once its messages have been shown.
    emit loadFinished();
}

}  // namespace ts8840::image
