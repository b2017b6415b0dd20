// Saving through a temporary file and a rename.
#include "tools/atomic_file.h"

#include <fstream>
#include <random>
#include <system_error>

namespace ts8840::tools {

namespace {

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
    std::random_device seed;
    std::mt19937 generator(seed());
    std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path candidate = path;
        candidate += "." + std::to_string(digits(generator)) + ".tmp";
        std::error_code error;
        if (!std::filesystem::exists(candidate, error) && !error) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

bool SaveFileAtomically(const std::filesystem::path& path,
                        const std::function<bool(const std::function<bool(std::string_view)>& sink)>& write) {
    const std::filesystem::path temporary = TemporaryBeside(path);
    if (temporary.empty()) {
        return false;
    }
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) {
            const auto sink = [&out](std::string_view bytes) {
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                return static_cast<bool>(out);
            };
            written = write(sink);
            out.flush();
            written = written && static_cast<bool>(out);
            out.close();
            written = written && !out.fail();
        }
    }
    std::error_code error;
    if (written) {
        std::filesystem::rename(temporary, path, error);
        if (!error) {
            return true;
        }
    }
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace ts8840::tools
