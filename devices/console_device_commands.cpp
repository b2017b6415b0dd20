// The console's device page commands over CPageModel.
#include "devices/console_device_commands.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "devices/device_catalog.h"
#include "kit/hex_text.h"

namespace ts8840::devices {

namespace {

// The command words that IsDeviceCommand accepts and Run dispatches on. Matching is exact, so
// "Show" or "SHOW" is not a device command.
constexpr std::string_view kPages = "pages";
constexpr std::string_view kShow = "show";
constexpr std::string_view kSet = "set";
constexpr std::string_view kPress = "press";
constexpr std::string_view kReg = "reg";
constexpr std::string_view kSetReg = "setreg";
constexpr std::string_view kWriteAll = "writeall";

// Printed by Finish only when nothing else was printed during the command, and printed by SetReg
// after its write.
constexpr const char* kOkLine = "ok";
constexpr const char* kApplicationTitle = "TS8840";
constexpr const char* kShowUsage = "Error - Usage: show KEY [\"LABEL\"]";
constexpr const char* kSetUsage = "Error - Usage: set KEY \"LABEL\" VALUE";
constexpr const char* kPressUsage = "Error - Usage: press KEY \"BUTTON\"";
constexpr const char* kRegUsage = "Error - Usage: reg KEY ADDR";
constexpr const char* kSetRegUsage = "Error - Usage: setreg KEY ADDR VALUE";
constexpr const char* kWriteAllUsage = "Error - Usage: writeall KEY";
// The lines from here to kBadValue are prefixes: the caller appends a page key, a quoted name or
// an address such as "$07".
constexpr const char* kUnknownPage = "Error - Unknown device page: ";
constexpr const char* kUnknownField = "Error - No field on this page named ";
constexpr const char* kUnknownButton = "Error - No button on this page named ";
constexpr const char* kNotHeld = "Error - The page holds no register ";
constexpr const char* kBadAddress = "Error - Register address must be 1 or 2 hexadecimal digits";
// SetReg appends the digit count and " digits", so a sixteen-bit register gives "...at most 4
// digits". kBadPosition is followed by the slider's minimum, " to " and its maximum.
constexpr const char* kBadValue = "Error - Register value must be hexadecimal, at most ";
constexpr const char* kBadCheck = "Error - A check box takes 0 or 1";
constexpr const char* kUnknownItem = "Error - The list has no item ";
constexpr const char* kBadPosition = "Error - The slider takes a position from ";
constexpr const char* kReadOnly = "Error - The field cannot be changed: ";
constexpr const char* kSeparator = "  ";
constexpr const char* kAssign = " = ";
constexpr char kQuote = '"';

// A hexadecimal text of 1 to maxDigits digits, either case; false otherwise.
bool ParseHex(const std::string& text, std::size_t maxDigits, std::uint32_t* value) {
    // Lowercase letters are raised before kit::IsHexText sees the text, so "1f" and "1F" give the
    // same value.
    std::string upper;
    for (const char c : text) {
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    // The length is checked before the characters. With maxDigits 2, "0A" passes and "100" fails
    // on length. On failure *value is left untouched.
    if (upper.empty() || upper.size() > maxDigits || !kit::IsHexText(upper)) {
        return false;
    }
    *value = kit::HexTextValue(upper);
    return true;
}

// A whole decimal number, optionally signed.
bool ParseInteger(const std::string& text, int* value) {
    // At most 9 characters means at most 9 digits, which is below the int limit, so std::stoi
    // cannot overflow. "-999999999" is 10 characters and is refused.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    std::size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // A lone "+" or "-" has no digits and is refused.
    if (start == text.size()) {
        return false;
    }
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    *value = std::stoi(text);
    return true;
}

// Formats an address as "$" and two uppercase hex digits: 5 gives "$05". Addresses come from
// ParseHex with at most 2 digits, so they fit the buffer.
std::string AddressText(std::uint32_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "$%02X", static_cast<unsigned>(address));
    return text;
}

}  // namespace

// Lets the console route a word here before calling Run. Each word accepted here has its own
// branch in Run.
bool IsDeviceCommand(std::string_view command) {
    return command == kPages || command == kShow || command == kSet || command == kPress || command == kReg ||
           command == kSetReg || command == kWriteAll;
}

// Example: set qx "Reg Data" 1F gives ["set", "qx", "Reg Data", "1F"]. Blanks are space, tab and
// carriage return. A quote inside a word, as in a"b, is not special.
std::vector<std::string> SplitConsoleWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == kQuote) {
            // An unclosed quote takes the rest of the line. A pair of quotes with nothing between
            // them gives an empty word.
            const std::size_t close = line.find(kQuote, i + 1);
            const std::size_t end = close == std::string_view::npos ? line.size() : close;
            word.assign(line.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            // find_first_of returns npos for the last word, and std::min turns that into the
            // line's end.
            const std::size_t end = std::min(line.find_first_of(" \t\r", i), line.size());
            word.assign(line.substr(i, end - i));
            i = end;
        }
        words.push_back(std::move(word));
    }
    return words;
}

