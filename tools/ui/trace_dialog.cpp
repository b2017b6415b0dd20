// The "Trace" dialog: the list is a view on one page of records whose texts come from
// tools/trace_format, so a page of 2048 rows appears at once.
#include "tools/ui/trace_dialog.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "pagekit/communication_failure.h"
#include "pagekit/hex_field.h"
#include "pagekit/page_job.h"
#include "pagekit/page_text.h"
#include "pagekit/save_file.h"
#include "pagekit/sheet_services.h"
#include "pagekit/ui_services.h"
#include "tools/trace_format.h"

namespace ts8840::tools {

namespace {

constexpr const char* kTitle = "Trace";
constexpr const char* kStartLabel = "Trace Start Address 0x";
constexpr const char* kReadText = "Read";
constexpr const char* kPreviousText = "<<";
constexpr const char* kNextText = ">>";
constexpr const char* kSaveText = "Save...";
constexpr const char* kOkText = "OK";
constexpr const char* kSaveTitle = "Save Trace";
constexpr const char* kTraceFilter = "Text Files (*.txt)|*.txt|All files (*.*)|*.*||";
constexpr const char* kTraceExtension = "*.txt";
constexpr std::array<const char*, kTraceColumnCount> kColumnTitles = {
    "Trace Address", "Timestamp (us)", "H-WIRE", "Device", "Address", "Bytes per Access", "Access", "Data"};
// Pixel widths per column, in kColumnTitles order; each is only a minimum, raised to the header's
// size hint in the constructor.
constexpr std::array<int, kTraceColumnCount> kColumnWidths = {85, 85, 75, 50, 50, 100, 75, 60};
constexpr int kStartFieldWidth = 60;
constexpr int kListWidth = 620;
constexpr int kListHeight = 360;

using pagekit::Text;

}  // namespace

// A reset rather than row inserts, so the view drops every cached row; clearing m_empty lets
// rowCount show the records plus, for a short page, the "NO DATA" row.
void TracePageModel::SetPage(std::uint32_t start, std::vector<kit::TraceRecord> records) {
    beginResetModel();
    m_start = start;
    m_records = std::move(records);
    m_empty = false;
    endResetModel();
}

// Used before every read, so the list shows no rows, not the previous page, while the worker runs,
// and stays empty if the read fails.
void TracePageModel::Clear() {
    beginResetModel();
    m_records.clear();
    m_empty = true;
    endResetModel();
}

int TracePageModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || m_empty) {
        return 0;
    }
    const auto received = static_cast<int>(m_records.size());
    // A short page gets one extra row for "NO DATA": 100 records give 101 rows, zero records give
    // 1 row, and a full page shows exactly its records with no extra row.
    return received < static_cast<int>(kTracePageRecords) ? received + 1 : received;
}

int TracePageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kTraceColumnCount;
}

QVariant TracePageModel::data(const QModelIndex& index, int role) const {
    // Any index past rowCount, including a stale one from before a reset, yields an empty variant.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kTraceColumnCount) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    // The trace index shown is the page start plus the row: start 4096, row 3 gives 4099; the row
    // just past the received records takes the "NO DATA" texts with its own index.
    const std::uint32_t traceIndex = m_start + static_cast<std::uint32_t>(row);
    const TraceRowTexts texts =
        row < m_records.size() ? TraceRecordTexts(m_records[row], traceIndex) : TraceNoDataTexts(traceIndex);
    return QString::fromStdString(texts[static_cast<std::size_t>(index.column())]);
}

QVariant TracePageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < kTraceColumnCount) {
        if (role == Qt::DisplayRole) {
            return Text(kColumnTitles[static_cast<std::size_t>(section)]);
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
    }
    return {};
}

