// The sheet rows of the register access pages: "H-WIRE Control", "H-WIRE Ctrl Ext.1", "H-WIRE Ctrl Ext.2".
#pragma once

#include "pagekit/sheet_page.h"

namespace ts8840::tools {

[[nodiscard]] pagekit::SheetPage HwireControlPage();
[[nodiscard]] pagekit::SheetPage HwireControlExt1Page();
[[nodiscard]] pagekit::SheetPage HwireControlExt2Page();

}  // namespace ts8840::tools
