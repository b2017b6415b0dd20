// SheetPage: one tab of the main sheet as a page area offers it: its tab title, its height class
// and the function that builds it. The composition root lists them in tab order.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace ts8840::pagekit {

class ISheetServices;

struct SheetPage {
    QString title;
    // The tall pages are 148 pixels higher than the others; the sheet grows while one is active.
    bool tall = false;
    // Builds the page (the sheet's tab widget takes it over); null gives an empty page.
    std::function<QWidget*(ISheetServices&)> create;
};

using SheetPageList = std::vector<SheetPage>;

// Opens the kit's trace over owner and returns when it closes; the sheet's answer to
// ISheetServices::ShowTrace, given to it by the composition root.
using TraceViewer = std::function<void(ISheetServices& sheet, QWidget* owner)>;

}  // namespace ts8840::pagekit
