// CPageModel: one device page without a window. It holds the page's shadow bytes and field values, composes
// and sends registers, reads the read-back registers, restores defaults and runs the page's buttons; a
// widget and the console both drive it, by field index or by label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/device_host.h"
#include "devices/page_description.h"

namespace ts8840::devices {

class CPageModel;

// Told whenever the model's values changed (a register set in, a field set, defaults restored, a read).
class IPageModelObserver {
public:
    virtual ~IPageModelObserver() = default;
    virtual void PageChanged(const CPageModel& model) = 0;
};

// A named part of a page: a field, or the edit beside a slider.
struct FieldRef {
    std::size_t index = 0;
    bool sliderEdit = false;
};

class CPageModel {
public:
    CPageModel(std::shared_ptr<const PageDescription> description, IDeviceHost& host);
    CPageModel(const CPageModel&) = delete;
    CPageModel& operator=(const CPageModel&) = delete;

    [[nodiscard]] const PageDescription& Description() const { return *m_description; }
    [[nodiscard]] IDeviceHost& Host() { return m_host; }
    [[nodiscard]] const IDeviceHost& Host() const { return m_host; }
    // The header the page's commands go to now.
    [[nodiscard]] std::uint8_t Header() const;

    // The pages its resets restore, in order (set by the catalogue once all pages of a chip exist).
    void SetResetFamily(std::vector<CPageModel*> pages) { m_resetFamily = std::move(pages); }
    [[nodiscard]] const std::vector<CPageModel*>& ResetFamily() const { return m_resetFamily; }
    // The pages made together with this one (its chip's pages), so a page can reach a sibling's state.
    void SetChipPages(std::vector<CPageModel*> pages) { m_chipPages = std::move(pages); }
    // The page of that key made together with this one; nullptr when there is none.
    [[nodiscard]] CPageModel* ChipPage(std::string_view key) const;

    void AddObserver(IPageModelObserver* observer);
    void RemoveObserver(IPageModelObserver* observer);

    // ---- Register access ----
    // The register composed from the fields; false when the page does not hold it or a check fails.
    [[nodiscard]] bool GetRegister(std::uint8_t address, std::uint32_t* value) const;
    // Stores the value in the shadow and decomposes it into the fields; false when the page does not hold it.
    bool SetRegister(std::uint8_t address, std::uint32_t value);
    // Formats a read-back value into every display of that address; false when the page has no such display.
    bool SetReadback(std::uint8_t address, std::uint32_t value);
    // Every register to its default (ascending), every read-back to 0, other fields to their default texts.
    void RestoreDefaults();
    // The byte last set into the page or composed for sending.
    [[nodiscard]] std::optional<std::uint32_t> Shadow(std::uint8_t address) const;

    // Composes and sends the registers in the order given, stopping at the first failure: a failing check
    // shows the register's invalid-value message and sends nothing more.
    [[nodiscard]] ActionResult WriteRegisters(const std::vector<std::uint8_t>& addresses);
    // Every register of the page, ascending.
    [[nodiscard]] ActionResult WriteAll();
    // Reads the register of a display and shows it (a masked display shows only its own digit).
    [[nodiscard]] ActionResult ReadDisplay(std::size_t displayIndex);

    // ---- Auto write ----
    void SetAutoWrite(bool on) { m_autoWrite = on; }
    [[nodiscard]] bool AutoWrite() const { return m_autoWrite; }

    // ---- Fields ----
    [[nodiscard]] const std::vector<FieldValue>& Values() const { return m_values; }
    // The value of a field; index must be below Values().size().
    [[nodiscard]] const FieldValue& Value(std::size_t index) const { return m_values[index]; }
    // Finds "LABEL", "LABEL#2" (the second of that label), or a slider's edit "LABEL UNIT".
    [[nodiscard]] std::optional<FieldRef> FindField(std::string_view name) const;
    [[nodiscard]] std::optional<std::size_t> FindButton(std::string_view name) const;
    // The console's name of a field part (with "#2" when its label occurred before).
    [[nodiscard]] std::string FieldName(const FieldRef& ref) const;
    [[nodiscard]] std::string ButtonName(std::size_t index) const;
    // The value as shown: 0/1, the selected item's text (empty for none), the position, or the text.
    [[nodiscard]] std::string ValueText(const FieldRef& ref) const;
    // Every field part in page order (a slider followed by its edit).
    [[nodiscard]] std::vector<FieldRef> AllFieldRefs() const;

    // Changes as the user makes them. Each runs the page's change rule; a box, a list and a slider released
    // then write their registers at once while auto-write is on, when the value changed (a slider released
    // where its last scroll ended writes nothing).
    [[nodiscard]] ActionResult UserSetCheck(std::size_t index, bool checked);
    [[nodiscard]] ActionResult UserSelect(std::size_t index, int itemIndex);
    // A slider moving: the edit follows, the position is not yet taken.
    void UserScroll(std::size_t index, int position);
    // The scroll ended at the position.
    [[nodiscard]] ActionResult UserEndScroll(std::size_t index, int position);
    // Text typed into an edit (or a slider's edit), after the edit's typing rules; a slider's edit moves
    // the slider.
    void UserSetText(const FieldRef& ref, std::string_view text);
    // The field lost the focus: its check. Shows the message and gives false when it fails.
    bool UserLeaveField(const FieldRef& ref);
    // The text an edit would hold after typing it: capitals, digits only, cut to the limit.
    [[nodiscard]] std::string TypedText(const FieldRef& ref, std::string_view text) const;

    // The registers auto-write sends for a field, ascending: those holding its bits, a copy of bits another
    // register holds already not counted (M's $20 and $21; the QX340 forward attenuation's $04 alone).
    [[nodiscard]] std::vector<std::uint8_t> RegistersOf(std::size_t index) const;

    // Runs a button's handler.
    [[nodiscard]] ActionResult Press(std::size_t buttonIndex);

    // ---- For page extras ----
    // Sets a field's value as the program does (no change rule, no auto-write).
    void SetValue(std::size_t index, FieldValue value);
    void SetText(std::size_t index, std::string text);
    // Sets many texts at once with a single change notification (a grid shown again).
    void SetTexts(const std::vector<std::pair<std::size_t, std::string>>& texts);
    // Index of the field of that label (the first); the extras name their fields this way.
    [[nodiscard]] std::size_t FieldIndex(std::string_view label) const;
    // A validation message: the application's title as caption, the stop icon.
    void ShowValidation(const std::string& text);
    // Reports a failed kit command through the host and gives kKitFailed.
    [[nodiscard]] ActionResult KitFailed();
    void NotifyChanged();

private:
    // True when the index names a field of that kind; the entry points ignore anything else.
    [[nodiscard]] bool IsField(std::size_t index, FieldKind kind) const;
    // The change rule, then, with auto-write on and the value changed, the write of the field's registers.
    [[nodiscard]] ActionResult AfterUserChange(std::size_t index, bool changed);
    [[nodiscard]] int Occurrence(std::size_t index, bool sliderEdit) const;
    [[nodiscard]] std::string BaseName(const FieldRef& ref) const;

    std::shared_ptr<const PageDescription> m_description;
    IDeviceHost& m_host;
    std::vector<FieldValue> m_values;
    std::map<std::uint8_t, std::uint32_t> m_shadow;
    std::vector<CPageModel*> m_resetFamily;
    std::vector<CPageModel*> m_chipPages;
    std::vector<IPageModelObserver*> m_observers;
    bool m_autoWrite = false;
};

}  // namespace ts8840::devices
