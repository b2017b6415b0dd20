// UiServices for the running program.
#include "pagekit/qt_ui_services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>

namespace ts8840::pagekit {

namespace {

// Maps the kit's icon to Qt's; None, like any value outside the listed ones, leaves the switch and
// gets NoIcon.
QMessageBox::Icon BoxIcon(link::MessageIcon icon) {
    switch (icon) {
        case link::MessageIcon::Stop:
            return QMessageBox::Critical;
        case link::MessageIcon::Information:
            return QMessageBox::Information;
        case link::MessageIcon::Warning:
            return QMessageBox::Warning;
        case link::MessageIcon::Question:
            return QMessageBox::Question;
        case link::MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// YesNoDefaultNo gets the same two buttons as YesNo here, and Message then makes No the default; a
// value outside the enum gets a single OK.
QMessageBox::StandardButtons BoxButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoDefaultNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Takes the value exec() returns, which is the standard button that was pressed; any button not
// listed, OK included, becomes MessageAnswer::Ok.
MessageAnswer Answer(int button) {
    switch (button) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Retry:
            return MessageAnswer::Retry;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        default:
            break;
    }
    return MessageAnswer::Ok;
}

}  // namespace

MessageAnswer QtUiServices::Message(QWidget* owner, const QString& caption, const QString& text,
                                    link::MessageIcon icon, MessageButtons buttons) {
    // With no owner the box goes over the main window; m_mainWindow is a QPointer, so once that
    // window is destroyed data() gives null and the box has no parent.
    QMessageBox box(BoxIcon(icon), caption, text, BoxButtons(buttons),
                    owner != nullptr ? owner : m_mainWindow.data());
    // Enter then answers No rather than Yes.
    if (buttons == MessageButtons::YesNoDefaultNo) {
        box.setDefaultButton(QMessageBox::No);
    }
    // A box shown in the middle of a long handler gets the ordinary pointer while it is up.
    if (m_waitDepth > 0) {
        // The override cursors form a stack, so this arrow sits over the wait cursor and the
        // restore below brings the wait cursor back once the box has closed.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    // exec() runs a modal event loop until the user answers, then returns the button that was
    // pressed.
    const int result = box.exec();
    if (m_waitDepth > 0) {
        QApplication::restoreOverrideCursor();
    }
    return Answer(result);
}

// Open and save share this dialog; save switches the accept mode, the file mode and the overwrite
// prompt.
QString QtUiServices::RunFileDialog(const FileDialogRequest& request, bool save) {
    // An empty start folder opens the dialog in the process's current folder.
    const QString folder = request.startFolder.isEmpty() ? QDir::currentPath() : request.startFolder;
    QFileDialog dialog(request.owner != nullptr ? request.owner : m_mainWindow.data(), request.title, folder);
    // "Text Files (*.txt)|*.txt||" arrives as "Text Files (*.txt)".
    dialog.setNameFilter(QtFilterFromPlatform(request.filter));
    // "*.txt" gives "txt", which Qt appends to a name typed without a suffix.
    dialog.setDefaultSuffix(DefaultSuffix(request.defaultExtension));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a save name a file that does not exist yet, while an open only accepts an
    // existing one.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt asks before replacing a file by default, so the option is set only when the request turns
    // the prompt off.
    if (save && !request.overwritePrompt) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    if (m_waitDepth > 0) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (m_waitDepth > 0) {
        QApplication::restoreOverrideCursor();
    }
    // Both a cancel and an accepted dialog with no selection give the empty text that callers read
    // as a cancel.
    if (!accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString QtUiServices::OpenFileName(const FileDialogRequest& request) {
    return RunFileDialog(request, false);
}

QString QtUiServices::SaveFileName(const FileDialogRequest& request) {
    return RunFileDialog(request, true);
}

// Each Begin pushes one wait cursor, and the depth counts them so that dialogs know to show the
// arrow over them.
void QtUiServices::BeginWaitCursor() {
    ++m_waitDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiServices::EndWaitCursor() {
    // A call at depth 0 does nothing, so an unmatched End never pops a cursor that this object did
    // not push.
    if (m_waitDepth > 0) {
        --m_waitDepth;
        QApplication::restoreOverrideCursor();
    }
}

// Only the first call posts the exit; later calls return here, so the first exit code is the one
// that wins.
void QtUiServices::Quit(int exitCode) {
    if (m_quitRequested) {
        return;
    }
    m_quitRequested = true;
    // exit() ends every running event loop, a modal dialog's included, so nothing else shows.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

}  // namespace ts8840::pagekit
