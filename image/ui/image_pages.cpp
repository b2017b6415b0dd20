// The function image pages as rows of the sheet.
#include "image/ui/image_pages.h"

#include "image/ui/image.h"
#include "image/ui/mem_load.h"

namespace ts8840::image {

namespace {
constexpr const char* kImageTitle = "Function Image Load";
constexpr const char* kMemLoadTitle = "Program Serial Memory";
}  // namespace

// The row's title, false, and a factory making a new CImage on the sheet's services.
pagekit::SheetPage ImagePage() {
    return {QString::fromLatin1(kImageTitle), false,
            [](pagekit::ISheetServices& sheet) -> QWidget* { return new CImage(sheet); }};
}

// The row's title, false, and a factory making a new CMemLoad on the sheet's services.
pagekit::SheetPage MemLoadPage() {
    return {QString::fromLatin1(kMemLoadTitle), false,
            [](pagekit::ISheetServices& sheet) -> QWidget* { return new CMemLoad(sheet); }};
}

}  // namespace ts8840::image
