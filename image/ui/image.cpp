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
#include "pagekit/page_text.h"
#include "pagekit/sheet_services.h"
#include "pagekit/ui_services.h"

namespace ts8840::image {

namespace {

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
constexpr const char* kBrowseFilter = "All files (*.*)|*.*||";
constexpr const char* kBrowseExtension = "*.*";
constexpr const char* kSettingsGroup = "ImageTab";
constexpr const char* kFolderSetting = "WorkingDirectoryFI";

using pagekit::Text;

}  // namespace

CImage::CImage(pagekit::ISheetServices& sheet, QWidget* parent)
    : QWidget(parent),
      m_sheet(sheet),
      m_messages(std::make_unique<PageMessages>(sheet.Ui(), this)),
      m_load(std::make_unique<FunctionImageLoad>(sheet.Kit(), *m_messages,
                                                 [this](int position) { m_progress->ShowNow(position); })) {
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
    loadLayout->addWidget(m_progress, 1);
    loadLayout->addWidget(m_loadButton);

    auto* page = new QVBoxLayout(this);
    page->addWidget(sourceGroup);
    page->addLayout(pathRow);
    page->addWidget(m_headers);
    page->addWidget(loadGroup);
    page->addStretch();

    for (QRadioButton* button : {m_pcSource, m_memorySource, HeaderOne(), HeaderTwo()}) {
        connect(button, &QRadioButton::clicked, this, &CImage::ApplyEnablingRule);
    }
    connect(m_browse, &QPushButton::clicked, this, &CImage::OnBrowse);
    connect(m_loadButton, &QPushButton::clicked, this, &CImage::OnLoad);
    m_sheet.AddOptionsAcceptedHandler([this] { ApplyEnablingRule(); });

    m_pcSource->setChecked(true);
    m_initialised = true;
    ApplyEnablingRule();
    pagekit::ReadFolderSettings(m_sheet.Settings(), m_sheet.Ui(), this, Text(kSettingsGroup),
                                {Text(kFolderSetting)}, {&m_workingFolder});
}

CImage::~CImage() = default;

void CImage::ApplyEnablingRule() {
    if (!m_initialised) {
        return;
    }
    const bool fromPc = m_pcSource->isChecked();
    m_path->setEnabled(fromPc);
    m_browse->setEnabled(fromPc);
}

void CImage::OnBrowse() {
    pagekit::BrowseForFile(m_sheet, this,
                           {Text(kBrowseTitle), kBrowseFilter, Text(kBrowseExtension), Text(kSettingsGroup),
                            Text(kFolderSetting)},
                           m_path, m_workingFolder);
}

void CImage::OnLoad() {
    const std::uint8_t header = m_headers->Header();
    // A second "Load" cannot start while this one runs.
    m_loadButton->setEnabled(false);
    const ImageResult result =
        m_pcSource->isChecked()
            ? m_load->LoadFromPc(header, std::filesystem::path(m_path->text().toStdU16String()),
                                 m_sheet.DownloadOnly())
            : m_load->LoadFromSerialMemory(header);
    m_loadButton->setEnabled(true);
    if (result == ImageResult::kKitFailed) {
        pagekit::ShowCommunicationFailure(m_sheet.Ui(), this);
    }
}

}  // namespace ts8840::image
