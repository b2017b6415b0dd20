// The pages of the main sheet, in tab order: each with its tab title, its height class and the
// function that builds it. A page not written yet keeps its tab with an empty page.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace ts8840::shell {

class ISheetServices;

struct SheetPage {
    QString title;
    // The tall pages are 148 pixels higher than the others; the sheet grows while one is active.
    bool tall = false;
    // Builds the page (the sheet's tab widget takes it over); null gives an empty page.
    std::function<QWidget*(ISheetServices&)> create;
};

using SheetPageList = std::vector<SheetPage>;

// The six tool pages of the program.
[[nodiscard]] SheetPageList StandardPages();

}  // namespace ts8840::shell