CDeviceConsole::CDeviceConsole(kit::CKitInterface& kit, std::function<void(int ms)> sleeper)
    : m_kit(kit), m_sleeper(std::move(sleeper)) {}

CDeviceConsole::~CDeviceConsole() = default;

// Pages already made are found first. Otherwise the whole chip of the key is built and kept.
CPageModel* CDeviceConsole::Page(std::string_view key) {
    for (const auto& page : m_pages) {
        if (page->Description().key == key) {
            return page.get();
        }
    }
    const std::vector<ChipEntry> chips = DeviceChips();
    const ChipEntry* chip = ChipOfPage(chips, key);
    // An unknown key builds nothing.
    if (chip == nullptr) {
        return nullptr;
    }
    // The chip's pages come together, so that a reset on one restores the others.
    std::vector<std::unique_ptr<CPageModel>> made = MakeChipPages(*chip, *this);
    CPageModel* found = nullptr;
    // Every page of the chip is moved into m_pages, not only the one asked for. Later lookups of
    // its siblings then hit the first loop instead of building the chip again. found stays nullptr
    // if the key yields no model.
    for (auto& page : made) {
        if (page->Description().key == key) {
            found = page.get();
        }
        m_pages.push_back(std::move(page));
    }
    return found;
}

// Caption and icon are dropped. The text counts as a printed line, so Finish will not add "ok"
// after a page's message.
void CDeviceConsole::ShowMessage(const std::string&, const std::string& text, link::MessageIcon) {
    Print(text);
}

std::string CDeviceConsole::ApplicationTitle() const {
    return kApplicationTitle;
}

