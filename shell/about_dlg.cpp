// The about box.
#include "shell/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/kit_interface.h"
#include "shell/program_icon.h"

namespace ts8840::shell {

namespace {

constexpr const char* kTitle = "About TS8840";
constexpr const char* kVersionText = "TS8840 Version 4.2";
constexpr const char* kFirmwareText = "KF3370 Version %1.%2";
constexpr const char* kCommandBufferText = "Command Buffer Size: %1 commands";
constexpr const char* kDataBufferText = "Data Buffer Size: %1 words";
constexpr const char* kFileBufferText = "File Buffer Size: %1 words";
// Shown in place of the firmware version when the kit did not answer; the three sizes stay blank
// rather than show numbers the kit never sent.
constexpr const char* kFirmwareUnknownText = "KF3370 Version not available";
constexpr int kIconSize = 32;

}  // namespace

// The kit is asked once, here; the returned flag decides below whether the firmware and buffer
// lines get numbers at all.
CAboutDlg::CAboutDlg(kit::CKitInterface& kit, QWidget* parent) : QDialog(parent) {
    m_hasInfo = kit.GetKitInfo(&m_info);
    setWindowTitle(QString::fromLatin1(kTitle));

    m_version = new QLabel(QString::fromLatin1(kVersionText));
    m_firmware = new QLabel;
    m_commandBuffer = new QLabel;
    m_dataBuffer = new QLabel;
    m_fileBuffer = new QLabel;
    if (m_hasInfo) {
        // The version parts are converted to int so arg formats them as decimal numbers, e.g.
        // major 3 and minor 12 give "KF3370 Version 3.12".
        m_firmware->setText(
            QString::fromLatin1(kFirmwareText).arg(int{m_info.majorVersion}).arg(int{m_info.minorVersion}));
        m_commandBuffer->setText(QString::fromLatin1(kCommandBufferText).arg(uint{m_info.commandBufferSize}));
        m_dataBuffer->setText(QString::fromLatin1(kDataBufferText).arg(m_info.dataBufferSize));
        m_fileBuffer->setText(QString::fromLatin1(kFileBufferText).arg(m_info.fileBufferSize));
    } else {
        // Only the firmware line gets text here; the three buffer labels stay empty but remain in
        // the layout, so the dialog keeps its shape.
        m_firmware->setText(QString::fromLatin1(kFirmwareUnknownText));
    }

    auto* icon = new QLabel;
    icon->setPixmap(ProgramIcon().pixmap(kIconSize, kIconSize));
    auto* texts = new QVBoxLayout;
    // This order sets the top-to-bottom order of the texts beside the icon.
    for (QLabel* label : {m_version, m_firmware, m_commandBuffer, m_dataBuffer, m_fileBuffer}) {
        texts->addWidget(label);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts);
    // The only button is OK, which accepts; Escape still closes through QDialog's default reject.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

}  // namespace ts8840::shell
