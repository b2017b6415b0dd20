// RecentScriptFiles: the six recent script files of the Script Handler, oldest first, without duplicates.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace ts8840::script {

struct RecentScript {
    std::string name;
    std::string directory;  // ends in a path separator
};

class RecentScriptFiles {
public:
    static constexpr std::size_t kMaxFiles = 6;
    using Slots = std::array<RecentScript, kMaxFiles>;

    // The stored slots and count; a count outside 0..6 counts as 0.
    void Load(const Slots& slots, long long count);
    // Adds a file unless an entry has the same name and directory: appended while there are fewer than six,
    // else the oldest goes. True when the list changed.
    bool Add(const std::string& name, const std::string& directory);
    // The list is empty; the slots keep their texts (they stay stored, as the count says what is valid).
    void ClearList() { m_count = 0; }

    [[nodiscard]] std::size_t Count() const { return m_count; }
    [[nodiscard]] const RecentScript& At(std::size_t index) const { return m_slots[index]; }
    [[nodiscard]] const Slots& AllSlots() const { return m_slots; }

private:
    Slots m_slots;
    std::size_t m_count = 0;
};

}  // namespace ts8840::script
