// QtUiServices: UiServices on Qt's message boxes and file dialogs, the application's override
// cursor and the end of its event loop.
#pragma once

#include <QPointer>
#include <QWidget>

#include "pagekit/ui_services.h"

namespace ts8840::pagekit {

class QtUiServices : public UiServices {
public:
    // The window that owns messages given no owner (the kit's own messages).
    void SetMainWindow(QWidget* window) { m_mainWindow = window; }

    MessageAnswer Message(QWidget* owner, const QString& caption, const QString& text, link::MessageIcon icon,
                          MessageButtons buttons) override;
    [[nodiscard]] QString OpenFileName(const FileDialogRequest& request) override;
    [[nodiscard]] QString SaveFileName(const FileDialogRequest& request) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    // Posts the end of the event loop, so the message box shown before has closed and the handler
    // that asked has returned by then. The first request decides the exit code.
    void Quit(int exitCode) override;
    [[nodiscard]] bool QuitRequested() const { return m_quitRequested; }

private:
    QString RunFileDialog(const FileDialogRequest& request, bool save);

    QPointer<QWidget> m_mainWindow;
    int m_waitDepth = 0;
    bool m_quitRequested = false;
};

}  // namespace ts8840::pagekit
