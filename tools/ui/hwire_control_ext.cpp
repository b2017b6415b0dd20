// The register-table pages: 40 rows of controls in two halves, the rows handed to tools/register_table
// for running and to tools/register_set_file for the files.
#include "tools/ui/hwire_control_ext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "pagekit/communication_failure.h"
#include "pagekit/header_choice.h"
#include "pagekit/hex_field.h"
#include "pagekit/page_job.h"
#include "pagekit/page_text.h"
#include "pagekit/save_file.h"
#include "pagekit/sheet_services.h"
#include "pagekit/ui_services.h"
#include "tools/register_set_file.h"

namespace ts8840::tools {

namespace {

// The title and two option captions for this page's header choice.
constexpr pagekit::HeaderCaptions kHeaderCaptions = {"Select Target Board", "H-WIRE Header 1",
                                                     "H-WIRE Header 2"};
// The six column titles, placed in grid columns 1 to 6 of each half; column 0 holds the row
// numbers.
constexpr std::array<const char*, 6> kColumnTitles = {"Description", "Address", "Type",
                                                      "Update",      "Data",    "Enable"};
constexpr const char* kOpenText = "Open Config...";
constexpr const char* kSaveText = "Save Config...";
constexpr const char* kWriteAllText = "Wr all";
constexpr const char* kReadAllText = "Rd all";
constexpr const char* kWriteReadAllText = "Wr\\Rd all";
constexpr const char* kLockText = "Lock";
constexpr const char* kClearAllText = "Clear all";
constexpr const char* kClearDataText = "Clear data";
constexpr const char* kDelayLabel = "Delay by instruction(ms)";
constexpr const char* kSaveTitle = "Save Config";
constexpr const char* kOpenTitle = "Select Config";
constexpr const char* kConfigFilter = "Text Files (*.txt)|*.txt|All files (*.*)|*.*||";
constexpr const char* kConfigExtension = "*.txt";
constexpr const char* kStopText = "Stop";
// The tr and arg placeholders are filled in ShowRunStatus and RunAllOnWorker. kRanStatus uses %n,
// so tr picks the text by row count.
constexpr const char* kRunningStatus = "Running the rows, %1 ms between two...";
constexpr const char* kRanStatus = "Ran %n row(s)";
constexpr const char* kStoppedStatus = "Stopped after row %1";
constexpr const char* kRowStatus = "Row %1: %2";
constexpr const char* kSavedStatus = "Saved %1";
constexpr const char* kOpenedStatus = "Opened %1";

// Each half shows this many rows; the second half starts at index kRowsPerHalf.
constexpr int kRowsPerHalf = kRegisterRowCount / 2;
constexpr int kDescriptionWidth = 150;
constexpr int kHexFieldWidth = 44;
constexpr int kUpdateWidth = 24;
constexpr int kDelayWidth = 60;

using pagekit::Text;

// A description's bytes as the user reads them: UTF-8 when they are, else the 8-bit code page of the
// machine that wrote the file, taken as Latin-1.
QString DescriptionText(const std::string& bytes) {
    // Invalid UTF-8 falls back to Latin-1, which maps each byte to one character, so every byte
    // shows as something.
    const auto size = static_cast<qsizetype>(bytes.size());
    return IsValidUtf8(bytes) ? QString::fromUtf8(bytes.data(), size)
                              : QString::fromLatin1(bytes.data(), size);
}

}  // namespace

// The data field: capitals, and a typing limit of 2 or 4 that refuses only what would make the text
// longer, so a loaded text wider than the limit stays whole and can still shrink.
class DataFieldValidator : public pagekit::CapitalsValidator {
public:
    // The edit is kept so validate can compare the proposed text with the field's current text.
    explicit DataFieldValidator(QLineEdit* edit) : pagekit::CapitalsValidator(edit), m_edit(edit) {}
    void SetLimit(std::size_t limit) { m_limit = static_cast<qsizetype>(limit); }

