// One row of a register table: description, address, register type, data and the "Enable" box, and
// what the type decides (list text, "Update" caption, data limit, read or write).
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace ts8840::tools {

// The type codes of the register-set file; the type list's position is the code minus 1.
enum class RegisterType : int { kNone = 0, kRead16 = 1, kWrite16 = 2, kRead8 = 3, kWrite8 = 4 };

inline constexpr int kRegisterRowCount = 40;
inline constexpr int kRegisterTypeCount = 4;

// The type list, sorted, in list order.
inline constexpr std::array<const char*, kRegisterTypeCount> kRegisterTypeTexts = {"16 bit Rd", "16 bit Wr",
                                                                                   "8 bit Rd", "8 bit Wr"};
inline constexpr const char* kUpdateNoType = "X";
inline constexpr const char* kUpdateRead = "R";
inline constexpr const char* kUpdateWrite = "W";

// Field lengths as the user can type them.
inline constexpr std::size_t kDescriptionLimit = 64;
inline constexpr std::size_t kAddressLimit = 2;
inline constexpr std::size_t kDataLimit16 = 4;
inline constexpr std::size_t kDataLimit8 = 2;

[[nodiscard]] constexpr bool IsReadType(RegisterType type) {
    return type == RegisterType::kRead16 || type == RegisterType::kRead8;
}
[[nodiscard]] constexpr bool IsWriteType(RegisterType type) {
    return type == RegisterType::kWrite16 || type == RegisterType::kWrite8;
}
[[nodiscard]] constexpr bool IsEightBitType(RegisterType type) {
    return type == RegisterType::kRead8 || type == RegisterType::kWrite8;
}
// The data field's typing limit: 2 for the 8-bit types, 4 otherwise (also with no type).
[[nodiscard]] constexpr std::size_t DataLimit(RegisterType type) {
    return IsEightBitType(type) ? kDataLimit8 : kDataLimit16;
}
[[nodiscard]] constexpr const char* UpdateCaption(RegisterType type) {
    return IsReadType(type) ? kUpdateRead : IsWriteType(type) ? kUpdateWrite : kUpdateNoType;
}
// -1 for no type, else the position in the type list.
[[nodiscard]] constexpr int TypeListIndex(RegisterType type) {
    return static_cast<int>(type) - 1;
}
[[nodiscard]] constexpr RegisterType TypeFromListIndex(int index) {
    return index >= 0 && index < kRegisterTypeCount ? static_cast<RegisterType>(index + 1)
                                                    : RegisterType::kNone;
}

struct RegisterRow {
    std::string description;
    std::string address;
    RegisterType type = RegisterType::kNone;
    std::string data;
    bool enabled = false;

    friend bool operator==(const RegisterRow&, const RegisterRow&) = default;
};

using RegisterRows = std::array<RegisterRow, kRegisterRowCount>;

}  // namespace ts8840::tools
