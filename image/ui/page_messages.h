// How the function image pages show what the load sequences say: a message box owned by the page, through
// the sheet's UiServices.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "link/report.h"
#include "pagekit/ui_services.h"

namespace ts8840::image {

class PageMessages : public link::IReport {
public:
    PageMessages(pagekit::UiServices& ui, QWidget* owner) : m_ui(ui), m_owner(owner) {}
    void ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) override {
        (void)m_ui.Message(m_owner, QString::fromStdString(caption), QString::fromStdString(text), icon,
                           pagekit::MessageButtons::Ok);
    }
    void RequestQuit() override { m_ui.RequestQuit(); }

private:
    pagekit::UiServices& m_ui;
    QWidget* m_owner;
};

}  // namespace ts8840::image
