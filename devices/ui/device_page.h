// CDevicePage: the one widget of every device register page. It builds its group boxes, fields, read-back
// displays and buttons from the page's description, keeps them in step with the page model (the model holds
// the values; the widget shows them and hands the user's changes to it), and offers "Write All" and "Auto
// Write" to the sheet. CDevicePageSet holds the models of one chip's pages and their host.
#pragma once

#include <QWidget>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/device_catalog.h"
#include "devices/page_model.h"
#include "devices/ui/sheet_device_host.h"
#include "pagekit/register_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace ts8840::pagekit {
class ISheetServices;
}

namespace ts8840::devices::ui {

// The page models of one chip, wired for their resets, and the host they share. Each page widget of the
// chip holds it, so the models live as long as any of their pages.
class CDevicePageSet {
public:
    CDevicePageSet(pagekit::ISheetServices& sheet, const ChipEntry& chip);
    CDevicePageSet(const CDevicePageSet&) = delete;
    CDevicePageSet& operator=(const CDevicePageSet&) = delete;

    [[nodiscard]] CSheetDeviceHost& Host() { return m_host; }
    [[nodiscard]] const std::vector<std::unique_ptr<CPageModel>>& Models() const { return m_models; }

private:
    CSheetDeviceHost m_host;
    std::vector<std::unique_ptr<CPageModel>> m_models;
};

class CDevicePage : public QWidget, public IPageModelObserver, public pagekit::IRegisterPage {
    Q_OBJECT
public:
    CDevicePage(std::shared_ptr<CDevicePageSet> pages, CPageModel& model, QWidget* parent = nullptr);
    ~CDevicePage() override;

    [[nodiscard]] CPageModel& Model() { return m_model; }

    // The controls by the console's names of their fields and buttons ("VGA Atten." the slider,
    // "VGA Atten. dB" its edit, "Read $F7#2" the second of that label); null when there is none of that
    // kind.
    [[nodiscard]] QCheckBox* CheckBox(std::string_view name) const;
    [[nodiscard]] QComboBox* List(std::string_view name) const;
    // A list shown as radio buttons, one per item.
    [[nodiscard]] QButtonGroup* Radios(std::string_view name) const;
    [[nodiscard]] QSlider* Slider(std::string_view name) const;
    // A text field, a read-back display or a slider's edit.
    [[nodiscard]] QLineEdit* Edit(std::string_view name) const;
    [[nodiscard]] QPushButton* Button(std::string_view name) const;
    // The group boxes in their order on the page.
    [[nodiscard]] const std::vector<QGroupBox*>& Groups() const { return m_groups; }

    // pagekit::IRegisterPage.
    void WriteAll() override;
    void SetAutoWrite(bool on) override;
    [[nodiscard]] bool AutoWrite() const override;

    // IPageModelObserver: the model's values go to the controls.
    void PageChanged(const CPageModel& model) override;

protected:
    // A text field losing the focus runs its check.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FieldControls {
        QCheckBox* check = nullptr;
        QComboBox* list = nullptr;
        QButtonGroup* radios = nullptr;
        QSlider* slider = nullptr;
        QLineEdit* edit = nullptr;  // the text field, display or slider's edit
    };

    // What a group's rows share while it is built: the rows of its text fields by label (their unit lists
    // join them) and its sliders' edits and units (lined up at the end).
    struct GroupRows {
        std::map<std::string, QHBoxLayout*> editRows;
        std::vector<QLineEdit*> sliderEdits;
        std::vector<QLabel*> sliderUnits;
    };

    void BuildPage();
    [[nodiscard]] QGroupBox* BuildGroup(const std::string& caption);
    void AddField(std::size_t index, QFormLayout* form, GroupRows& rows);
    void AddRadios(std::size_t index, QFormLayout* form);
    [[nodiscard]] QLineEdit* MakeEdit(std::size_t index, bool sliderEdit);
    [[nodiscard]] QPushButton* MakeButton(std::size_t index);
    void LayOutGroups();
    void Refresh();
    [[nodiscard]] std::optional<FieldRef> FindRef(std::string_view name) const;

    // The user's changes, handed to the model.
    void OnChecked(std::size_t index, bool checked);
    void OnListChosen(std::size_t index, int item);
    void OnSliderValue(std::size_t index, int position);
    void OnSliderReleased(std::size_t index);
    void OnTextEdited(const FieldRef& ref, const QString& text);
    void OnButton(std::size_t index);

    std::shared_ptr<CDevicePageSet> m_pages;
    CPageModel& m_model;
    std::vector<FieldControls> m_controls;
    std::vector<QPushButton*> m_buttons;
    std::vector<QGroupBox*> m_groups;
    std::map<const QObject*, FieldRef> m_textFields;  // the edits whose focus loss runs a check
};

}  // namespace ts8840::devices::ui
