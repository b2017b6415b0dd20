// The activity log panel and the observer that feeds it.
#include "shell/activity_log.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTime>
#include <QVBoxLayout>

#include "pagekit/page_text.h"
#include "pagekit/save_file.h"
#include "pagekit/ui_services.h"

namespace ts8840::shell {

namespace {

constexpr const char* kCopyText = "&Copy";
constexpr const char* kSaveText = "&Save...";
constexpr const char* kClearText = "C&lear";
constexpr const char* kSaveTitle = "Save Activity Log";
// The filter keeps the pipe-separated form and is passed unchanged to the pagekit file dialog
// request.
constexpr const char* kSaveFilter = "Text Files (*.txt)|*.txt|All files (*.*)|*.*||";
constexpr const char* kSaveExtension = "*.txt";
constexpr const char* kSaveFailed = "Error - Unable to save results";
constexpr const char* kTimeFormat = "hh:mm:ss.zzz";

// Prints a "$"-prefixed, zero-padded upper-case hex value: Hex(0x1f, 2) gives "$1F". The digit
// count is a minimum, so Hex(0x1234, 2) gives "$1234".
QString Hex(std::uint32_t value, int digits) {
    return QStringLiteral("$%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// Builds fixed-width columns, e.g. an 8-bit read of 0x05 at address 0x10 under header 2 gives
// "<time>  header 2  read    8-bit  $10  $05". A header of 0 prints "kit" padded to the same width
// instead. Commands show only their name, plus the data when it is not zero.
QString ActivityLine(const QString& time, const kit::KitOperation& operation,
                     const std::optional<QString>& registerName) {
    QString line = time + QStringLiteral("  ");
    line += operation.header != 0 ? QStringLiteral("header %1  ").arg(operation.header)
                                  : QStringLiteral("kit       ");
    if (operation.access == kit::KitAccess::kCommand) {
        line += QString::fromLatin1(operation.name);
        if (operation.data != 0) {
            line += QStringLiteral(" %1").arg(operation.data);
        }
    } else {
        // Data of 16-bit accesses gets 4 hex digits; every other width gets 2.
        const int digits = operation.width == 16 ? 4 : 2;
        line +=
            operation.access == kit::KitAccess::kRead ? QStringLiteral("read   ") : QStringLiteral("write  ");
        line += QStringLiteral("%1-bit  ").arg(operation.width, 2);
        line += Hex(operation.address, 2) + QStringLiteral("  ");
        // A failed access shows "-" padded to digits+1 characters, the width of "$" plus the
        // digits, so later columns stay aligned.
        line += operation.ok ? Hex(operation.data, digits) : QStringLiteral("-").leftJustified(digits + 1);
        if (registerName) {
            line += QStringLiteral("  ") + *registerName;
        }
    }
    // This applies to commands as well as register accesses.
    if (!operation.ok) {
        line += QStringLiteral("  (no answer)");
    }
    return line;
}

CActivityLog::CActivityLog(pagekit::UiServices& ui, pagekit::RegisterNameLookup names, QWidget* parent)
    : QWidget(parent), m_ui(ui), m_names(std::move(names)) {
    m_text = new QPlainTextEdit;
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Once kMaxLines blocks exist, appending drops the oldest block, which caps memory for long
    // sessions.
    m_text->setMaximumBlockCount(kMaxLines);
    // A fixed-pitch font makes the padded columns from ActivityLine line up.
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setObjectName(QStringLiteral("activityText"));
    m_copy = new QPushButton(pagekit::Text(kCopyText));
    m_save = new QPushButton(pagekit::Text(kSaveText));
    m_clear = new QPushButton(pagekit::Text(kClearText));
    for (QPushButton* button : {m_copy, m_save, m_clear}) {
        // No button becomes the default when focused, so Enter in the panel presses none of them.
        button->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    connect(m_copy, &QPushButton::clicked, this, &CActivityLog::OnCopy);
    connect(m_save, &QPushButton::clicked, this, &CActivityLog::OnSave);
    connect(m_clear, &QPushButton::clicked, m_text, &QPlainTextEdit::clear);
}

// Register names are looked up only for reads and writes with a nonzero header, and only if a
// lookup function was given; it may still return no name.
void CActivityLog::Add(const QString& time, const kit::KitOperation& operation) {
    std::optional<QString> name;
    if (m_names && operation.access != kit::KitAccess::kCommand && operation.header != 0) {
        name = m_names(operation.header, operation.address);
    }
    m_text->appendPlainText(ActivityLine(time, operation, name));
}

QStringList CActivityLog::Lines() const {
    QStringList lines;
    for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next()) {
        // A document always ends in a block; skipping an empty last block makes an empty log yield
        // no lines instead of one empty string, while blank lines in between are kept.
        if (!block.text().isEmpty() || block.next().isValid()) {
            lines << block.text();
        }
    }
    return lines;
}

void CActivityLog::OnCopy() {
    // With no selection the whole log is copied. Otherwise, selectedText separates lines with
    // U+2029, which is turned into '\n' for other programs.
    QString selected = m_text->textCursor().selectedText();
    QApplication::clipboard()->setText(
        selected.isEmpty() ? m_text->toPlainText() : selected.replace(QChar::ParagraphSeparator, '\n'));
}

void CActivityLog::OnSave() {
    pagekit::FileDialogRequest request;
    request.owner = this;
    request.title = pagekit::Text(kSaveTitle);
    request.filter = kSaveFilter;
    request.defaultExtension = pagekit::Text(kSaveExtension);
    // A snapshot taken before SaveWithDialog is called, so the file holds the log as it stood at
    // that moment.
    const QStringList lines = Lines();
    (void)pagekit::SaveWithDialog(m_ui, request, pagekit::Text(kSaveFailed),
                                  [&lines](const pagekit::TextSink& sink, const QString&) {
                                      for (const QString& line : lines) {
                                          // Each line is ended with CRLF; the first failed write
                                          // stops the loop and reports kFailed. The caller
                                          // discards the outcome.
                                          if (!sink((line + QStringLiteral("\r\n")).toStdString())) {
                                              return pagekit::WriteOutcome::kFailed;
                                          }
                                      }
                                      return pagekit::WriteOutcome::kWritten;
                                  });
}

// The time is taken here, on the kit's thread when the operation finished, not when the log later
// processes it.
void QueuedKitObserver::KitOperationDone(const kit::KitOperation& operation) {
    const QString time = QTime::currentTime().toString(QString::fromLatin1(kTimeFormat));
    CActivityLog* log = &m_log;
    // The operation and time are captured by value. The queued call runs on the log's thread, and
    // Qt drops it if the log object has been destroyed first.
    QMetaObject::invokeMethod(
        log, [log, time, operation] { log->Add(time, operation); }, Qt::QueuedConnection);
}

}  // namespace ts8840::shell
