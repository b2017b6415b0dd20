// The register access pages as rows of the sheet.
#include "tools/ui/tool_pages.h"

#include "tools/ui/hwire_control.h"
#include "tools/ui/hwire_control_ext.h"

namespace ts8840::tools {

namespace {
// The three titles are Latin-1 text; each becomes the page's sheet title through
// QString::fromLatin1.
constexpr const char* kHwireControlTitle = "H-WIRE Control";
constexpr const char* kHwireExt1Title = "H-WIRE Ctrl Ext.1";
constexpr const char* kHwireExt2Title = "H-WIRE Ctrl Ext.2";
}  // namespace

// Each call returns a sheet row whose factory builds a new page widget on the given sheet services
// every time it is invoked; the flag is false here and true for the two Ext pages.
pagekit::SheetPage HwireControlPage() {
    return {QString::fromLatin1(kHwireControlTitle), false,
            [](pagekit::ISheetServices& sheet) -> QWidget* { return new CHWIREControl(sheet); }};
}

// The Ext.1 page is the one that gets "Delay by instruction(ms)".
pagekit::SheetPage HwireControlExt1Page() {
    return {QString::fromLatin1(kHwireExt1Title), true,
            [](pagekit::ISheetServices& sheet) -> QWidget* { return new CHWIREControlExt1(sheet); }};
}

pagekit::SheetPage HwireControlExt2Page() {
    return {QString::fromLatin1(kHwireExt2Title), true,
            [](pagekit::ISheetServices& sheet) -> QWidget* { return new CHWIREControlExt2(sheet); }};
}

}  // namespace ts8840::tools