void CDeviceConsole::Sleep(int milliseconds) {
    // An empty sleeper falls back to a real pause of the thread.
    if (m_sleeper) {
        m_sleeper(milliseconds);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

// Outside Run m_out is null and the line is dropped, but it is still counted in m_printed.
void CDeviceConsole::Print(const std::string& line) {
    if (m_out != nullptr) {
        *m_out << line << std::endl;
    }
    ++m_printed;
}

// A kit failure, whether returned or reported through ReportCommunicationFailure, wins over
// everything, and no "ok" is printed.
DeviceCommandStatus CDeviceConsole::Finish(ActionResult result) {
    if (result == ActionResult::kKitFailed || m_kitFailed) {
        return DeviceCommandStatus::kKitFailed;
    }
    if (m_printed == 0) {
        Print(kOkLine);
    }
    return DeviceCommandStatus::kDone;
}

CPageModel* CDeviceConsole::PageOrMessage(const std::string& key) {
    CPageModel* page = Page(key);
    if (page == nullptr) {
        Print(kUnknownPage + key);
    }
    return page;
}

DeviceCommandStatus CDeviceConsole::Run(std::string_view command, const std::vector<std::string>& args,
                                        std::ostream& out) {
    // State for one command: the stream, the line count Finish relies on, and the failure flag the
    // host sets.
    m_out = &out;
    m_printed = 0;
    m_kitFailed = false;
    DeviceCommandStatus status = DeviceCommandStatus::kDone;
    if (command == kPages) {
        Pages();
    } else if (command == kShow) {
        status = Show(args);
    } else if (command == kSet) {
        status = Set(args);
    } else if (command == kPress) {
        status = Press(args);
    } else if (command == kReg) {
        status = Reg(args);
    } else if (command == kSetReg) {
        status = SetReg(args);
    } else if (command == kWriteAll) {
        // Any other word falls through with kDone and prints nothing.
        status = WriteAll(args);
    }
    // Cleared so that messages arriving between commands are not written to a stream the caller
    // may have dropped.
    m_out = nullptr;
    return status;
}

void CDeviceConsole::Pages() {
    // Each line reads key, two blanks, then the page title. Keys without a description are
    // skipped.
    for (const std::string& key : AllPageKeys()) {
        if (const auto description = DescribePage(key)) {
            Print(key + kSeparator + description->title);
        }
    }
}

DeviceCommandStatus CDeviceConsole::Show(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) {
        Print(kShowUsage);
        return DeviceCommandStatus::kDone;
    }
    CPageModel* page = PageOrMessage(args[0]);
    if (page == nullptr) {
        return DeviceCommandStatus::kDone;
    }
    // With a label only that field's value is printed, hidden or not.
    if (args.size() == 2) {
        const std::optional<FieldRef> ref = page->FindField(args[1]);
        Print(ref ? page->ValueText(*ref) : kUnknownField + std::string(1, kQuote) + args[1] + kQuote);
        return DeviceCommandStatus::kDone;
    }
    // The fields the page shows; a hidden one is named alone.
    for (const FieldRef& ref : page->AllFieldRefs()) {
        // ref.index indexes the description's fields, so the page's hidden flag decides what is
        // listed.
        if (!page->Description().fields[ref.index].hidden) {
            Print(page->FieldName(ref) + kAssign + page->ValueText(ref));
        }
    }
    return DeviceCommandStatus::kDone;
}

DeviceCommandStatus CDeviceConsole::Set(const std::vector<std::string>& args) {
    // The checks run in order: word count, page, field, then whether the field can change. Each
    // failure prints one line and keeps the console going.
    if (args.size() != 3) {
        Print(kSetUsage);
        return DeviceCommandStatus::kDone;
    }
    CPageModel* page = PageOrMessage(args[0]);
    if (page == nullptr) {
        return DeviceCommandStatus::kDone;
    }
    const std::optional<FieldRef> ref = page->FindField(args[1]);
    if (!ref) {
        Print(kUnknownField + std::string(1, kQuote) + args[1] + kQuote);
        return DeviceCommandStatus::kDone;
    }
    const FieldDescription& field = page->Description().fields[ref->index];
    const std::string& value = args[2];
    if (field.hidden || field.disabled) {
        Print(kReadOnly + std::string(1, kQuote) + args[1] + kQuote);
        return DeviceCommandStatus::kDone;
    }
    // A slider's edit box takes the text as typing would, then leaves the field. The result of
    // leaving is not used, so only a host-reported failure or a printed message changes the
    // outcome.
    if (ref->sliderEdit) {
        page->UserSetText(*ref, value);
        (void)page->UserLeaveField(*ref);
        return Finish(ActionResult::kDone);
    }
    switch (field.kind) {
        case FieldKind::kCheckBox:
            // Only the exact words "0" and "1" are accepted; "true" or "01" are refused.
            if (value != "0" && value != "1") {
                Print(kBadCheck);
                return DeviceCommandStatus::kDone;
            }
            return Finish(page->UserSetCheck(ref->index, value == "1"));
        case FieldKind::kList:
            // The value must equal an item's text exactly. The first match gives the index passed
            // to UserSelect.
            for (std::size_t i = 0; i < field.items.size(); ++i) {
                if (field.items[i].text == value) {
                    return Finish(page->UserSelect(ref->index, static_cast<int>(i)));
                }
            }
            Print(kUnknownItem + std::string(1, kQuote) + value + kQuote);
            return DeviceCommandStatus::kDone;
        case FieldKind::kSlider: {
            int position = 0;
            // Example: with minimum 0 and maximum 63, "64" and "x" both print "...from 0 to 63".
            if (!ParseInteger(value, &position) || position < field.slider.minimum ||
                position > field.slider.maximum) {
                Print(kBadPosition + std::to_string(field.slider.minimum) + " to " +
                      std::to_string(field.slider.maximum));
                return DeviceCommandStatus::kDone;
            }
            // The position is applied as a drag followed by a release. Only the release's result
            // is reported.
            page->UserScroll(ref->index, position);
            return Finish(page->UserEndScroll(ref->index, position));
        }
        case FieldKind::kEdit:
            if (field.edit.readOnly || field.hidden) {
                Print(kReadOnly + std::string(1, kQuote) + args[1] + kQuote);
                return DeviceCommandStatus::kDone;
            }
            page->UserSetText(*ref, value);
            (void)page->UserLeaveField(*ref);
            return Finish(ActionResult::kDone);
        // A display field never takes a value.
        case FieldKind::kDisplay:
            Print(kReadOnly + std::string(1, kQuote) + args[1] + kQuote);
            return DeviceCommandStatus::kDone;
    }
    // Reached only for a kind the switch does not name.
    return DeviceCommandStatus::kDone;
}

DeviceCommandStatus CDeviceConsole::Press(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        Print(kPressUsage);
        return DeviceCommandStatus::kDone;
    }
    CPageModel* page = PageOrMessage(args[0]);
    if (page == nullptr) {
        return DeviceCommandStatus::kDone;
    }
    // The button is looked up by its name on the page. Pressing it runs its action, and Finish
    // reports the result.
    const std::optional<std::size_t> button = page->FindButton(args[1]);
    if (!button) {
        Print(kUnknownButton + std::string(1, kQuote) + args[1] + kQuote);
        return DeviceCommandStatus::kDone;
    }
    return Finish(page->Press(*button));
}

