// CPageModel: shadow bytes, field values, register writes and reads, defaults and the user's changes.
#include "devices/page_model.h"

#include <algorithm>
#include <cctype>

namespace ts8840::devices {

namespace {

// The header used when the page neither chooses its own nor follows the target header.
constexpr std::uint8_t kHeader1 = 1;
// Joins a repeated name to its occurrence number: the second "Gain" is named "Gain#2".
constexpr char kOccurrenceMark = '#';
constexpr const char* kUnitlessEdit = "text";

// Parts whose value is their text: slider edits, edits and displays.
bool IsTextPart(const FieldDescription& field, const FieldRef& ref) {
    return ref.sliderEdit || field.kind == FieldKind::kEdit || field.kind == FieldKind::kDisplay;
}

}  // namespace

// m_values must be sized to the field list before RestoreDefaults, which indexes it per field. The
// description must not be null.
CPageModel::CPageModel(std::shared_ptr<const PageDescription> description, IDeviceHost& host)
    : m_description(std::move(description)), m_host(host), m_values(m_description->fields.size()) {
    RestoreDefaults();
}

// Order: the page's own headerOf, then the header rule. The host is asked on each call, so a
// changed target header applies to the next command.
std::uint8_t CPageModel::Header() const {
    if (m_description->headerOf) {
        return m_description->headerOf(*this);
    }
    return m_description->header == HeaderRule::kTargetHeader ? m_host.TargetHeader() : kHeader1;
}

// Null when no page in m_chipPages has that key.
CPageModel* CPageModel::ChipPage(std::string_view key) const {
    for (CPageModel* page : m_chipPages) {
        if (page->Description().key == key) {
            return page;
        }
    }
    return nullptr;
}

// Null and duplicate observers are ignored, so each observer is told once per change.
void CPageModel::AddObserver(IPageModelObserver* observer) {
    if (observer != nullptr &&
        std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
        m_observers.push_back(observer);
    }
}

void CPageModel::RemoveObserver(IPageModelObserver* observer) {
    // An observer that is not registered leaves the list unchanged.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void CPageModel::NotifyChanged() {
    // A copy: an observer may remove itself while being told.
    const std::vector<IPageModelObserver*> observers = m_observers;
    for (IPageModelObserver* observer : observers) {
        observer->PageChanged(*this);
    }
}

// ---- Register access ----

bool CPageModel::GetRegister(std::uint8_t address, std::uint32_t* value) const {
    // Only registers the page describes are composed.
    if (m_description->FindRegister(address) == nullptr) {
        return false;
    }
    return ComposeRegister(*m_description, m_values, address, value);
}

// Order: the value is cut to the register's width, stored as the shadow, and spread over the
// fields. The page's afterRegisterSet hook runs before observers are told.
bool CPageModel::SetRegister(std::uint8_t address, std::uint32_t value) {
    const RegisterDescription* reg = m_description->FindRegister(address);
    if (reg == nullptr) {
        return false;
    }
    value &= RegisterMask(*reg);
    m_shadow[address] = value;
    DecomposeRegister(*m_description, m_values, address, value);
    if (m_description->afterRegisterSet) {
        m_description->afterRegisterSet(*this, address);
    }
    NotifyChanged();
    return true;
}

// Updates every display that shows `address`, since several may. When none does, it returns false
// and tells no one.
bool CPageModel::SetReadback(std::uint8_t address, std::uint32_t value) {
    bool found = false;
    for (std::size_t i = 0; i < m_description->fields.size(); ++i) {
        const FieldDescription& field = m_description->fields[i];
        if (field.kind != FieldKind::kDisplay || !DisplayHolds(field.readback, address)) {
            continue;
        }
        const ReadbackSetup& readback = field.readback;
        // A display of several registers keeps the bytes of the others.
        const std::uint32_t full = DisplayValueWithByte(readback, m_values[i].text, address, value);
        // With mask 0xF0 and shift 4, a full value of 0xA5 shows 0xA.
        const std::uint32_t shown = readback.mask != 0 ? (full & readback.mask) >> readback.shift : full;
        m_values[i].text = FormatNumber(readback.format, static_cast<double>(shown));
        found = true;
    }
    if (found) {
        NotifyChanged();
    }
    return found;
}

// Registers are decomposed in list order, each followed by afterRegisterSet. Then fields no
// register holds get their own defaults, and displays show 0 in their format. Observers are told
// once, at the end.
void CPageModel::RestoreDefaults() {
    for (const RegisterDescription& reg : m_description->registers) {
        m_shadow[reg.address] = reg.defaultValue;
        DecomposeRegister(*m_description, m_values, reg.address, reg.defaultValue);
        if (m_description->afterRegisterSet) {
            m_description->afterRegisterSet(*this, reg.address);
        }
    }
    for (std::size_t i = 0; i < m_description->fields.size(); ++i) {
        const FieldDescription& field = m_description->fields[i];
        if (field.kind == FieldKind::kDisplay) {
            const ReadbackSetup& readback = field.readback;
            m_values[i].text = FormatNumber(readback.format, 0.0);
        } else if (field.spans.empty() && field.kind == FieldKind::kEdit) {
            m_values[i].text = field.defaultText;
        } else if (field.spans.empty() && field.kind == FieldKind::kList) {
            m_values[i].index = field.defaultIndex;
            // A defaultIndex out of range is stored as the index, but the old kept code stays.
            if (field.defaultIndex >= 0 &&
                static_cast<std::size_t>(field.defaultIndex) < field.items.size()) {
                m_values[i].keptCode = field.items[static_cast<std::size_t>(field.defaultIndex)].code;
            }
        }
    }
    NotifyChanged();
}

// nullopt for an address never written, set or defaulted; RestoreDefaults gives every described
// register a shadow.
std::optional<std::uint32_t> CPageModel::Shadow(std::uint8_t address) const {
    const auto found = m_shadow.find(address);
    if (found == m_shadow.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Sends in the given order and skips unknown addresses. A composing failure shows the register's
// message and returns kDone, so later registers are not sent; a kit failure returns kKitFailed.
// The shadow takes the value before the send, so it holds it even when the send fails.
ActionResult CPageModel::WriteRegisters(const std::vector<std::uint8_t>& addresses) {
    CWaitCursor wait(m_host);
    for (const std::uint8_t address : addresses) {
        const RegisterDescription* reg = m_description->FindRegister(address);
        if (reg == nullptr) {
            continue;
        }
        std::uint32_t value = 0;
        if (!GetRegister(address, &value)) {
            ShowValidation(reg->invalidMessage);
            return ActionResult::kDone;
        }
        m_shadow[address] = value;
        // For a 20-bit register at address 0x3 with value 0x5ABCD, the address byte is (0x3 << 4)
        // | 0x5 = 0x35 and the data is 0xABCD.
        const bool sent =
            reg->twentyBit ? m_host.Kit().WriteRegister16(
                                 static_cast<std::uint8_t>((address << 4) | ((value >> 16) & 0x0Fu)),
                                 static_cast<std::uint16_t>(value), Header())
            : reg->sixteenBit
                ? m_host.Kit().WriteRegister16(address, static_cast<std::uint16_t>(value), Header())
                : m_host.Kit().WriteRegister8(address, static_cast<std::uint8_t>(value), Header());
        if (!sent) {
            return KitFailed();
        }
    }
    return ActionResult::kDone;
}

// The page's writeAll hook replaces the default. Otherwise every described register goes out,
// sorted ascending.
ActionResult CPageModel::WriteAll() {
    if (m_description->writeAll) {
        return m_description->writeAll(*this);
    }
    std::vector<std::uint8_t> addresses;
    for (const RegisterDescription& reg : m_description->registers) {
        addresses.push_back(reg.address);
    }
    std::sort(addresses.begin(), addresses.end());
    return WriteRegisters(addresses);
}

ActionResult CPageModel::ReadDisplay(std::size_t displayIndex) {
    // An index that is not a display does nothing.
    if (!IsField(displayIndex, FieldKind::kDisplay)) {
        return ActionResult::kDone;
    }
    const FieldDescription& field = m_description->fields[displayIndex];
    CWaitCursor wait(m_host);
    const ReadbackSetup& readback = field.readback;
    // A failed read stops at once; the bytes read before it are already shown.
    if (!readback.upperAddresses.empty()) {
        // A display of several registers: each is read, least significant first.
        std::vector<std::uint8_t> addresses{readback.address};
        addresses.insert(addresses.end(), readback.upperAddresses.begin(), readback.upperAddresses.end());
        for (const std::uint8_t address : addresses) {
            std::uint8_t byte = 0;
            if (!m_host.Kit().ReadRegister8(address, Header(), &byte)) {
                return KitFailed();
            }
            // SetReadback merges the byte into the shown value and notifies after each byte.
            SetReadback(address, byte);
        }
        return ActionResult::kDone;
    }
    std::uint32_t value = 0;
    // The display's sixteenBit flag picks a 16-bit read. The mask and shift then apply to the
    // whole word.
    if (readback.sixteenBit) {
        std::uint16_t word = 0;
        if (!m_host.Kit().ReadRegister16(readback.address, Header(), &word)) {
            return KitFailed();
        }
        value = word;
    } else {
        std::uint8_t byte = 0;
        if (!m_host.Kit().ReadRegister8(readback.address, Header(), &byte)) {
            return KitFailed();
        }
        value = byte;
    }
    if (readback.mask != 0) {
        // A display of some bits (the lock digit) shows only itself.
        m_values[displayIndex].text =
            FormatNumber(readback.format, static_cast<double>((value & readback.mask) >> readback.shift));
        NotifyChanged();
    } else {
        // Without a mask, SetReadback also updates any other display of this register.
        SetReadback(readback.address, value);
    }
    return ActionResult::kDone;
}

// ---- Names ----

int CPageModel::Occurrence(std::size_t index, bool sliderEdit) const {
    // Counts refs with the same base name up to and including this one, in AllFieldRefs order, so
    // the third "Gain" gives 3. Slider edits count too: a field "Gain dB" and the edit of a slider
    // "Gain" with unit "dB" share one count.
    const std::string name = BaseName({index, sliderEdit});
    int count = 0;
    for (const FieldRef& ref : AllFieldRefs()) {
        if (BaseName(ref) == name) {
            ++count;
        }
        if (ref.index == index && ref.sliderEdit == sliderEdit) {
            break;
        }
    }
    return count;
}

std::string CPageModel::BaseName(const FieldRef& ref) const {
    const FieldDescription& field = m_description->fields[ref.index];
    if (ref.sliderEdit) {
        // A slider without a unit names its edit "<label> text".
        return field.label + " " +
               (field.slider.unit.empty() ? std::string(kUnitlessEdit) : field.slider.unit);
    }
    return field.label;
}

std::string CPageModel::FieldName(const FieldRef& ref) const {
    // An index out of range gives an empty name.
    if (ref.index >= m_values.size()) {
        return {};
    }
    const int occurrence = Occurrence(ref.index, ref.sliderEdit);
    std::string name = BaseName(ref);
    if (occurrence > 1) {
        name += kOccurrenceMark + std::to_string(occurrence);
    }
    return name;
}

// Counts the same label among buttons 0..index; `index` must be valid.
std::string CPageModel::ButtonName(std::size_t index) const {
    const auto& buttons = m_description->buttons;
    int occurrence = 0;
    for (std::size_t i = 0; i <= index; ++i) {
        if (buttons[i].label == buttons[index].label) {
            ++occurrence;
        }
    }
    std::string name = buttons[index].label;
    if (occurrence > 1) {
        name += kOccurrenceMark + std::to_string(occurrence);
    }
    return name;
}

// Each field, then a slider's edit right after it. This order fixes the occurrence numbers used in
// names.
std::vector<FieldRef> CPageModel::AllFieldRefs() const {
    std::vector<FieldRef> refs;
    for (std::size_t i = 0; i < m_description->fields.size(); ++i) {
        refs.push_back({i, false});
        if (m_description->fields[i].kind == FieldKind::kSlider) {
            refs.push_back({i, true});
        }
    }
    return refs;
}

// A running count per base name gives the same numbers as Occurrence, so names match those
// FieldName builds. nullopt when nothing matches.
std::optional<FieldRef> CPageModel::FindField(std::string_view name) const {
    // The names as FieldName gives them, counted in one pass (a grid page has a thousand fields).
    std::map<std::string, int> seen;
    for (const FieldRef& ref : AllFieldRefs()) {
        std::string candidate = BaseName(ref);
        const int occurrence = ++seen[candidate];
        if (occurrence > 1) {
            candidate += kOccurrenceMark + std::to_string(occurrence);
        }
        if (candidate == name) {
            return ref;
        }
    }
    return std::nullopt;
}

// The first button whose numbered name matches; nullopt otherwise.
std::optional<std::size_t> CPageModel::FindButton(std::string_view name) const {
    for (std::size_t i = 0; i < m_description->buttons.size(); ++i) {
        if (ButtonName(i) == name) {
            return i;
        }
    }
    return std::nullopt;
}

// Matches the bare label only, first occurrence. Returns fields.size() when none matches, which
// callers test as not found.
std::size_t CPageModel::FieldIndex(std::string_view label) const {
    for (std::size_t i = 0; i < m_description->fields.size(); ++i) {
        if (m_description->fields[i].label == label) {
            return i;
        }
    }
    return m_description->fields.size();
}

// Empty for an index out of range. Check boxes give "1" or "0", lists the selected item's text
// (empty with none selected), and sliders their position in decimal.
std::string CPageModel::ValueText(const FieldRef& ref) const {
    if (ref.index >= m_values.size()) {
        return {};
    }
    const FieldDescription& field = m_description->fields[ref.index];
    const FieldValue& value = m_values[ref.index];
    if (IsTextPart(field, ref)) {
        return value.text;
    }
    switch (field.kind) {
        case FieldKind::kCheckBox:
            return value.check != 0 ? "1" : "0";
        case FieldKind::kList:
            if (value.index >= 0 && static_cast<std::size_t>(value.index) < field.items.size()) {
                return field.items[static_cast<std::size_t>(value.index)].text;
            }
            return {};
        case FieldKind::kSlider:
            return std::to_string(value.position);
        default:
            return value.text;
    }
}

// ---- The user's changes ----

bool CPageModel::IsField(std::size_t index, FieldKind kind) const {
    // Each user entry point uses this bounds-and-kind test to ignore calls that do not fit the
    // field.
    return index < m_values.size() && m_description->fields[index].kind == kind;
}

// Example: spans at $04 bits 0..3 and $05 bits 0..3, both with valueShift 0. The second span
// covers bits already placed, so the field's registers are {$04} only.
std::vector<std::uint8_t> CPageModel::RegistersOf(std::size_t index) const {
    // A span that holds bits of the code an earlier span holds already is a copy in another register (the
    // QX340 attenuations in $04 and again in $05/$06): the field's register is the first that holds them.
    std::vector<std::uint8_t> addresses;
    std::uint32_t placed = 0;
    for (const BitSpan& span : m_description->fields[index].spans) {
        const std::uint32_t bits = LowBits(span.width) << span.valueShift;
        if ((bits & placed) != 0) {
            continue;
        }
        placed |= bits;
        if (std::find(addresses.begin(), addresses.end(), span.address) == addresses.end()) {
            addresses.push_back(span.address);
        }
    }
    std::sort(addresses.begin(), addresses.end());
    return addresses;
}

// The hook and observers run on every user action. A write follows only with auto-write on, a real
// change and a field that has registers; the page's autoWrite hook then replaces WriteRegisters.
ActionResult CPageModel::AfterUserChange(std::size_t index, bool changed) {
    if (m_description->onUserChange) {
        m_description->onUserChange(*this, index);
    }
    NotifyChanged();
    if (!m_autoWrite || !changed) {
        return ActionResult::kDone;
    }
    const std::vector<std::uint8_t> addresses = RegistersOf(index);
    if (addresses.empty()) {
        return ActionResult::kDone;
    }
    if (m_description->autoWrite) {
        return m_description->autoWrite(*this, addresses);
    }
    return WriteRegisters(addresses);
}

ActionResult CPageModel::UserSetCheck(std::size_t index, bool checked) {
    if (!IsField(index, FieldKind::kCheckBox)) {
        return ActionResult::kDone;
    }
    const int check = checked ? 1 : 0;
    // Setting the same state again still runs the hook and notifies, but writes nothing.
    const bool changed = m_values[index].check != check;
    m_values[index].check = check;
    return AfterUserChange(index, changed);
}

ActionResult CPageModel::UserSelect(std::size_t index, int itemIndex) {
    if (!IsField(index, FieldKind::kList)) {
        return ActionResult::kDone;
    }
    FieldValue& value = m_values[index];
    const FieldDescription& field = m_description->fields[index];
    const bool changed = value.index != itemIndex;
    value.index = itemIndex;
    // An item index out of range (such as -1) is stored, but the old kept code stays.
    if (itemIndex >= 0 && static_cast<std::size_t>(itemIndex) < field.items.size()) {
        value.keptCode = field.items[static_cast<std::size_t>(itemIndex)].code;
    }
    return AfterUserChange(index, changed);
}

// While dragging, only the edit text follows. The stored position stays, so composing uses the old
// position until UserEndScroll, and nothing is written.
void CPageModel::UserScroll(std::size_t index, int position) {
    if (!IsField(index, FieldKind::kSlider)) {
        return;
    }
    const SliderSetup& slider = m_description->fields[index].slider;
    position = std::clamp(position, slider.minimum, slider.maximum);
    m_values[index].text = SliderText(slider, position, false);
    if (m_description->onScroll) {
        m_description->onScroll(*this, index, position);
    }
    if (m_description->onUserChange) {
        m_description->onUserChange(*this, index);
    }
    NotifyChanged();
}

ActionResult CPageModel::UserEndScroll(std::size_t index, int position) {
    if (!IsField(index, FieldKind::kSlider)) {
        return ActionResult::kDone;
    }
    const SliderSetup& slider = m_description->fields[index].slider;
    position = std::clamp(position, slider.minimum, slider.maximum);
    // Compared with the stored position, which UserScroll leaves alone, so a drag that ends where
    // it began counts as unchanged.
    const bool changed = m_values[index].position != position;
    m_values[index].text = SliderText(slider, position, false);
    m_values[index].position = position;
    if (m_description->onScroll) {
        m_description->onScroll(*this, index, position);
    }
    return AfterUserChange(index, changed);
}

// Filters in order: non-digits dropped under digitsOnly, letters upper-cased (plain edits only),
// then the text cut to the limit. "a1b22" with digitsOnly and limit 2 gives "12".
std::string CPageModel::TypedText(const FieldRef& ref, std::string_view text) const {
    if (ref.index >= m_values.size()) {
        return {};
    }
    const FieldDescription& field = m_description->fields[ref.index];
    std::size_t limit = 0;
    bool upper = false;
    bool digits = false;
    if (ref.sliderEdit) {
        limit = field.slider.textLimit;
        digits = field.slider.digitsOnly;
    } else {
        limit = field.edit.maxLength;
        upper = field.edit.upperCase;
        digits = field.edit.digitsOnly;
    }
    std::string typed;
    for (const char c : text) {
        if (digits && std::isdigit(static_cast<unsigned char>(c)) == 0) {
            continue;
        }
        typed += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    if (limit != 0 && typed.size() > limit) {
        typed.resize(limit);
    }
    return typed;
}

// No check runs and nothing is written here; checks run in UserLeaveField and when composing.
void CPageModel::UserSetText(const FieldRef& ref, std::string_view text) {
    if (ref.index >= m_values.size()) {
        return;
    }
    const FieldDescription& field = m_description->fields[ref.index];
    FieldValue& value = m_values[ref.index];
    value.text = TypedText(ref, text);
    if (ref.sliderEdit) {
        // nullopt from SliderPositionOfText leaves the slider where it is.
        if (const std::optional<int> position = SliderPositionOfText(field.slider, value.text)) {
            value.position = *position;
        }
    }
    if (m_description->onUserText) {
        m_description->onUserText(*this, ref);
    }
    if (m_description->onUserChange) {
        m_description->onUserChange(*this, ref.index);
    }
    NotifyChanged();
}

// True lets the focus go. Only slider edits and kEdit fields have checks; a failing check shows
// its message and returns false.
bool CPageModel::UserLeaveField(const FieldRef& ref) {
    if (ref.index >= m_values.size()) {
        return true;
    }
    const FieldDescription& field = m_description->fields[ref.index];
    const std::string& text = m_values[ref.index].text;
    if (ref.sliderEdit) {
        if (field.slider.check && !field.slider.check(text)) {
            ShowValidation(field.slider.checkMessage);
            return false;
        }
        return true;
    }
    if (field.kind == FieldKind::kEdit && field.edit.focusCheck && !field.edit.focusCheck(text)) {
        ShowValidation(field.edit.focusMessage);
        return false;
    }
    return true;
}

// Priority: action, then writes, then readsDisplay. A readsDisplay label that matches no field
// does nothing.
ActionResult CPageModel::Press(std::size_t buttonIndex) {
    if (buttonIndex >= m_description->buttons.size()) {
        return ActionResult::kDone;
    }
    const ButtonDescription& button = m_description->buttons[buttonIndex];
    if (button.action) {
        return button.action(*this);
    }
    if (!button.writes.empty()) {
        return WriteRegisters(button.writes);
    }
    if (!button.readsDisplay.empty()) {
        const std::size_t index = FieldIndex(button.readsDisplay);
        if (index < m_values.size()) {
            return ReadDisplay(index);
        }
    }
    return ActionResult::kDone;
}

// ---- For page extras ----

void CPageModel::SetValue(std::size_t index, FieldValue value) {
    // For page extras: no hook and no write. An index out of range is ignored.
    if (index >= m_values.size()) {
        return;
    }
    m_values[index] = std::move(value);
    NotifyChanged();
}

void CPageModel::SetText(std::size_t index, std::string text) {
    if (index >= m_values.size()) {
        return;
    }
    m_values[index].text = std::move(text);
    NotifyChanged();
}

// Sets several texts with one notification. Unlike SetText, an index out of range throws
// std::out_of_range from at(), and the texts set before it stay.
void CPageModel::SetTexts(const std::vector<std::pair<std::size_t, std::string>>& texts) {
    for (const auto& [index, text] : texts) {
        m_values.at(index).text = text;
    }
    NotifyChanged();
}

void CPageModel::ShowValidation(const std::string& text) {
    // Shown with a stop icon under the application's title.
    m_host.ShowMessage(m_host.ApplicationTitle(), text, link::MessageIcon::Stop);
}

ActionResult CPageModel::KitFailed() {
    // The host reports the failure; the caller passes kKitFailed up.
    m_host.ReportCommunicationFailure();
    return ActionResult::kKitFailed;
}

}  // namespace ts8840::devices
