// The sheet rows of the function image pages: "Function Image Load" and "Program Serial Memory".
#pragma once

#include "pagekit/sheet_page.h"

namespace ts8840::image {

[[nodiscard]] pagekit::SheetPage ImagePage();
[[nodiscard]] pagekit::SheetPage MemLoadPage();

}  // namespace ts8840::image
