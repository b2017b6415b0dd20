// Saving through a temporary file beside the target, synced to the disk, then a rename; the target's
// permissions are kept and a symbolic link is saved through to the file it names.
#include "tools/atomic_file.h"

#include <cstdio>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ts8840::tools {

namespace {

// Links followed at most, as the system does before it gives up on a loop.
constexpr int kMaxLinks = 40;

// The file a save replaces: the target itself, or the file at the end of its chain of links (the link
// stays a link). Empty when the chain loops.
std::filesystem::path FileToReplace(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code error;
        if (!std::filesystem::is_symlink(current, error)) {
            return current;
        }
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) {
            return {};
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return {};
}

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

// Flushes the file's buffer and waits until the system has put its bytes on the disk.
bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) {
        return false;
    }
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

}  // namespace

bool SaveFileAtomically(const std::filesystem::path& path,
                        const std::function<bool(const std::function<bool(std::string_view)>& sink)>& write) {
    const std::filesystem::path target = FileToReplace(path);
    if (target.empty()) {
        return false;
    }
    const std::filesystem::path temporary = TemporaryBeside(target);
    if (temporary.empty()) {
        return false;
    }
    bool written = false;
    std::FILE* out = std::fopen(temporary.string().c_str(), "wb");
    if (out != nullptr) {
        const auto sink = [out](std::string_view bytes) {
            return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        };
        written = write(sink);
        written = FlushToDisk(out) && written;
        written = std::fclose(out) == 0 && written;
    }
    std::error_code error;
    if (written) {
        // The saved file keeps the permissions of the one it replaces.
        std::error_code statusError;
        const std::filesystem::file_status old = std::filesystem::status(target, statusError);
        if (std::filesystem::exists(old)) {
            std::filesystem::permissions(temporary, old.permissions(), std::filesystem::perm_options::replace,
                                         error);
        }
        if (!error) {
            std::filesystem::rename(temporary, target, error);
            if (!error) {
                return true;
            }
        }
    }
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace ts8840::tools
