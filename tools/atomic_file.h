// Saving a file so that a failed save never leaves a half-written file in place of the old one: the text
// goes to a new file beside it, which replaces the old one only when everything was written.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace ts8840::tools {

// write gets a sink for the file's bytes (false when they could not be written) and returns false to give
// up; the result is true when the file is in place with everything written. On failure the old file,
// if any, stays as it was and no temporary file is left behind.
[[nodiscard]] bool SaveFileAtomically(
    const std::filesystem::path& path,
    const std::function<bool(const std::function<bool(std::string_view)>& sink)>& write);

}  // namespace ts8840::tools
