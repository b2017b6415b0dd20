// The sheet row of the "Script Handler" page.
#pragma once

#include "pagekit/sheet_page.h"

namespace ts8840::script {

[[nodiscard]] pagekit::SheetPage ScriptPage();

}  // namespace ts8840::script
