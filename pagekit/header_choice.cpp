// The target header group of the pages.
#include "pagekit/header_choice.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ts8840::pagekit {

namespace {

constexpr const char* kTitle = "Select Target Board";
constexpr const char* kHeaderOneText = "H-WIRE Header 1";
constexpr const char* kHeaderTwoText = "H-WIRE Header 2";

}  // namespace

HeaderChoice::HeaderChoice(QWidget* parent) : QGroupBox(QString::fromLatin1(kTitle), parent) {
    m_header1 = new QRadioButton(QString::fromLatin1(kHeaderOneText));
    m_header2 = new QRadioButton(QString::fromLatin1(kHeaderTwoText));
    auto* headers = new QButtonGroup(this);
    headers->addButton(m_header1);
    headers->addButton(m_header2);
    m_header1->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header1);
    layout->addWidget(m_header2);
}

std::uint8_t HeaderChoice::Header() const {
    return m_header1->isChecked() ? 1 : 2;
}

}  // namespace ts8840::pagekit
