// ShowCommunicationFailure: what a page does when the kit stops answering: the communication
// message over the page, then the end of the program once it has been read.
#pragma once

class QWidget;

namespace ts8840::pagekit {

class UiServices;

void ShowCommunicationFailure(UiServices& ui, QWidget* owner);

}  // namespace ts8840::pagekit
