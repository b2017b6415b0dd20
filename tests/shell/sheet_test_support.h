// What the QtTest files of the sheet and its pages share: the started sheet's options on the emulated kit,
// and (from tests/support/when_modal.h) acting on a modal dialog once it is up.
#pragma once

#include <QString>

#include "shell/sheet_harness.h"
#include "tests/support/emulated_kit.h"
#include "tests/support/when_modal.h"

namespace ts8840::testing {

// The emulated kit's library with the sample firmware, or with the firmware in firmwareFolder.
inline shell::SheetHarnessOptions OnEmulator(const QString& firmwareFolder = {}) {
    shell::SheetHarnessOptions options;
    options.libraryPath = EmulatorPath();
    options.firmwareFolder = firmwareFolder.isEmpty() ? FirmwareFolder() : firmwareFolder.toStdString();
    return options;
}

}  // namespace ts8840::testing
