// Register accesses by text, with the validation order every register page uses.
#include "kit/hwire_access.h"

#include "kit/hex_text.h"

namespace ts8840::kit {

// The empty test comes first, because IsHexText accepts an empty text and would let it through.
std::string CheckAddressText(const std::string& address) {
    if (address.empty()) {
        return kNullAddressMessage;
    }
    if (!IsHexText(address)) {
        return kAddressNotHexMessage;
    }
    return {};
}

std::string CheckDataText(const std::string& data) {
    if (data.empty()) {
        return kNullDataMessage;
    }
    if (!IsHexText(data)) {
        return kDataNotHexMessage;
    }
    return {};
}

// The address is checked before the data. The first failure returns its message and status, and
// nothing is sent.
AccessResult WriteRegisterText(CKitInterface& kit, const std::string& address, const std::string& data,
                               bool eightBit, std::uint8_t header) {
    AccessResult result;
    result.message = CheckAddressText(address);
    if (!result.message.empty()) {
        result.status = AccessStatus::kInvalidAddress;
        return result;
    }
    result.message = CheckDataText(data);
    if (!result.message.empty()) {
        result.status = AccessStatus::kInvalidData;
        return result;
    }
    // Only the low 8 bits of the address are kept, so "1FF" addresses 0xFF. The data keeps its
    // full 32-bit value until the width cast.
    const auto addressValue = static_cast<std::uint8_t>(HexTextValue(address));
    const std::uint32_t dataValue = HexTextValue(data);
    // An 8-bit write masks to the low byte; a 16-bit write keeps the low 16 bits, so data "12345"
    // sends 0x2345.
    const bool sent =
        eightBit ? kit.WriteRegister8(addressValue, static_cast<std::uint8_t>(dataValue & 0xFF), header)
                 : kit.WriteRegister16(addressValue, static_cast<std::uint16_t>(dataValue), header);
    result.status = sent ? AccessStatus::kDone : AccessStatus::kKitFailed;
    return result;
}

// Only the address is checked. On a kit failure the message stays empty, and readText is filled
// only on success.
AccessResult ReadRegisterText(CKitInterface& kit, const std::string& address, bool eightBit,
                              std::uint8_t header) {
    AccessResult result;
    result.message = CheckAddressText(address);
    if (!result.message.empty()) {
        result.status = AccessStatus::kInvalidAddress;
        return result;
    }
    const auto addressValue = static_cast<std::uint8_t>(HexTextValue(address));
    bool read = false;
    std::uint32_t value = 0;
    if (eightBit) {
        std::uint8_t byte = 0;
        read = kit.ReadRegister8(addressValue, header, &byte);
        value = byte;
    } else {
        std::uint16_t word = 0;
        read = kit.ReadRegister16(addressValue, header, &word);
        value = word;
    }
    if (!read) {
        result.status = AccessStatus::kKitFailed;
        return result;
    }
    // The padding width comes from !eightBit, so a 16-bit read of 0x3A shows "003A" and an 8-bit
    // one shows "3A".
    result.readText = RegisterValueText(value, !eightBit);
    return result;
}

// There is no text to check; the status only reports whether the kit echoed the reset frame.
AccessResult GeneralResetHeader(CKitInterface& kit, std::uint8_t header) {
    AccessResult result;
    result.status = kit.GeneralReset(header) ? AccessStatus::kDone : AccessStatus::kKitFailed;
    return result;
}

}  // namespace ts8840::kit
