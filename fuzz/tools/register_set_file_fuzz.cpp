// Arbitrary bytes read as a register-set file; whatever loads must save and load back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/register_set_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ts8840::tools::RegisterSetFile file;
    (void)file.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    ts8840::tools::RegisterSetFile again;
    if (again.Read(file.Text()) != ts8840::tools::RegisterSetFile::ReadStatus::kComplete ||
        again.Text() != file.Text()) {
        std::abort();
    }
    return 0;
}
