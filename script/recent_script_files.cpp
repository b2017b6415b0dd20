// The recent-files list.
#include "script/recent_script_files.h"

#include <algorithm>

namespace ts8840::script {

void RecentScriptFiles::Load(const Slots& slots, long long count) {
    m_slots = slots;
    // A stored count of 7 or of -1 gives an empty list; the slots are copied either way.
    m_count = count >= 0 && count <= static_cast<long long>(kMaxFiles) ? static_cast<std::size_t>(count) : 0;
}

bool RecentScriptFiles::Add(const std::string& name, const std::string& directory) {
    // Only the first m_count slots are compared, so texts left past the count by ClearList never
    // block an add.
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_slots[i].name == name && m_slots[i].directory == directory) {
            return false;
        }
    }
    if (m_count < kMaxFiles) {
        m_slots[m_count++] = {name, directory};
        return true;
    }
    // Rotating left by one drops slot 0, the oldest, and moves the rest down, which leaves the
    // last slot free for the new entry.
    std::rotate(m_slots.begin(), m_slots.begin() + 1, m_slots.end());
    m_slots.back() = {name, directory};
    return true;
}

}  // namespace ts8840::script