// The job and the model are children of the dialog and end with it.
CTraceDialog::CTraceDialog(pagekit::ISheetServices& sheet, QWidget* parent)
    : QDialog(parent), m_sheet(sheet), m_job(new pagekit::PageJob(this)), m_model(new TracePageModel(this)) {
    setWindowTitle(Text(kTitle));

    m_start = new QLineEdit;
    m_start->setMaxLength(static_cast<int>(kTraceStartTextLimit));
    m_start->setValidator(new pagekit::CapitalsValidator(m_start));
    m_start->setFixedWidth(kStartFieldWidth);
    // m_startIndex is still 0 here, so the field opens on the first page's start.
    m_start->setText(QString::fromStdString(TraceStartText(m_startIndex)));
    m_readButton = new QPushButton(Text(kReadText));
    m_previousButton = new QPushButton(Text(kPreviousText));
    m_nextButton = new QPushButton(Text(kNextText));
    m_saveButton = new QPushButton(Text(kSaveText));
    m_okButton = new QPushButton(Text(kOkText));
    // Return in the start field reads the page there.
    m_readButton->setDefault(true);
    // These buttons lose auto-default so that Return, whichever one has focus, still goes to
    // "Read".
    for (QPushButton* button : {m_previousButton, m_nextButton, m_saveButton, m_okButton}) {
        button->setAutoDefault(false);
    }

    m_list = new QTableView;
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    // Every row has the same height, so the view never measures 2048 rows.
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of one text line plus 4 pixels of padding.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The pixel widths were chosen for another platform's font: a column is at least as wide as its
    // header needs, and the columns share what the dialog gives beyond that.
    QHeaderView* header = m_list->horizontalHeader();
    for (int c = 0; c < kTraceColumnCount; ++c) {
        m_list->setColumnWidth(
            c, std::max(kColumnWidths[static_cast<std::size_t>(c)], header->sectionSizeHint(c)));
    }
    // The user may drag column widths; the last column takes any width left over.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    m_list->setMinimumSize(kListWidth, kListHeight);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Text(kStartLabel)));
    top->addWidget(m_start);
    top->addWidget(m_readButton);
    top->addWidget(m_previousButton);
    top->addWidget(m_nextButton);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_saveButton);
    bottom->addWidget(m_okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list);
    layout->addLayout(bottom);

    // "Read" reads at the typed start without rewriting it; the arrows step from the typed start.
    connect(m_readButton, &QPushButton::clicked, this, [this] { OnMove(Move::kNone); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { OnMove(Move::kNext); });
    connect(m_previousButton, &QPushButton::clicked, this, [this] { OnMove(Move::kPrevious); });
    connect(m_saveButton, &QPushButton::clicked, this, &CTraceDialog::SaveTrace);
    connect(m_okButton, &QPushButton::clicked, this, &CTraceDialog::CloseWhenIdle);
}

// m_opened keeps later shows, such as after a minimize, from reading again.
void CTraceDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        // The first page is read once the dialog's own event loop runs, so a failure can end it.
        QTimer::singleShot(0, this, [this] { ReadPage(m_startIndex); });
    }
}

// The close is always refused here and routed through CloseWhenIdle, which ends the dialog with
// done() once no read or save runs.
void CTraceDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    CloseWhenIdle();
}

void CTraceDialog::CloseWhenIdle() {
    // Not while a read holds the kit: the dialog closes once it has ended.
    if (m_busy) {
        m_closeWhenIdle = true;
        return;
    }
    // Ends exec() in ShowTraceDialog.
    done(QDialog::Accepted);
}

// While a read or save runs, Escape does nothing; otherwise it opens the save dialog, and never
// closes this one.
void CTraceDialog::reject() {
    if (!m_busy) {
        SaveTrace();
    }
}

void CTraceDialog::CommunicationFailure() {
    pagekit::ShowCommunicationFailure(m_sheet.Ui(), this);
}

// An invalid start text shows its message and reads nothing; for the arrows the field is rewritten
// with the new page's start before the read, so the field and StartIndex agree.
void CTraceDialog::OnMove(Move move) {
    const TraceStart start = CheckTraceStartText(m_start->text().toStdString());
    if (!start.valid) {
        m_sheet.Ui().ShowError(this, QString::fromStdString(start.message));
        return;
    }
    std::uint32_t index = start.index;
    if (move == Move::kNext) {
        index = NextTracePage(index);
    } else if (move == Move::kPrevious) {
        index = PreviousTracePage(index);
    }
    if (move != Move::kNone) {
        m_start->setText(QString::fromStdString(TraceStartText(index)));
    }
    ReadPage(index);
}

