// The program's tool pages in tab order, as the composition root hands them to the sheet.
#pragma once

#include "pagekit/sheet_page.h"

namespace ts8840::app {

// The six tool pages of the program.
[[nodiscard]] pagekit::SheetPageList StandardPages();

}  // namespace ts8840::app
