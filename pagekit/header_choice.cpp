// The target header group of the pages.
#include "pagekit/header_choice.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "pagekit/page_text.h"

namespace ts8840::pagekit {

HeaderChoice::HeaderChoice(const HeaderCaptions& captions, QWidget* parent)
    : QGroupBox(Text(captions.title), parent) {
    m_header1 = new QRadioButton(Text(captions.headerOne));
    m_header2 = new QRadioButton(Text(captions.headerTwo));
    // The group, owned by the box, keeps the two buttons exclusive of each other.
    auto* headers = new QButtonGroup(this);
    headers->addButton(m_header1);
    headers->addButton(m_header2);
    // Header 1 is checked from the start, so there is always a checked button.
    m_header1->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header1);
    layout->addWidget(m_header2);
}

std::uint8_t HeaderChoice::Header() const {
    // Any state other than header 1 checked counts as header 2.
    return m_header1->isChecked() ? 1 : 2;
}

}  // namespace ts8840::pagekit