// "OK" is not among the disabled controls, so it stays usable during a read and only sets
// m_closeWhenIdle through CloseWhenIdle.
CTraceDialog::ControlsBusy::ControlsBusy(CTraceDialog& dialog) : m_dialog(dialog) {
    for (QWidget* control : m_dialog.Controls()) {
        control->setEnabled(false);
    }
    m_dialog.m_busy = true;
}

// A close asked for during the run is posted rather than done here, so it runs from the event loop
// after the caller has shown the page or the failure message.
CTraceDialog::ControlsBusy::~ControlsBusy() {
    for (QWidget* control : m_dialog.Controls()) {
        control->setEnabled(true);
    }
    m_dialog.m_busy = false;
    if (m_dialog.m_closeWhenIdle) {
        m_dialog.m_closeWhenIdle = false;
        QTimer::singleShot(0, &m_dialog, [dialog = &m_dialog] { dialog->CloseWhenIdle(); });
    }
}

// Excludes "OK" and the list, which stay enabled.
std::vector<QWidget*> CTraceDialog::Controls() const {
    return {m_start, m_readButton, m_previousButton, m_nextButton, m_saveButton};
}

// m_startIndex takes the new start before the read, so it holds the requested page even when the
// read fails and the list stays empty.
void CTraceDialog::ReadPage(std::uint32_t start) {
    m_startIndex = start;
    m_model->Clear();
    std::vector<kit::TraceRecord> records;
    bool read = false;
    {
        // The page comes on a worker (2048 records take about 230 ms with the wire model on) while
        // the window repaints; the dialog's controls wait meanwhile.
        const pagekit::WaitCursor wait(m_sheet.Ui());
        // The inner block ends the wait cursor and re-enables the controls before the failure
        // message or the new page appears; read stays false unless the worker's call succeeded,
        // which also counts as a failure.
        const ControlsBusy busy(*this);
        (void)m_job->RunAndWait(
            [this, start, &records, &read] { read = ReadTracePage(m_sheet.Kit(), start, &records); });
    }
    if (!read) {
        CommunicationFailure();
        return;
    }
    m_model->SetPage(start, std::move(records));
}

// SaveWithDialog asks for the path and calls the lambda to write; the lambda maps the trace status
// to a write outcome.
void CTraceDialog::SaveTrace() {
    pagekit::UiServices& ui = m_sheet.Ui();
    pagekit::FileDialogRequest request;
    request.owner = this;
    request.title = Text(kSaveTitle);
    request.filter = kTraceFilter;
    request.defaultExtension = Text(kTraceExtension);
    request.overwritePrompt = true;
    const pagekit::SaveOutcome outcome =
        pagekit::SaveWithDialog(ui, request, Text(kSaveResultsMessage),
                                [this, &ui](const pagekit::TextSink& sink, const QString& path) {
                                    const pagekit::WaitCursor wait(ui);
                                    const ControlsBusy busy(*this);
                                    // Only the file name, not the folder, goes to WriteWholeTrace
                                    // with the current UTC time.
                                    const std::string fileName = QFileInfo(path).fileName().toStdString();
                                    // Up to 64 pages: read and written on a worker while the window
                                    // repaints.
                                    TraceSaveStatus status = TraceSaveStatus::kDone;
                                    (void)m_job->RunAndWait([this, &fileName, &sink, &status] {
                                        status = WriteWholeTrace(m_sheet.Kit(), fileName, UtcNow(), sink);
                                    });
                                    switch (status) {
                                        case TraceSaveStatus::kDone:
                                            return pagekit::WriteOutcome::kWritten;
                                        // A kit failure becomes kStopped, which the check after
                                        // the save turns into the communication-failure message; a
                                        // write failure becomes kFailed.
                                        case TraceSaveStatus::kKitFailed:
                                            return pagekit::WriteOutcome::kStopped;
                                        case TraceSaveStatus::kWriteFailed:
                                            break;
                                    }
                                    return pagekit::WriteOutcome::kFailed;
                                });
    if (outcome == pagekit::SaveOutcome::kStopped) {
        CommunicationFailure();
    }
}

// The dialog lives on the stack and exec() blocks until done() is called from CloseWhenIdle.
void ShowTraceDialog(pagekit::ISheetServices& sheet, QWidget* owner) {
    CTraceDialog dialog(sheet, owner);
    (void)dialog.exec();
}

}  // namespace ts8840::tools
