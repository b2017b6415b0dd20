// IKitObserver: hears of every operation CKitInterface has made, with its result, on the thread that
// made it; KitOperation is one such operation.
#pragma once

#include <cstdint>

namespace ts8840::kit {

enum class KitAccess {
    kRead,     // a register, port or serial-memory read
    kWrite,    // a register or port write
    kCommand,  // any other command or transfer
};

struct KitOperation {
    const char* name = "";  // the operation, as CKitInterface names it ("WriteRegister8")
    KitAccess access = KitAccess::kCommand;
    std::uint8_t header = 0;  // 1 or 2; 0 for the kit's own commands
    int width = 0;            // 8 or 16 for a register access; 0 otherwise
    std::uint8_t address = 0;
    std::uint32_t data = 0;  // the value written or read; for a transfer its length or count
    bool ok = false;         // the kit answered as expected
};

class IKitObserver {
public:
    virtual ~IKitObserver() = default;
    // Called after each operation, on the calling thread: keep it short and thread-safe.
    virtual void KitOperationDone(const KitOperation& operation) = 0;
};

}  // namespace ts8840::kit
