// The pages' save through QSaveFile.
#include "pagekit/save_file.h"

#include <QSaveFile>

namespace ts8840::pagekit {

// QSaveFile writes to a separate file and only replaces path on commit, so every return before the
// commit leaves the old file untouched.
WriteOutcome WriteFileSafely(const QString& path, const FileWriter& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // A file that cannot be opened fails before the writer is called.
        return WriteOutcome::kFailed;
    }
    const WriteOutcome outcome = write(
        [&file](std::string_view text) {
            // The sink reports false on a short write as well as on an error, and the writer
            // decides what that means.
            return file.write(text.data(), static_cast<qint64>(text.size())) ==
                   static_cast<qint64>(text.size());
        },
        path);
    if (outcome != WriteOutcome::kWritten) {
        // Both kFailed and kStopped discard what was written, and the writer's outcome is returned
        // unchanged.
        file.cancelWriting();
        return outcome;
    }
    // The buffer's last bytes reach the disk here; a full disk shows in the device's error.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return WriteOutcome::kFailed;
    }
    return file.commit() ? WriteOutcome::kWritten : WriteOutcome::kFailed;
}

SaveOutcome SaveWithDialog(UiServices& ui, const FileDialogRequest& request, const QString& failureMessage,
                           const FileWriter& write) {
    const QString path = ui.SaveFileName(request);
    // An empty path means the user cancelled: nothing is written and no message is shown.
    if (path.isEmpty()) {
        return SaveOutcome::kCancelled;
    }
    switch (WriteFileSafely(path, write)) {
        case WriteOutcome::kWritten:
            return SaveOutcome::kSaved;
        case WriteOutcome::kStopped:
            return SaveOutcome::kStopped;
        case WriteOutcome::kFailed:
            break;
    }
    // Only kFailed reaches this point.
    ui.ShowError(request.owner, failureMessage);
    return SaveOutcome::kFailed;
}

}  // namespace ts8840::pagekit
