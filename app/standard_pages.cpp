// The six tool pages of the main sheet. A new page class is plugged in here, in its row.
#include "shell/sheet_pages.h"

#include "image/ui/image.h"
#include "image/ui/mem_load.h"
#include "script/ui/script.h"
#include "tools/ui/hwire_control.h"
#include "tools/ui/hwire_control_ext.h"

namespace ts8840::shell {

namespace {
constexpr const char* kHwireControlTitle = "H-WIRE Control";
constexpr const char* kHwireExt1Title = "H-WIRE Ctrl Ext.1";
constexpr const char* kHwireExt2Title = "H-WIRE Ctrl Ext.2";
constexpr const char* kImageTitle = "Function Image Load";
constexpr const char* kMemLoadTitle = "Program Serial Memory";
constexpr const char* kScriptTitle = "Script Handler";
}  // namespace

SheetPageList StandardPages() {
    return {
        {QString::fromLatin1(kHwireControlTitle), false,
         [](ISheetServices& sheet) -> QWidget* { return new tools::CHWIREControl(sheet); }},
        {QString::fromLatin1(kHwireExt1Title), true,
         [](ISheetServices& sheet) -> QWidget* { return new tools::CHWIREControlExt1(sheet); }},
        {QString::fromLatin1(kHwireExt2Title), true,
         [](ISheetServices& sheet) -> QWidget* { return new tools::CHWIREControlExt2(sheet); }},
        {QString::fromLatin1(kImageTitle), false,
         [](ISheetServices& sheet) -> QWidget* { return new image::CImage(sheet); }},
        {QString::fromLatin1(kMemLoadTitle), false,
         [](ISheetServices& sheet) -> QWidget* { return new image::CMemLoad(sheet); }},
        {QString::fromLatin1(kScriptTitle), false,
         [](ISheetServices& sheet) -> QWidget* { return new script::CScript(sheet); }},
    };
}

}  // namespace ts8840::shell
