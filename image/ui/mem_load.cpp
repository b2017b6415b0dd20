// The Program Serial Memory page: the two paths with their "Browse" buttons and "MemLoadTab" folders, the
// header choice, and "Load" through SerialMemoryProgram with its status line and moving bar.
#include "image/ui/mem_load.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "image/image_texts.h"
#include "image/serial_memory_program.h"
#include "image/ui/page_messages.h"
#include "pagekit/communication_failure.h"
#include "pagekit/folder_settings.h"
#include "pagekit/page_job.h"
#include "pagekit/page_text.h"
#include "pagekit/sheet_services.h"
#include "pagekit/ui_services.h"

namespace ts8840::image {

namespace {

// The same header choice captions as on the Function Image Load page.
constexpr pagekit::HeaderCaptions kHeaderCaptions = {"Select Target Board", "H-WIRE Header 1",
                                                     "H-WIRE Header 2"};
constexpr const char* kSourceGroupTitle = "Select Function Image Source";
constexpr const char* kStubLabel = "Thick Stub";
constexpr const char* kImageLabel = "Function Image";
constexpr const char* kBrowseText = "Browse";
constexpr const char* kLoadText = "Load";
constexpr const char* kStubBrowseTitle = "Select Thick Stub";
constexpr const char* kImageBrowseTitle = "Select Function Image";
constexpr const char* kBrowseFilter = "All files (*.*)|*.*||";
constexpr const char* kBrowseExtension = "*.*";
// The "MemLoadTab" group keeps two folders, one per path field, in m_imageFolder and m_stubFolder.
constexpr const char* kSettingsGroup = "MemLoadTab";
constexpr const char* kImageFolderSetting = "WorkingDirectoryFI";
constexpr const char* kStubFolderSetting = "WorkingDirectoryThickStub";
constexpr const char* kCancelText = "Cancel";
// %1 is the file name of the function image, without its folder.
constexpr const char* kProgrammedStatus = "Programmed %1 into the serial memory";
constexpr const char* kCancelledStatus = "Programming cancelled after the thick stub";
constexpr const char* kFailedStatus = "Programming failed";

using pagekit::Text;

// Built from the field's UTF-16 text, so names outside Latin-1 survive.
std::filesystem::path PathOf(const QLineEdit* field) {
    return std::filesystem::path(field->text().toStdU16String());
}

}  // namespace

// The job is built before the worker report, which uses it. No loader is kept here: each run
// builds its own SerialMemoryProgram on the job's thread.
CMemLoad::CMemLoad(pagekit::ISheetServices& sheet, QWidget* parent)
    : QWidget(parent),
      m_sheet(sheet),
      m_messages(std::make_unique<PageMessages>(sheet.Ui(), this)),
      m_job(new pagekit::PageJob(this)),
      m_workerMessages(std::make_unique<pagekit::WorkerReport>(*m_job, *m_messages)) {
    auto* sourceGroup = new QGroupBox(Text(kSourceGroupTitle));
    auto* sourceLayout = new QGridLayout(sourceGroup);
    m_stubPath = new QLineEdit;
    m_stubBrowse = new QPushButton(Text(kBrowseText));
    m_imagePath = new QLineEdit;
    m_imageBrowse = new QPushButton(Text(kBrowseText));
    sourceLayout->addWidget(new QLabel(Text(kStubLabel)), 0, 0);
    sourceLayout->addWidget(m_stubPath, 0, 1);
    sourceLayout->addWidget(m_stubBrowse, 0, 2);
    sourceLayout->addWidget(new QLabel(Text(kImageLabel)), 1, 0);
    sourceLayout->addWidget(m_imagePath, 1, 1);
    sourceLayout->addWidget(m_imageBrowse, 1, 2);
    sourceLayout->setColumnStretch(1, 1);

    m_headers = new pagekit::HeaderChoice(kHeaderCaptions);

    // The group caption is the status line: idle text at first, then what the program reports
    // through SetStatus.
    m_statusGroup = new QGroupBox(Text(kMemLoadStatusIdle));
    auto* loadLayout = new QHBoxLayout(m_statusGroup);
    m_progress = new pagekit::LoadProgressBar;
    m_loadButton = new QPushButton(Text(kLoadText));
    m_cancelButton = new QPushButton(Text(kCancelText));
    m_cancelButton->setObjectName(QStringLiteral("cancelProgram"));
    // Shown and hidden by the loadEnabled hook while a run goes on, and hidden again in
    // OnLoadFinished.
    m_cancelButton->hide();
    loadLayout->addWidget(m_progress, 1);
    loadLayout->addWidget(m_loadButton);
    loadLayout->addWidget(m_cancelButton);

    auto* page = new QVBoxLayout(this);
    page->addWidget(sourceGroup);
    page->addWidget(m_headers);
    page->addWidget(m_statusGroup);
    page->addStretch();

    // Both "Browse" buttons go through Browse, differing only in title, field, folder and settings
    // key.
    connect(m_stubBrowse, &QPushButton::clicked, this,
            [this] { Browse(kStubBrowseTitle, m_stubPath, m_stubFolder, kStubFolderSetting); });
    connect(m_imageBrowse, &QPushButton::clicked, this,
            [this] { Browse(kImageBrowseTitle, m_imagePath, m_imageFolder, kImageFolderSetting); });
    connect(m_loadButton, &QPushButton::clicked, this, &CMemLoad::OnLoad);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        m_cancelButton->setEnabled(false);
        m_job->RequestStop();
    });

    // Keys and folders go in the same order: image folder first, then thick stub folder.
    pagekit::ReadFolderSettings(m_sheet.Settings(), m_sheet.Ui(), this, Text(kSettingsGroup),
                                {Text(kImageFolderSetting), Text(kStubFolderSetting)},
                                {&m_imageFolder, &m_stubFolder});
}

