// ScriptConsole: the console's "run FILE.ksc": the Script Handler's session without the page. Results lines
// are printed as the page lists them; each dialog of the script is answered by one line of input.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace ts8840::kit {
class CKitInterface;
}

namespace ts8840::script {

enum class ConsoleRunResult { kDone, kKitFailed };

class ScriptConsole {
public:
    explicit ScriptConsole(kit::CKitInterface& kit);
    ~ScriptConsole();
    ScriptConsole(const ScriptConsole&) = delete;
    ScriptConsole& operator=(const ScriptConsole&) = delete;

    // Compiles, downloads and runs the script (a path with blanks may be in double quotes). Answers are read
    // from `in`, one line each: an empty line or "y" for OK and Yes, "n" for No, "a" for Abort (and Cancel),
    // anything else for a value entry (an empty line takes the entry's default). The end of the input aborts
    // at the next dialog.
    [[nodiscard]] ConsoleRunResult Run(const std::string& path, std::istream& in, std::ostream& out);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace ts8840::script
