// SaveWithDialog: a page's "Save..." button: the save dialog, then the file written through QSaveFile,
// so that a failed save never leaves a cut file in place of the old one.
#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "pagekit/ui_services.h"

namespace ts8840::pagekit {

// Takes the next piece of the file; false when it could not be written.
using TextSink = std::function<bool(std::string_view text)>;

// What a page's writer reports.
enum class WriteOutcome {
    kWritten,  // every piece went to the sink
    kFailed,   // a piece could not be written
    kStopped,  // the writer gave up for a reason of its own (the kit stopped answering)
};

// Writes the file's pieces to the sink; path is the file being written.
using FileWriter = std::function<WriteOutcome(const TextSink& sink, const QString& path)>;

enum class SaveOutcome { kSaved, kCancelled, kFailed, kStopped };

// Writes path through a QSaveFile: every piece, then a flush and a check of the file's own error,
// and only then the commit (a commit can report success after a flush that failed). Anything but
// kWritten leaves the old file as it was.
[[nodiscard]] WriteOutcome WriteFileSafely(const QString& path, const FileWriter& write);

// The save dialog of request, then WriteFileSafely. A failed write shows failureMessage over the
// dialog's owner; kStopped shows nothing (the caller reports its own reason); kCancelled: the user
// chose no file.
[[nodiscard]] SaveOutcome SaveWithDialog(UiServices& ui, const FileDialogRequest& request,
                                         const QString& failureMessage, const FileWriter& write);

}  // namespace ts8840::pagekit
