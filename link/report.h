// How the lower layers tell the user something: the GUI shows a message box, the command line
// writes standard error. The link and the kit hold a pointer to one of these and never a widget.
#pragma once

#include <string>

namespace ts8840::link {

enum class MessageIcon { None, Stop, Information, Warning, Question };

class IReport {
public:
    virtual ~IReport() = default;
    // A message box with one OK button, or its command-line equivalent.
    virtual void ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon) = 0;
    // The quit message: the program ends once the current handler has returned.
    virtual void RequestQuit() = 0;
};

}  // namespace ts8840::link
