// The H-WIRE Control page: reads its fields and radio buttons, hands them to the register access
// of tools/hwire_access and shows what comes back.
#include "tools/ui/hwire_control.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kit/hwire_access.h"
#include "pagekit/communication_failure.h"
#include "pagekit/header_choice.h"
#include "pagekit/hex_field.h"
#include "pagekit/page_text.h"
#include "pagekit/sheet_services.h"
#include "pagekit/ui_services.h"

namespace ts8840::tools {

namespace {

// The title and two option captions for the shared header choice.
constexpr pagekit::HeaderCaptions kHeaderCaptions = {"Select Target Board", "H-WIRE Header 1",
                                                     "H-WIRE Header 2"};
constexpr const char* kWriteGroupTitle = "Write a Register";
constexpr const char* kReadGroupTitle = "Read a Register";
constexpr const char* kResetGroupTitle = "Reset Device";
constexpr const char* kEightBitText = "8-bit";
constexpr const char* kSixteenBitText = "16-bit";
constexpr const char* kAddressLabel = "Register Address";
constexpr const char* kDataLabel = "Register Data";
constexpr const char* kWriteText = "Write";
constexpr const char* kReadText = "Read";
constexpr const char* kResetText = "Gen. Reset";

// The most hex digits each field accepts: two for an 8-bit register address and four for 16-bit
// data.
constexpr int kAddressLength = 2;
constexpr int kDataLength = 4;
constexpr int kFieldWidth = 60;

// The arguments fill in order: %1 data, %2 address, %3 width in bits, %4 header number.
constexpr const char* kWroteStatus = "Wrote $%1 to $%2, %3-bit, header %4";
constexpr const char* kReadStatus = "Read $%1 = $%2";
constexpr const char* kResetStatus = "General reset, header %1";

// A hexadecimal field's value as the kit gets it: its low bits, in capitals with leading zeros.
QString HexValue(const QString& text, int bits) {
    // toUInt with base 16 gives 0 for text it cannot parse. The mask keeps only the low bits, so
    // data "1abc" at 8 bits becomes 0xBC.
    const unsigned value = text.toUInt(nullptr, 16) & ((1U << bits) - 1U);
    // Pads to bits/4 digits: 5 at 8 bits prints "05", and 0x1abc at 16 bits prints "1ABC".
    return QStringLiteral("%1").arg(value, bits / 4, 16, QLatin1Char('0')).toUpper();
}

using pagekit::Text;

QLineEdit* HexField(int maxLength, const char* name) {
    auto* edit = new QLineEdit;
    // The shared hex setup takes the typing limit. The object name lets the field be found by
    // name.
    pagekit::ConfigureHexField(edit, maxLength);
    edit->setFixedWidth(kFieldWidth);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// An "8-bit" / "16-bit" pair in a group of its own; "16-bit" starts checked.
QHBoxLayout* WidthChoice(QWidget* owner, QRadioButton*& eightBit, QRadioButton*& sixteenBit) {
    eightBit = new QRadioButton(Text(kEightBitText));
    sixteenBit = new QRadioButton(Text(kSixteenBitText));
    // The group is owned by the page and holds only this pair, so the write width and read width
    // are chosen independently of each other.
    auto* group = new QButtonGroup(owner);
    group->addButton(eightBit);
    group->addButton(sixteenBit);
    // Because the pair is exclusive, checking 16-bit leaves 8-bit unchecked; the handlers read
    // only the 8-bit button.
    sixteenBit->setChecked(true);
    auto* row = new QHBoxLayout;
    row->addWidget(eightBit);
    row->addWidget(sixteenBit);
    row->addStretch();
    return row;
}

}  // namespace

CHWIREControl::CHWIREControl(pagekit::ISheetServices& sheet, QWidget* parent)
    : QWidget(parent), m_sheet(sheet) {
    auto* writeGroup = new QGroupBox(Text(kWriteGroupTitle));
    auto* writeLayout = new QVBoxLayout(writeGroup);
    // WidthChoice sets m_write8 and m_write16 through its reference parameters, before any handler
    // can read them.
    writeLayout->addLayout(WidthChoice(this, m_write8, m_write16));
    auto* writeForm = new QFormLayout;
    m_writeAddress = HexField(kAddressLength, "writeAddress");
    m_writeData = HexField(kDataLength, "writeData");
    writeForm->addRow(Text(kAddressLabel), m_writeAddress);
    writeForm->addRow(Text(kDataLabel), m_writeData);
    writeLayout->addLayout(writeForm);
    m_writeButton = new QPushButton(Text(kWriteText));
    writeLayout->addWidget(m_writeButton, 0, Qt::AlignLeft);

    auto* readGroup = new QGroupBox(Text(kReadGroupTitle));
    auto* readLayout = new QVBoxLayout(readGroup);
    readLayout->addLayout(WidthChoice(this, m_read8, m_read16));
    auto* readForm = new QFormLayout;
    m_readAddress = HexField(kAddressLength, "readAddress");
    m_readData = HexField(kDataLength, "readData");
    // The read field is filled only by OnRead, with the text the kit returns.
    m_readData->setReadOnly(true);
    readForm->addRow(Text(kAddressLabel), m_readAddress);
    readForm->addRow(Text(kDataLabel), m_readData);
    readLayout->addLayout(readForm);
    m_readButton = new QPushButton(Text(kReadText));
    readLayout->addWidget(m_readButton, 0, Qt::AlignLeft);

    // One header choice serves write, read and reset alike; each handler asks it for the header at
    // click time.
    m_headers = new pagekit::HeaderChoice(kHeaderCaptions);

    auto* resetGroup = new QGroupBox(Text(kResetGroupTitle));
    auto* resetLayout = new QVBoxLayout(resetGroup);
    m_resetButton = new QPushButton(Text(kResetText));
    resetLayout->addWidget(m_resetButton, 0, Qt::AlignLeft);
    resetLayout->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(writeGroup, 0, 0);
    grid->addWidget(readGroup, 0, 1);
    grid->addWidget(m_headers, 1, 0);
    grid->addWidget(resetGroup, 1, 1);
    // The empty third grid row takes all spare height, keeping both rows of groups at the top.
    grid->setRowStretch(2, 1);

    connect(m_writeButton, &QPushButton::clicked, this, &CHWIREControl::OnWrite);
    connect(m_readButton, &QPushButton::clicked, this, &CHWIREControl::OnRead);
    connect(m_resetButton, &QPushButton::clicked, this, &CHWIREControl::OnGeneralReset);
}

void CHWIREControl::ShowResult(const kit::AccessResult& result) {
    pagekit::UiServices& ui = m_sheet.Ui();
    // A validation error shows its own message and a failed kit shows the communication failure.
    // Any other status, including kDone, shows nothing here.
    if (result.IsValidationError()) {
        ui.ShowError(this, QString::fromStdString(result.message));
    } else if (result.status == kit::AccessStatus::kKitFailed) {
        pagekit::ShowCommunicationFailure(ui, this);
    }
}

void CHWIREControl::OnWrite() {
    const kit::AccessResult result =
        kit::WriteRegisterText(m_sheet.Kit(), m_writeAddress->text().toStdString(),
                               m_writeData->text().toStdString(), m_write8->isChecked(), m_headers->Header());
    // The status line is set only when the write succeeded, while ShowResult still runs for every
    // outcome.
    if (result.status == kit::AccessStatus::kDone) {
        // The width is read again from the same radio button passed to WriteRegisterText, so the
        // status matches what was sent.
        const int bits = m_write8->isChecked() ? 8 : 16;
        m_sheet.ShowStatus(Text(kWroteStatus)
                               .arg(HexValue(m_writeData->text(), bits), HexValue(m_writeAddress->text(), 8))
                               .arg(bits)
                               .arg(m_headers->Header()));
    }
    ShowResult(result);
}

void CHWIREControl::OnRead() {
    const kit::AccessResult result = kit::ReadRegisterText(m_sheet.Kit(), m_readAddress->text().toStdString(),
                                                           m_read8->isChecked(), m_headers->Header());
    if (result.status == kit::AccessStatus::kDone) {
        // The kit's text fills the read data field and also the status line, for example "Read $05
        // = $1ABC".
        m_readData->setText(QString::fromStdString(result.readText));
        m_sheet.ShowStatus(
            Text(kReadStatus)
                .arg(HexValue(m_readAddress->text(), 8), QString::fromStdString(result.readText)));
    }
    ShowResult(result);
}

void CHWIREControl::OnGeneralReset() {
    // The reset uses no fields, only the currently selected header.
    const kit::AccessResult result = kit::GeneralResetHeader(m_sheet.Kit(), m_headers->Header());
    if (result.status == kit::AccessStatus::kDone) {
        m_sheet.ShowStatus(Text(kResetStatus).arg(m_headers->Header()));
    }
    ShowResult(result);
}

}  // namespace ts8840::tools
