// The pages' communication failure.
#include "pagekit/communication_failure.h"

#include "kit/startup_sequence.h"
#include "pagekit/page_text.h"
#include "pagekit/ui_services.h"

namespace ts8840::pagekit {

void ShowCommunicationFailure(UiServices& ui, QWidget* owner) {
    ui.ShowError(owner, Text(kit::kCommunicationMessage));
    // The error comes first and the quit request after it, so the program ends only once the
    // message has been read.
    ui.RequestQuit();
}

}  // namespace ts8840::pagekit