    State validate(QString& input, int& position) const override {
        const State state = pagekit::CapitalsValidator::validate(input, position);
        // Refuses a change only when the text is past the limit and not shorter than before. With
        // limit 2 and a loaded "ABCD", deleting gives "ABC" (3 < 4), which is allowed; typing into
        // "AB" gives "ABC" (3 >= 2), which is refused.
        if (input.size() > m_limit && input.size() >= m_edit->text().size()) {
            return Invalid;
        }
        return state;
    }

private:
    QLineEdit* m_edit;
    // The default matches the maxLength BuildHalf gives the field, and it holds until ApplyType
    // sets a type's limit.
    qsizetype m_limit = static_cast<qsizetype>(kDataLimit16);
};

CHWIREControlExt::CHWIREControlExt(pagekit::ISheetServices& sheet, bool withDelayField, QWidget* parent)
    : QWidget(parent), m_sheet(sheet), m_job(new pagekit::PageJob(this)) {
    m_tableBox = new QWidget;
    auto* table = new QHBoxLayout(m_tableBox);
    table->setContentsMargins(0, 0, 0, 0);
    // Builds two side-by-side grids, for rows 0 to kRowsPerHalf-1 and kRowsPerHalf onward.
    for (int half = 0; half < 2; ++half) {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(2);
        BuildHalf(grid, half * kRowsPerHalf);
        table->addLayout(grid);
    }

    m_headers = new pagekit::HeaderChoice(kHeaderCaptions);

    m_openButton = new QPushButton(Text(kOpenText));
    m_saveButton = new QPushButton(Text(kSaveText));
    m_writeAllButton = new QPushButton(Text(kWriteAllText));
    m_readAllButton = new QPushButton(Text(kReadAllText));
    m_writeReadAllButton = new QPushButton(Text(kWriteReadAllText));
    m_lockButton = new QPushButton(Text(kLockText));
    // Checkable, so its toggled signal passes the locked state straight to ApplyLock.
    m_lockButton->setCheckable(true);
    m_clearAllButton = new QPushButton(Text(kClearAllText));
    m_clearDataButton = new QPushButton(Text(kClearDataText));
    m_stopButton = new QPushButton(Text(kStopText));
    m_stopButton->setObjectName(QStringLiteral("stopRun"));
    // The stop button stays hidden until a delayed run starts on the worker.
    m_stopButton->hide();

    auto* buttons = new QGridLayout;
    buttons->addWidget(m_openButton, 0, 0);
    buttons->addWidget(m_saveButton, 1, 0);
    buttons->addWidget(m_writeAllButton, 0, 1);
    buttons->addWidget(m_readAllButton, 1, 1);
    buttons->addWidget(m_writeReadAllButton, 0, 2);
    buttons->addWidget(m_lockButton, 1, 2);
    buttons->addWidget(m_clearAllButton, 0, 3);
    buttons->addWidget(m_clearDataButton, 1, 3);

    m_controlsBox = new QWidget;
    auto* below = new QHBoxLayout(m_controlsBox);
    below->setContentsMargins(0, 0, 0, 0);
    below->addWidget(m_headers);
    below->addLayout(buttons);
    // Only the first page has the delay field; without it m_delay stays null, every run has no
    // delay, and runs always use the UI thread.
    if (withDelayField) {
        m_delay = new QLineEdit;
        m_delay->setObjectName(QStringLiteral("delay"));
        m_delay->setMaxLength(static_cast<int>(kDelayTextLimit));
        m_delay->setFixedWidth(kDelayWidth);
        m_delay->setAlignment(Qt::AlignHCenter);
        m_delay->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_delay));
        auto* delayLayout = new QVBoxLayout;
        delayLayout->addWidget(new QLabel(Text(kDelayLabel)));
        delayLayout->addWidget(m_delay, 0, Qt::AlignLeft);
        delayLayout->addStretch();
        below->addLayout(delayLayout);
    }
    m_fileLabel = new QLabel;
    m_fileLabel->setObjectName(QStringLiteral("configFileName"));
    below->addWidget(m_fileLabel, 0, Qt::AlignBottom);
    below->addStretch();

    auto* runRow = new QHBoxLayout;
    runRow->addWidget(m_controlsBox, 1);
    runRow->addWidget(m_stopButton, 0, Qt::AlignTop);

    auto* page = new QVBoxLayout(this);
    page->addWidget(m_tableBox);
    page->addLayout(runRow);
    page->addStretch();

    connect(m_openButton, &QPushButton::clicked, this, &CHWIREControlExt::OnOpenConfig);
    connect(m_saveButton, &QPushButton::clicked, this, &CHWIREControlExt::OnSaveConfig);
    connect(m_writeAllButton, &QPushButton::clicked, this, [this] { OnRunAll(AllOperation::kWrite); });
    connect(m_readAllButton, &QPushButton::clicked, this, [this] { OnRunAll(AllOperation::kRead); });
    connect(m_writeReadAllButton, &QPushButton::clicked, this,
            [this] { OnRunAll(AllOperation::kWriteRead); });
    connect(m_lockButton, &QPushButton::toggled, this, &CHWIREControlExt::ApplyLock);
    connect(m_clearAllButton, &QPushButton::clicked, this, &CHWIREControlExt::OnClearAll);
    connect(m_clearDataButton, &QPushButton::clicked, this, &CHWIREControlExt::OnClearData);
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        // Disabling the button stops repeat requests; RunAllOnWorker enables it again for the next
        // run.
        m_stopButton->setEnabled(false);
        m_job->RequestStop();
    });
}