const RegisterDescription* CDeviceConsole::RegisterOrMessage(const std::vector<std::string>& args,
                                                             CPageModel** page) {
    *page = PageOrMessage(args[0]);
    if (*page == nullptr) {
        return nullptr;
    }
    std::uint32_t address = 0;
    // The address takes one or two hex digits: "7" gives 7, "107" is refused. The cast below
    // therefore cannot lose bits.
    if (!ParseHex(args[1], 2, &address)) {
        Print(kBadAddress);
        return nullptr;
    }
    const RegisterDescription* reg = (*page)->Description().FindRegister(static_cast<std::uint8_t>(address));
    if (reg == nullptr) {
        // Example: address 7 that the page lacks prints "...register $07".
        Print(kNotHeld + AddressText(address));
    }
    return reg;
}

DeviceCommandStatus CDeviceConsole::Reg(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        Print(kRegUsage);
        return DeviceCommandStatus::kDone;
    }
    CPageModel* page = nullptr;
    const RegisterDescription* reg = RegisterOrMessage(args, &page);
    if (reg == nullptr) {
        return DeviceCommandStatus::kDone;
    }
    std::uint32_t value = 0;
    // A failed read prints the register's own message rather than a value.
    if (!page->GetRegister(reg->address, &value)) {
        Print(reg->invalidMessage);
        return DeviceCommandStatus::kDone;
    }
    Print(RegisterText(*reg, value));
    return DeviceCommandStatus::kDone;
}

DeviceCommandStatus CDeviceConsole::SetReg(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        Print(kSetRegUsage);
        return DeviceCommandStatus::kDone;
    }
    CPageModel* page = nullptr;
    const RegisterDescription* reg = RegisterOrMessage(args, &page);
    if (reg == nullptr) {
        return DeviceCommandStatus::kDone;
    }
    // twentyBit is checked first. A sixteen-bit register accepts "FFFF" but not "10000".
    const std::size_t digits = reg->twentyBit ? 5 : (reg->sixteenBit ? 4 : 2);
    std::uint32_t value = 0;
    if (!ParseHex(args[2], digits, &value)) {
        Print(kBadValue + std::to_string(digits) + " digits");
        return DeviceCommandStatus::kDone;
    }
    (void)page->SetRegister(reg->address, value);
    Print(kOkLine);
    return DeviceCommandStatus::kDone;
}

DeviceCommandStatus CDeviceConsole::WriteAll(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        Print(kWriteAllUsage);
        return DeviceCommandStatus::kDone;
    }
    CPageModel* page = PageOrMessage(args[0]);
    if (page == nullptr) {
        return DeviceCommandStatus::kDone;
    }
    return Finish(page->WriteAll());
}

// Passes straight to Run on the given console, which keeps its pages between calls.
DeviceCommandStatus RunDeviceCommand(CDeviceConsole& context, std::string_view command,
                                     const std::vector<std::string>& args, std::ostream& out) {
    return context.Run(command, args, out);
}

}  // namespace ts8840::devices
