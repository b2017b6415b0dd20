// HeaderChoice: the target header group every target page shows (on most pages "Select Target
// Board" with "H-WIRE Header 1" and "H-WIRE Header 2"), with header 1 checked at the start.
#pragma once

#include <QGroupBox>
#include <cstdint>

class QRadioButton;

namespace ts8840::pagekit {

// The group's caption and its two buttons' texts, as the page spells them.
struct HeaderCaptions {
    const char* title;
    const char* headerOne;
    const char* headerTwo;
};

class HeaderChoice : public QGroupBox {
public:
    explicit HeaderChoice(const HeaderCaptions& captions, QWidget* parent = nullptr);

    // The header the user chose: 1 or 2.
    [[nodiscard]] std::uint8_t Header() const;

    QRadioButton* HeaderOne() const { return m_header1; }
    QRadioButton* HeaderTwo() const { return m_header2; }

private:
    QRadioButton* m_header1 = nullptr;
    QRadioButton* m_header2 = nullptr;
};

}  // namespace ts8840::pagekit