// The job goes first: its thread uses the run's rows.
CHWIREControlExt::~CHWIREControlExt() {
    delete m_job;
}

bool CHWIREControlExt::RunActive() const {
    return m_job->Running();
}

void CHWIREControlExt::BuildHalf(QGridLayout* grid, int firstRow) {
    // Column 0 holds the number beside the half's first row; the titles sit above the rows.
    for (int c = 0; c < static_cast<int>(kColumnTitles.size()); ++c) {
        grid->addWidget(new QLabel(Text(kColumnTitles[static_cast<std::size_t>(c)])), 0, c + 1,
                        Qt::AlignHCenter);
    }
    // Every row carries its number (the half's first, 1 or 21, as ever), so a row is found at a glance.
    for (int i = 0; i < kRowsPerHalf; ++i) {
        // Row numbers sit in grid rows 1 onward, because grid row 0 holds the titles; numbering is
        // 1-based, so index 0 shows as 1.
        grid->addWidget(new QLabel(QString::number(firstRow + i + 1)), i + 1, 0, Qt::AlignRight);
    }
    for (int i = 0; i < kRowsPerHalf; ++i) {
        const int r = firstRow + i;
        RowControls& row = m_rows[Index(r)];
        row.description = new QLineEdit;
        row.description->setMaxLength(static_cast<int>(kDescriptionLimit));
        row.description->setMinimumWidth(kDescriptionWidth);
        row.address = new QLineEdit;
        pagekit::ConfigureHexField(row.address, static_cast<int>(kAddressLimit));
        row.address->setFixedWidth(kHexFieldWidth);
        row.type = new QComboBox;
        for (const char* text : kRegisterTypeTexts) {
            row.type->addItem(Text(text));
        }
        // No type is selected at first; ApplyType is not run here, so Update keeps the no-type
        // caption set just below.
        row.type->setCurrentIndex(-1);
        row.update = new QPushButton(Text(kUpdateNoType));
        row.update->setFixedWidth(kUpdateWidth);
        row.data = new QLineEdit;
        row.data->setAlignment(Qt::AlignHCenter);
        row.data->setMaxLength(static_cast<int>(kDataLimit16));
        row.dataValidator = new DataFieldValidator(row.data);
        row.data->setValidator(row.dataValidator);
        row.data->setFixedWidth(kHexFieldWidth);
        row.enable = new QCheckBox;

        grid->addWidget(row.description, i + 1, 1);
        grid->addWidget(row.address, i + 1, 2);
        grid->addWidget(row.type, i + 1, 3);
        grid->addWidget(row.update, i + 1, 4);
        grid->addWidget(row.data, i + 1, 5);
        grid->addWidget(row.enable, i + 1, 6, Qt::AlignHCenter);

        // r is captured by value, so each row's type and Update signals reach that row's own
        // index.
        connect(row.type, &QComboBox::currentIndexChanged, this, [this, r] { OnTypeChanged(r); });
        connect(row.update, &QPushButton::clicked, this, [this, r] { OnUpdate(r); });
    }
}

RegisterType CHWIREControlExt::RowType(int row) const {
    return TypeFromListIndex(m_rows[Index(row)].type->currentIndex());
}

