// Register address and data fields.
#include "pagekit/hex_field.h"

#include <QLineEdit>

namespace ts8840::pagekit {

namespace {

// Character by character, so the text never changes length ("\u00df" has no one-letter capital).
void ToCapitals(QString& text) {
    for (QChar& c : text) {
        c = c.toUpper();
    }
}

}  // namespace

QValidator::State CapitalsValidator::validate(QString& input, int& position) const {
    (void)position;
    ToCapitals(input);
    return Acceptable;
}

void CapitalsValidator::fixup(QString& input) const {
    ToCapitals(input);
}

void ConfigureHexField(QLineEdit* edit, int maxLength) {
    edit->setAlignment(Qt::AlignHCenter);
    edit->setMaxLength(maxLength);
    edit->setValidator(new CapitalsValidator(edit));
}

}  // namespace ts8840::pagekit