// The job goes first: its thread uses the messages.
CMemLoad::~CMemLoad() {
    delete m_job;
}

bool CMemLoad::LoadRunning() const {
    return m_job->Running();
}

void CMemLoad::Browse(const char* title, QLineEdit* field, QString& folder, const char* setting) {
    pagekit::BrowseForFile(
        m_sheet, this,
        {Text(title), kBrowseFilter, Text(kBrowseExtension), Text(kSettingsGroup), Text(setting)}, field,
        folder);
}

void CMemLoad::SetStatus(const QString& status) {
    // The caption is changed from posted calls during a run; repaint draws it at once rather than
    // at the next update.
    m_statusGroup->setTitle(status);
    m_statusGroup->repaint();
}

// Unlike the Function Image Load page, "Load" is not disabled and Cancel not shown here: the
// program's loadEnabled hook does both once a stage starts.
void CMemLoad::OnLoad() {
    if (m_job->Running()) {
        return;
    }
    const std::uint8_t header = m_headers->Header();
    const std::filesystem::path thickStubPath = PathOf(m_stubPath);
    const std::filesystem::path image = PathOf(m_imagePath);
    const QString imageName = QString::fromStdU16String(image.filename().u16string());
    // Cancel may still be disabled from an earlier run's cancel.
    m_cancelButton->setEnabled(true);
    m_sheet.SetKitWorkerActive(true);
    (void)m_job->Start(
        [this, header, thickStubPath, image] {
            // The hooks are called on the job's thread, so each one posts its widget work to the
            // page's thread.
            ProgramHooks hooks;
            hooks.status = [this](const std::string& status) {
                m_job->PostToUi([this, status] { SetStatus(QString::fromStdString(status)); });
            };
            // false disables "Load" and shows Cancel; true does the reverse.
            hooks.loadEnabled = [this](bool enabled) {
                m_job->PostToUi([this, enabled] {
                    m_loadButton->setEnabled(enabled);
                    m_cancelButton->setVisible(!enabled);
                });
            };
            // True once Cancel has called RequestStop; the program asks it only between the thick
            // stub and the function image.
            hooks.cancelled = [this] { return m_job->StopRequested(); };
            // The program lives only for this run, on the job's thread, with the bar moved by
            // posted positions.
            SerialMemoryProgram program(
                m_sheet.Kit(), *m_workerMessages,
                [this](int position) {
                    m_job->PostToUi([this, position] { m_progress->ShowNow(position); });
                },
                std::move(hooks));
            // m_result is read by the finish lambda below, after the job has ended.
            m_result = program.Load(header, thickStubPath, image);
        },
        [this, imageName] { OnLoadFinished(m_result, imageName); });
}

void CMemLoad::OnLoadFinished(ImageResult result, const QString& imageName) {
    // "Load" is not enabled here; the program's loadEnabled hook does that as a run ends.
    m_cancelButton->hide();
    m_sheet.SetKitWorkerActive(false);
    switch (result) {
        case ImageResult::kDone:
            m_sheet.ShowStatus(Text(kProgrammedStatus).arg(imageName));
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
