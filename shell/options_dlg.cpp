// The Options dialog.
#include "shell/options_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/kit_interface.h"
#include "kit/startup_sequence.h"
#include "pagekit/communication_failure.h"
#include "pagekit/sheet_services.h"
#include "pagekit/ui_services.h"

namespace ts8840::shell {

namespace {

constexpr const char* kTitle = "Options";
constexpr const char* kClockLabel = "H-WIRE Frequency";
constexpr const char* kDownloadOnlyText =
    "'Function Image Load' tab. When FI source is H-WIRE, only download the FI.";
constexpr const char* kNameLabel = "KT5120 Name:";
constexpr const char* kSetNameText = "Set Name";

struct ClockEntry {
    const char* text;
    std::uint8_t code;
};
constexpr ClockEntry kClocks[COptionsDlg::kClockChoiceCount] = {
    {"50 KHz", 0}, {"1 MHz", 1}, {"2 MHz", 2}, {"4 MHz", 4}, {"5 MHz", 5}, {"10 MHz", 10},
};

}  // namespace

COptionsDlg::COptionsDlg(pagekit::ISheetServices& sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet) {
    setWindowTitle(QString::fromLatin1(kTitle));
    m_clock = new QComboBox;
    for (const ClockEntry& entry : kClocks) {
        m_clock->addItem(QString::fromLatin1(entry.text));
    }
    m_downloadOnly = new QCheckBox(QString::fromLatin1(kDownloadOnlyText));
    m_name = new QLineEdit;
    m_name->setMaxLength(kNameLength);
    m_setName = new QPushButton(QString::fromLatin1(kSetNameText));
    m_setName->setAutoDefault(false);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto* form = new QFormLayout;
    form->addRow(QString::fromLatin1(kClockLabel), m_clock);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_setName);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_downloadOnly);
    auto* nameForm = new QFormLayout;
    nameForm->addRow(QString::fromLatin1(kNameLabel), nameRow);
    layout->addLayout(nameForm);
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &COptionsDlg::reject);
    connect(m_setName, &QPushButton::clicked, this, &COptionsDlg::OnSetName);
    m_clock->setCurrentIndex(m_clockChoice);
}

std::uint8_t COptionsDlg::ClockCode(int choice) {
    return choice >= 0 && choice < kClockChoiceCount ? kClocks[choice].code : kClocks[kStartClockChoice].code;
}

QPushButton* COptionsDlg::OkButton() const {
    return m_buttons->button(QDialogButtonBox::Ok);
}

QPushButton* COptionsDlg::CancelButton() const {
    return m_buttons->button(QDialogButtonBox::Cancel);
}

void COptionsDlg::LoadFromSheet() {
    m_clock->setCurrentIndex(m_clockChoice);
    m_downloadOnly->setChecked(m_sheet.DownloadOnly());
    // The name lives in the bridge's EEPROM as bytes; Latin-1 keeps one byte per character.
    m_name->setText(QString::fromLatin1(m_sheet.Kit().KitName()));
}

int COptionsDlg::Run() {
    LoadFromSheet();
    return exec();
}

void COptionsDlg::accept() {
    const int choice = m_clock->currentIndex();
    if (!m_sheet.Kit().SetBusClock(ClockCode(choice))) {
        // The dialog stays open; the program ends once the message has been read.
        pagekit::ShowCommunicationFailure(m_sheet.Ui(), this);
        return;
    }
    m_clockChoice = choice;
    m_sheet.SetDownloadOnly(m_downloadOnly->isChecked());
    QDialog::accept();
    emit optionsAccepted();
}

void COptionsDlg::OnSetName() {
    const std::string name = m_name->text().toLatin1().toStdString();
    // WriteUserArea says nothing when the area is too small and reports a failed write, or an area
    // whose size cannot be read, itself (and asks for the end of the program); only a written name
    // becomes the kit's name.
    if (m_sheet.Kit().Link().WriteUserArea(name)) {
        m_sheet.Kit().SetKitName(name);
    }
    m_sheet.UpdateTitle();
}

}  // namespace ts8840::shell
