// The edit fields of register addresses and data: centred text, a length limit, and every letter
// turned into a capital as it is typed or pasted.
#pragma once

#include <QValidator>

class QLineEdit;

namespace ts8840::pagekit {

// Accepts everything and turns letters into capitals, so lower-case digits never reach the page.
class CapitalsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};

// Centres the text, limits it to maxLength characters and forces capitals.
void ConfigureHexField(QLineEdit* edit, int maxLength);

}  // namespace ts8840::pagekit