RegisterRow CHWIREControlExt::RowFromControls(int row) const {
    const RowControls& controls = m_rows[Index(row)];
    RegisterRow result;
    const QString description = controls.description->text();
    result.description =
        description == controls.shownDescription ? controls.loadedDescription : description.toStdString();
    result.address = controls.address->text().toStdString();
    result.type = RowType(row);
    result.data = controls.data->text().toStdString();
    result.enabled = controls.enable->isChecked();
    return result;
}

RegisterRows CHWIREControlExt::RowsFromControls() const {
    RegisterRows rows;
    for (int r = 0; r < kRegisterRowCount; ++r) {
        rows[Index(r)] = RowFromControls(r);
    }
    return rows;
}

void CHWIREControlExt::SetRows(const RegisterRows& rows) {
    for (int r = 0; r < kRegisterRowCount; ++r) {
        const RegisterRow& row = rows[Index(r)];
        RowControls& controls = m_rows[Index(r)];
        controls.description->setText(DescriptionText(row.description));
        // A text the field had to shorten is no longer the loaded one.
        controls.shownDescription = controls.description->text();
        // If setText kept the whole decoded text, the file's bytes are kept. Otherwise the
        // shortened text, as UTF-8, becomes the new loaded value.
        controls.loadedDescription = controls.shownDescription == DescriptionText(row.description)
                                         ? row.description
                                         : controls.shownDescription.toStdString();
        controls.address->setText(QString::fromStdString(row.address));
        {
            // Blocking signals keeps OnTypeChanged from firing; ApplyType is called explicitly
            // next.
            const QSignalBlocker blocker(controls.type);
            controls.type->setCurrentIndex(TypeListIndex(row.type));
        }
        ApplyType(r);
        // The data must be set after ApplyType, which clears the field; the reverse order would
        // lose the loaded data.
        controls.data->setText(QString::fromStdString(row.data));
        controls.enable->setChecked(row.enabled);
    }
}

void CHWIREControlExt::ApplyType(int row) {
    RowControls& controls = m_rows[Index(row)];
    const RegisterType type = RowType(row);
    controls.update->setText(Text(UpdateCaption(type)));
    // Changing the type always clears the data, since the old value may not fit the new limit or
    // direction.
    controls.data->clear();
    controls.dataValidator->SetLimit(DataLimit(type));
    // Read types make the data field read-only; only the kit's result fills it.
    controls.data->setReadOnly(IsReadType(type));
}

void CHWIREControlExt::ApplyLock(bool locked) {
    // Locking freezes description, address and type. Data, enable, Update and Clear data stay
    // usable; Clear all is also disabled.
    for (RowControls& controls : m_rows) {
        controls.description->setEnabled(!locked);
        controls.address->setEnabled(!locked);
        controls.type->setEnabled(!locked);
    }
    m_clearAllButton->setEnabled(!locked);
}

void CHWIREControlExt::ShowFailure(const RowResult& result) {
    pagekit::UiServices& ui = m_sheet.Ui();
    if (result.status == RowStatus::kKitFailed) {
        pagekit::ShowCommunicationFailure(ui, this);
        return;
    }
    // kDone and kStopped show nothing here; ShowRunStatus reports them.
    if (result.status != RowStatus::kInvalid) {
        return;
    }
    ui.ShowError(this, QString::fromStdString(result.message));
    // A negative row means the error belongs to no row, so there is nothing to focus.
    if (result.row < 0) {
        return;
    }
    const RowControls& controls = m_rows[Index(result.row)];
    switch (result.field) {
        case RowField::kType:
            controls.type->setFocus();
            break;
        case RowField::kAddress:
            controls.address->setFocus();
            break;
        case RowField::kData:
            controls.data->setFocus();
            break;
        case RowField::kNone:
            break;
    }
}

void CHWIREControlExt::OnTypeChanged(int row) {
    ApplyType(row);
}

void CHWIREControlExt::OnUpdate(int row) {
    RowResult result = RunRow(m_sheet.Kit(), RowFromControls(row), m_headers->Header());
    // RunRow does not know the row's place on the page, so the index is set here for ShowFailure
    // to focus the right field.
    result.row = row;
    if (result.status == RowStatus::kDone && IsReadType(RowType(row))) {
        m_rows[Index(row)].data->setText(QString::fromStdString(result.readText));
    }
    ShowFailure(result);
}

