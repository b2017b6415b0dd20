// The console's "run FILE.ksc": the Script Handler's session without the page. Results lines are printed as
// the page lists them; each dialog of the script is answered by one line of input.
#pragma once

#include <iosfwd>
#include <string>

namespace ts8840::kit {
class CKitInterface;
}

namespace ts8840::script {

enum class ConsoleRunResult { kDone, kKitFailed };

// Answers read from `in`, one line each: an empty line or "y" for OK and Yes, "n" for No, "a" for Abort (and
// Cancel), anything else for a value entry. The end of the input aborts at the next dialog.
[[nodiscard]] ConsoleRunResult RunScriptCommand(kit::CKitInterface& kit, const std::string& path, std::istream& in,
                                                std::ostream& out);

}  // namespace ts8840::script
