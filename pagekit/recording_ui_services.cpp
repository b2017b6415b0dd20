// The tests' UiServices.
#include "pagekit/recording_ui_services.h"

#include <QStringList>

namespace ts8840::pagekit {

namespace {

// The answer used once the queue is empty: Yes or Retry for those boxes, No for YesNoDefaultNo,
// and Ok for Ok and OkCancel.
MessageAnswer FirstButton(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Yes;
        case MessageButtons::RetryCancel:
            return MessageAnswer::Retry;
        case MessageButtons::YesNoDefaultNo:
            return MessageAnswer::No;
        case MessageButtons::Ok:
        case MessageButtons::OkCancel:
            break;
    }
    return MessageAnswer::Ok;
}

}  // namespace

MessageAnswer RecordingUiServices::Message(QWidget* owner, const QString& caption, const QString& text,
                                           link::MessageIcon icon, MessageButtons buttons) {
    // The message is recorded before the handler runs and before any answer is taken, so the
    // handler sees it as Messages().back().
    m_messages.push_back({owner, caption, text, icon, buttons});
    if (m_onMessage) {
        m_onMessage(m_messages.back());
    }
    // With Cancel queued, two YesNo boxes answer Cancel and then Yes.
    if (m_answers.empty()) {
        return FirstButton(buttons);
    }
    const MessageAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QString RecordingUiServices::OpenFileName(const FileDialogRequest& request) {
    // The request is recorded even when no name is queued; open and save take from the same queue,
    // so the order of the names must follow the order of the dialogs.
    m_openRequests.push_back(request);
    if (m_fileNames.empty()) {
        return {};
    }
    QString path = m_fileNames.front();
    m_fileNames.pop_front();
    return path;
}

QString RecordingUiServices::SaveFileName(const FileDialogRequest& request) {
    m_saveRequests.push_back(request);
    if (m_fileNames.empty()) {
        return {};
    }
    QString path = m_fileNames.front();
    m_fileNames.pop_front();
    return path;
}

// The count only grows, so a test can see how many waits began; the depth rises and falls, and
// with no floor an unmatched End shows as a negative depth.
void RecordingUiServices::BeginWaitCursor() {
    ++m_waitDepth;
    ++m_waitCount;
}

void RecordingUiServices::EndWaitCursor() {
    --m_waitDepth;
}

QStringList RecordingUiServices::MessageTexts() const {
    QStringList texts;
    for (const RecordedMessage& message : m_messages) {
        texts << message.text;
    }
    return texts;
}

// The wait depth, the queued file names and the message handler are kept as well as the answers.
void RecordingUiServices::Clear() {
    m_messages.clear();
    m_openRequests.clear();
    m_saveRequests.clear();
    m_quitCodes.clear();
    m_waitCount = 0;
}

}  // namespace ts8840::pagekit