void CHWIREControlExt::OnRunAll(AllOperation operation) {
    // A worker run is still going; a second run would share the kit and m_runRows.
    if (m_job->Running()) {
        return;
    }
    RegisterRows rows = RowsFromControls();
    const int delayMs = m_delay != nullptr ? DelayFromText(m_delay->text().toStdString()) : 0;
    // A positive delay needs pauses between rows, so the run moves to the worker to keep the page
    // responsive. Zero runs here on the UI thread.
    if (delayMs > 0) {
        RunAllOnWorker(operation, rows, delayMs);
        return;
    }
    int rowsRun = 0;
    AllRunOptions options;
    // rowsRun is captured by reference, which holds because RunAllRows returns before this
    // function does.
    options.rowDone = [this, &rowsRun](int row, const RowResult& result) {
        ++rowsRun;
        if (IsReadType(RowType(row))) {
            m_rows[Index(row)].data->setText(QString::fromStdString(result.readText));
        }
    };
    RowResult result;
    {
        // The wait cursor covers only the blocking run and is restored before any message appears.
        const pagekit::WaitCursor wait(m_sheet.Ui());
        result = RunAllRows(m_sheet.Kit(), rows, operation, m_headers->Header(), options);
    }
    ShowRunStatus(result, rowsRun);
    ShowFailure(result);
}

void CHWIREControlExt::RunAllOnWorker(AllOperation operation, const RegisterRows& rows, int delayMs) {
    // The rows are copied into members because the worker reads them after this function returns.
    m_runRows = rows;
    m_rowsRun = 0;
    // The header is read here on the UI thread; the worker lambda gets only the captured value.
    const std::uint8_t header = m_headers->Header();
    // Both areas stay disabled for the whole run, so no control changes under the worker; only
    // Stop stays usable.
    m_tableBox->setEnabled(false);
    m_controlsBox->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_stopButton->show();
    m_sheet.SetKitWorkerActive(true);
    m_sheet.ShowStatus(Text(kRunningStatus).arg(delayMs));
    (void)m_job->Start(
        [this, operation, header, delayMs] {
            AllRunOptions options;
            options.delayMs = delayMs;
            // Pausing through the job lets a stop request be seen during the delay.
            options.sleep = [this](int ms) { m_job->Pause(ms); };
            options.stopRequested = [this] { return m_job->StopRequested(); };
            // The user watches the read values arrive while the run pauses.
            options.rowDone = [this](int row, const RowResult& result) {
                ++m_rowsRun;
                // Types come from the copied rows, not the combo boxes, so the worker touches no
                // widget.
                if (!IsReadType(m_runRows[Index(row)].type)) {
                    return;
                }
                // The text is copied into the posted lambda, and the UI thread sets the field.
                m_job->PostToUi([this, row, text = QString::fromStdString(result.readText)] {
                    m_rows[Index(row)].data->setText(text);
                });
            };
            // The result is stored for OnRunAllFinished, which reads it after the worker ends.
            m_runResult = RunAllRows(m_sheet.Kit(), m_runRows, operation, header, options);
        },
        [this] { OnRunAllFinished(); });
}

// Undoes RunAllOnWorker's UI changes, then reports the stored result and row count.
void CHWIREControlExt::OnRunAllFinished() {
    m_stopButton->hide();
    m_tableBox->setEnabled(true);
    m_controlsBox->setEnabled(true);
    m_sheet.SetKitWorkerActive(false);
    ShowRunStatus(m_runResult, m_rowsRun);
    ShowFailure(m_runResult);
}

void CHWIREControlExt::ShowRunStatus(const RowResult& result, int rowsRun) {
    switch (result.status) {
        case RowStatus::kDone:
            // %n takes rowsRun; for example, 3 gives "Ran 3 row(s)".
            m_sheet.ShowStatus(tr(kRanStatus, nullptr, rowsRun));
            break;
        case RowStatus::kStopped:
            // Row indexes are 0-based and shown 1-based, so index 0 is reported as row 1.
            m_sheet.ShowStatus(Text(kStoppedStatus).arg(result.row + 1));
            break;
        case RowStatus::kInvalid:
            m_sheet.ShowStatus(
                Text(kRowStatus).arg(result.row + 1).arg(QString::fromStdString(result.message)));
            break;
        // A failed kit gets no status line; ShowFailure shows the communication failure.
        case RowStatus::kKitFailed:
            break;
    }
}

