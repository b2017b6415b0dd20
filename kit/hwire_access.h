// The register accesses of the H-WIRE Control page in plain form: validation in its order, the
// conversions, the kit command and the text shown for a read. The page and the console share it.
#pragma once

#include <cstdint>
#include <string>

#include "kit/kit_interface.h"

namespace ts8840::kit {

inline constexpr const char* kSelectTypeMessage = "Error - Select H-WIRE register type";
inline constexpr const char* kNullAddressMessage = "Error - A null register address is not valid";
inline constexpr const char* kAddressNotHexMessage = "Error - Register address must be hexadecimal";
inline constexpr const char* kNullDataMessage = "Error - Null register data is not valid";
inline constexpr const char* kDataNotHexMessage = "Error - Register data must be hexadecimal";

enum class AccessStatus {
    kDone,            // the kit answered; readText holds the value for a read
    kInvalidAddress,  // message holds the validation text; nothing was sent
    kInvalidData,     // message holds the validation text; nothing was sent
    kKitFailed,       // the kit did not answer as expected
};

struct AccessResult {
    AccessStatus status = AccessStatus::kDone;
    std::string message;
    std::string readText;
    [[nodiscard]] bool IsValidationError() const {
        return status == AccessStatus::kInvalidAddress || status == AccessStatus::kInvalidData;
    }
};

// Checks an address text: empty, then hexadecimal. Empty message when it is fine.
[[nodiscard]] std::string CheckAddressText(const std::string& address);
// Checks a data text: empty, then hexadecimal. Empty message when it is fine.
[[nodiscard]] std::string CheckDataText(const std::string& data);

// "Write": address and data as typed (capitals); an 8-bit write sends the low 8 bits of the data.
[[nodiscard]] AccessResult WriteRegisterText(CKitInterface& kit, const std::string& address,
                                             const std::string& data, bool eightBit, std::uint8_t header);
// "Read": the value as shown, padded to 2 or 4 digits.
[[nodiscard]] AccessResult ReadRegisterText(CKitInterface& kit, const std::string& address, bool eightBit,
                                            std::uint8_t header);
// "Gen. Reset".
[[nodiscard]] AccessResult GeneralResetHeader(CKitInterface& kit, std::uint8_t header);

}  // namespace ts8840::kit
