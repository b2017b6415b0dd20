// The Hardware Reset prompt.
#include "shell/hardware_reset_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/startup_sequence.h"
#include "pagekit/ui_services.h"

namespace ts8840::shell {

namespace {
constexpr const char* kTitle = "Hardware Reset";
constexpr const char* kAbortText = "Abort";
}  // namespace

// Modeless, so the rest of the window keeps running while the prompt from the kit's startup
// sequence is shown.
CHardwareResetDlg::CHardwareResetDlg(pagekit::UiServices& ui, QWidget* parent) : QDialog(parent), m_ui(ui) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QString::fromLatin1(kit::kResetPrompt));
    prompt->setAlignment(Qt::AlignCenter);
    layout->addWidget(prompt);
    m_abort = new QPushButton(QString::fromLatin1(kAbortText));
    // Keeps Enter from triggering Abort by accident.
    m_abort->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_abort);
    row->addStretch();
    layout->addLayout(row);
    connect(m_abort, &QPushButton::clicked, this, &CHardwareResetDlg::OnAbort);
}

// Escape and the close box do not just hide the dialog; like the Abort button, they ask the
// program to quit.
void CHardwareResetDlg::reject() {
    OnAbort();
}

void CHardwareResetDlg::OnAbort() {
    // Quitting is requested through the UI services rather than done here.
    m_ui.RequestQuit();
}

}  // namespace ts8840::shell