void CHWIREControlExt::OnOpenConfig() {
    pagekit::UiServices& ui = m_sheet.Ui();
    pagekit::FileDialogRequest request;
    request.owner = this;
    request.title = Text(kOpenTitle);
    request.filter = kConfigFilter;
    request.defaultExtension = Text(kConfigExtension);
    request.startFolder = StartFolder();
    const QString path = ui.OpenFileName(request);
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    // If the file cannot be opened, the rows are left untouched.
    if (!file.open(QIODevice::ReadOnly)) {
        ui.ShowError(this, Text(kOpenConfigMessage));
        return;
    }
    // Reads at most kMaxFileBytes; any longer file is cut there before parsing.
    const QByteArray bytes = file.read(static_cast<qint64>(RegisterSetFile::kMaxFileBytes));
    file.close();
    RegisterSetFile config;
    const auto status =
        config.Read(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Every row is cleared, then those read are shown, also when the file broke off.
    SetRows(config.Rows());
    // An incomplete read shows the error, but the rows already displayed stay. The lock, label and
    // remembered path change only on a complete read.
    if (status != RegisterSetFile::ReadStatus::kComplete) {
        ui.ShowError(this, Text(kReadConfigMessage));
        return;
    }
    // Setting the checked state emits toggled, so ApplyLock locks the loaded rows.
    m_lockButton->setChecked(true);
    const QString name = QFileInfo(path).fileName();
    m_fileLabel->setText(name);
    m_fileLabel->setToolTip(QDir::toNativeSeparators(path));
    // The remembered path decides the next dialog's start folder.
    m_configPath = path;
    m_sheet.ShowStatus(Text(kOpenedStatus).arg(name));
}

void CHWIREControlExt::OnSaveConfig() {
    pagekit::UiServices& ui = m_sheet.Ui();
    pagekit::FileDialogRequest request;
    request.owner = this;
    request.title = Text(kSaveTitle);
    request.filter = kConfigFilter;
    request.defaultExtension = Text(kConfigExtension);
    request.overwritePrompt = true;
    request.startFolder = StartFolder();
    QString savedPath;
    const pagekit::SaveOutcome outcome = pagekit::SaveWithDialog(
        ui, request, Text(kSaveConfigMessage),
        [this, &savedPath](const pagekit::TextSink& sink, const QString& path) {
            savedPath = path;
            // The file text is built from the current controls at save time, including any unsaved
            // edits.
            const std::string text = RegisterSetFile(RowsFromControls()).Text();
            return sink(text) ? pagekit::WriteOutcome::kWritten : pagekit::WriteOutcome::kFailed;
        });
    // The path and status are updated only when the save completed; a cancel or failure keeps the
    // old folder.
    if (outcome == pagekit::SaveOutcome::kSaved) {
        m_configPath = savedPath;
        m_sheet.ShowStatus(Text(kSavedStatus).arg(QFileInfo(savedPath).fileName()));
    }
}

QString CHWIREControlExt::StartFolder() const {
    // Empty until a file has been opened or saved, giving the dialog no start folder; after that
    // it is the folder of the last file.
    return m_configPath.isEmpty() ? QString()
                                  : QDir::toNativeSeparators(QFileInfo(m_configPath).absolutePath());
}

void CHWIREControlExt::OnClearAll() {
    for (int r = 0; r < kRegisterRowCount; ++r) {
        RowControls& controls = m_rows[Index(r)];
        controls.description->clear();
        controls.address->clear();
        {
            const QSignalBlocker blocker(controls.type);
            // The same signal blocking as in SetRows; ApplyType then shows the no-type caption and
            // clears the data.
            controls.type->setCurrentIndex(-1);
        }
        ApplyType(r);
        controls.enable->setChecked(false);
    }
}

void CHWIREControlExt::OnClearData() {
    // Only the data is cleared; descriptions, addresses, types and enable boxes stay.
    for (RowControls& controls : m_rows) {
        controls.data->clear();
    }
}

CHWIREControlExt1::CHWIREControlExt1(pagekit::ISheetServices& sheet, QWidget* parent)
    : CHWIREControlExt(sheet, true, parent) {}

CHWIREControlExt2::CHWIREControlExt2(pagekit::ISheetServices& sheet, QWidget* parent)
    : CHWIREControlExt(sheet, false, parent) {}

}  // namespace ts8840::tools
