// The yes/no and value-entry dialogs of a running script.
#include "script/ui/script_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "pagekit/page_text.h"

namespace ts8840::script {

namespace {
// Both dialogs share this caption, so a script's pause looks the same whether it asks a question
// or wants a value.
constexpr const char* kCaption = "Script Message-Script Paused";
constexpr const char* kYesText = "Yes";
constexpr const char* kNoText = "No";
constexpr const char* kOkText = "OK";
constexpr const char* kAbortText = "Abort";
constexpr int kMinimumWidth = 320;

// The dialogs' texts are Latin-1 constants.
constexpr auto& Latin = pagekit::Text;

// Word wrap keeps long prompts inside the minimum width, and plain text format shows a prompt
// containing markup literally instead of letting Qt guess rich text.
QLabel* PromptLabel(const QString& prompt) {
    auto* label = new QLabel(prompt);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}
}  // namespace

CScriptYesNoDlg::CScriptYesNoDlg(const QString& prompt, QWidget* parent) : QDialog(parent) {
    setWindowTitle(Latin(kCaption));
    setMinimumWidth(kMinimumWidth);
    m_prompt = PromptLabel(prompt);
    m_yes = new QPushButton(Latin(kYesText));
    m_no = new QPushButton(Latin(kNoText));
    m_abort = new QPushButton(Latin(kAbortText));
    // Enter answers Yes.
    m_yes->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    buttons->addWidget(m_abort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addLayout(buttons);
    connect(m_yes, &QPushButton::clicked, this, [this] { Finish(kYes); });
    connect(m_no, &QPushButton::clicked, this, [this] { Finish(kNo); });
    connect(m_abort, &QPushButton::clicked, this, [this] { Finish(kAbort); });
}

// The answer is stored before the dialog closes, so Result() is already set when exec() returns.
void CScriptYesNoDlg::Finish(Answer answer) {
    m_answer = answer;
    if (answer == kAbort) {
        // This calls the base reject explicitly; calling the overridden reject() here would come
        // back into Finish and recurse forever.
        QDialog::reject();
    } else {
        accept();
    }
}

// Escape and the close box both arrive here, so they give kAbort just as the Abort button does.
void CScriptYesNoDlg::reject() {
    Finish(kAbort);
}

CScriptEntryDlg::CScriptEntryDlg(const QString& prompt, const QString& text, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(Latin(kCaption));
    setMinimumWidth(kMinimumWidth);
    m_prompt = PromptLabel(prompt);
    // The field starts with the supplied text, fully selected, so typing replaces it and Enter
    // keeps it.
    m_field = new QLineEdit(text);
    m_field->selectAll();
    m_ok = new QPushButton(Latin(kOkText));
    m_abort = new QPushButton(Latin(kAbortText));
    m_ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_abort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_field);
    layout->addLayout(buttons);
    // OK accepts and Abort rejects; Text() is meant to be read only after an accepted exec().
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_abort, &QPushButton::clicked, this, &QDialog::reject);
}

QString CScriptEntryDlg::Text() const {
    return m_field->text();
}

}  // namespace ts8840::script
