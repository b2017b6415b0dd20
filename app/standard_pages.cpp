// The six tool pages of the main sheet. A new page is plugged in here, in its row.
#include "app/standard_pages.h"

#include "image/ui/image_pages.h"
#include "script/ui/script_page.h"
#include "tools/ui/tool_pages.h"

namespace ts8840::app {

pagekit::SheetPageList StandardPages() {
    return {
        tools::HwireControlPage(), tools::HwireControlExt1Page(), tools::HwireControlExt2Page(),
        image::ImagePage(),        image::MemLoadPage(),          script::ScriptPage(),
    };
}

}  // namespace ts8840::app
