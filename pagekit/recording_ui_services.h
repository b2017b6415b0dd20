// RecordingUiServices: the UiServices of the tests. It shows nothing: it records every message,
// file dialog request, wait cursor and quit request, and answers from a script.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "pagekit/ui_services.h"

namespace ts8840::pagekit {

struct RecordedMessage {
    QWidget* owner = nullptr;
    QString caption;
    QString text;
    link::MessageIcon icon = link::MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

class RecordingUiServices : public UiServices {
public:
    MessageAnswer Message(QWidget* owner, const QString& caption, const QString& text, link::MessageIcon icon,
                          MessageButtons buttons) override;
    [[nodiscard]] QString OpenFileName(const FileDialogRequest& request) override;
    [[nodiscard]] QString SaveFileName(const FileDialogRequest& request) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void Quit(int exitCode) override { m_quitCodes.push_back(exitCode); }

    // The answers given to the next message boxes, in order; once used up a box answers with its
    // first button (OK, Yes or Retry), or No where No is the default.
    void QueueAnswer(MessageAnswer answer) { m_answers.push_back(answer); }
    // The paths the next file dialogs return, in order; once used up a dialog is cancelled.
    void QueueFileName(const QString& path) { m_fileNames.push_back(path); }
    // Called for every message as it is shown, before it answers.
    void OnMessage(std::function<void(const RecordedMessage&)> handler) { m_onMessage = std::move(handler); }

    [[nodiscard]] const std::vector<RecordedMessage>& Messages() const { return m_messages; }
    [[nodiscard]] QStringList MessageTexts() const;
    [[nodiscard]] const std::vector<FileDialogRequest>& OpenRequests() const { return m_openRequests; }
    [[nodiscard]] const std::vector<FileDialogRequest>& SaveRequests() const { return m_saveRequests; }
    [[nodiscard]] const std::vector<int>& QuitCodes() const { return m_quitCodes; }
    [[nodiscard]] bool QuitRequested() const { return !m_quitCodes.empty(); }
    [[nodiscard]] int WaitCursorDepth() const { return m_waitDepth; }
    [[nodiscard]] int WaitCursorCount() const { return m_waitCount; }
    // Forgets everything recorded; the queued answers stay.
    void Clear();

private:
    std::vector<RecordedMessage> m_messages;
    std::vector<FileDialogRequest> m_openRequests;
    std::vector<FileDialogRequest> m_saveRequests;
    std::vector<int> m_quitCodes;
    std::deque<MessageAnswer> m_answers;
    std::deque<QString> m_fileNames;
    std::function<void(const RecordedMessage&)> m_onMessage;
    int m_waitDepth = 0;
    int m_waitCount = 0;
};

}  // namespace ts8840::pagekit
