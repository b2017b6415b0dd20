// The Script Handler page as a row of the sheet.
#include "script/ui/script_page.h"

#include "script/ui/script.h"

namespace ts8840::script {

namespace {
constexpr const char* kScriptTitle = "Script Handler";
}  // namespace

pagekit::SheetPage ScriptPage() {
    return {QString::fromLatin1(kScriptTitle), false,
            [](pagekit::ISheetServices& sheet) -> QWidget* { return new CScript(sheet); }};
}

}  // namespace ts8840::script
