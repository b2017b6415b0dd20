// UiServices: the one way every page and dialog talks to the user: message boxes, the file dialogs,
// the wait cursor and the end of the program. The kit's own messages arrive through link::IReport.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "link/report.h"

class QWidget;

namespace ts8840::pagekit {

inline constexpr const char* kErrorCaption = "Error";
// Exit code after a failure that ended the program (the same code the command line uses when the
// kit cannot be used); a plain "Close" ends with 0.
inline constexpr int kExitAfterFailure = 2;
inline constexpr int kExitClosed = 0;

// YesNoDefaultNo: Yes and No with No as the default button (Enter answers No).
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, YesNoDefaultNo };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry };

// What a page asks of an open or save dialog, in the kit program's own terms.
struct FileDialogRequest {
    QWidget* owner = nullptr;
    QString title;
    // Description and pattern pairs separated by '|' and ended by "||", e.g.
    // "Text Files (*.txt)|*.txt|All files (*.*)|*.*||".
    std::string filter;
    // "*.txt", ".txt" or "txt"; "*.*" or empty for none.
    QString defaultExtension;
    QString startFolder;          // empty: the process's current folder
    QString fileName;             // the name proposed in the dialog, if any
    bool overwritePrompt = true;  // save only: ask before replacing an existing file
};

class UiServices : public link::IReport {
public:
    ~UiServices() override = default;

    // A message box owned by owner (null: the program's main window).
    virtual MessageAnswer Message(QWidget* owner, const QString& caption, const QString& text,
                                  link::MessageIcon icon, MessageButtons buttons) = 0;
    // The chosen path, or an empty text when the user cancelled.
    [[nodiscard]] virtual QString OpenFileName(const FileDialogRequest& request) = 0;
    [[nodiscard]] virtual QString SaveFileName(const FileDialogRequest& request) = 0;
    // The wait cursor; use WaitCursor rather than these two.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Ends the program with the exit code once the current handler has returned.
    virtual void Quit(int exitCode) = 0;

    // "Error" caption, stop icon, one OK button.
    void ShowError(QWidget* owner, const QString& text);
    // A completion message: the tool's own caption and the information icon.
    void ShowCompletion(QWidget* owner, const QString& caption, const QString& text);

    // link::IReport: a message box over the main window; the quit after a failure.
    void ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) override;
    void RequestQuit() override { Quit(kExitAfterFailure); }
};

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    explicit WaitCursor(UiServices& ui) : m_ui(ui) { m_ui.BeginWaitCursor(); }
    ~WaitCursor() { m_ui.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    UiServices& m_ui;
};

// "Text Files (*.txt)|*.txt|All files (*.*)|*.*||" becomes "Text Files (*.txt);;All files (*)".
// A pattern list "*.a;*.b" becomes "*.a *.b"; "*.*" becomes "*" so that names without a dot match
// too; a description's own parenthesised patterns are replaced by the converted ones.
[[nodiscard]] QString QtFilterFromPlatform(std::string_view filter);
// The suffix a dialog appends to a name typed without one: "*.txt" gives "txt", "*.*" nothing.
[[nodiscard]] QString DefaultSuffix(const QString& defaultExtension);

}  // namespace ts8840::pagekit
