// IRegisterPage: what the sheet asks of a device register page while it is the active tab: "Write All"
// and the page's "Auto Write" flag. The device pages implement it; the sheet knows no more of them.
#pragma once

namespace ts8840::shell {

class IRegisterPage {
public:
    virtual ~IRegisterPage() = default;

    // Writes every register of the page in ascending address order, stopping at the first failure; the
    // page shows its own messages and the wait cursor.
    virtual void WriteAll() = 0;
    // While on, a box clicked, a list choice or a slider released writes that field's register at once.
    virtual void SetAutoWrite(bool on) = 0;
    [[nodiscard]] virtual bool AutoWrite() const = 0;
};

}  // namespace ts8840::shell
