// The console's "write", "write16", "read", "read16" and "reset".
#include "tools/console_register_commands.h"

#include <algorithm>
#include <cctype>

#include "tools/hwire_access.h"

namespace ts8840::tools {

namespace {

// Lengths are counted in bytes of the capitalised text before any hexadecimal check, so an address
// "abc" gets the too-long message rather than the page's own. The data limit is 4 for both the
// 8-bit and 16-bit commands.
constexpr std::size_t kAddressLimit = 2;
constexpr std::size_t kDataLimit = 4;
constexpr const char* kAddressTooLong = "Error - Register address is at most 2 hexadecimal digits";
constexpr const char* kDataTooLong = "Error - Register data is at most 4 hexadecimal digits";

// The console's fields behave like the page's edit fields: letters become capitals.
std::string Capitals(std::string text) {
    // The cast to unsigned char keeps bytes above 0x7F from reaching toupper as negative values,
    // which it does not accept.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

ConsoleStatus ConsoleWriteRegister(kit::CKitInterface& kit, std::uint8_t header, std::string address,
                                   std::string data, bool eightBit, std::ostream& out) {
    address = Capitals(std::move(address));
    data = Capitals(std::move(data));
    // The address is checked first, so when both fields are too long only the address message is
    // printed and nothing is sent.
    if (address.size() > kAddressLimit) {
        out << kAddressTooLong << std::endl;
        return ConsoleStatus::kDone;
    }
    if (data.size() > kDataLimit) {
        out << kDataTooLong << std::endl;
        return ConsoleStatus::kDone;
    }
    // A kit failure returns without printing, so the console sends nothing more.
    const AccessResult result = WriteRegisterText(kit, address, data, eightBit, header);
    if (result.status == AccessStatus::kKitFailed) {
        return ConsoleStatus::kKitFailed;
    }
    // Only a validation error prints a message; every other result that is not a kit failure
    // prints "ok".
    out << (result.IsValidationError() ? result.message : std::string(kConsoleOkLine)) << std::endl;
    return ConsoleStatus::kDone;
}

ConsoleStatus ConsoleReadRegister(kit::CKitInterface& kit, std::uint8_t header, std::string address,
                                  bool eightBit, std::ostream& out) {
    address = Capitals(std::move(address));
    if (address.size() > kAddressLimit) {
        out << kAddressTooLong << std::endl;
        return ConsoleStatus::kDone;
    }
    const AccessResult result = ReadRegisterText(kit, address, eightBit, header);
    if (result.status == AccessStatus::kKitFailed) {
        return ConsoleStatus::kKitFailed;
    }
    // The read value is printed as the kit layer formatted it.
    out << (result.IsValidationError() ? result.message : result.readText) << std::endl;
    return ConsoleStatus::kDone;
}

ConsoleStatus ConsoleGeneralReset(kit::CKitInterface& kit, std::uint8_t header, std::ostream& out) {
    // Only a kit failure is told apart; any other result of the reset prints "ok".
    if (GeneralResetHeader(kit, header).status == AccessStatus::kKitFailed) {
        return ConsoleStatus::kKitFailed;
    }
    out << kConsoleOkLine << std::endl;
    return ConsoleStatus::kDone;
}

}  // namespace ts8840::tools
