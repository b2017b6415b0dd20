// Text: a page's text constant (Latin-1, as every caption and message of the pages is) as a QString.
#pragma once

#include <QString>

namespace ts8840::pagekit {

[[nodiscard]] inline QString Text(const char* text) {
    return QString::fromLatin1(text);
}

}  // namespace ts8840::pagekit
