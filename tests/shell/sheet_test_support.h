// What the QtTest files of the sheet and its pages share: the started sheet's options on the emulated kit,
// and acting on a modal dialog once it is up.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>

#include "shell/sheet_harness.h"
#include "tests/support/emulated_kit.h"

namespace ts8840::testing {

// The emulated kit's library with the sample firmware, or with the firmware in firmwareFolder.
inline shell::SheetHarnessOptions OnEmulator(const QString& firmwareFolder = {}) {
    shell::SheetHarnessOptions options;
    options.libraryPath = EmulatorPath();
    options.firmwareFolder = firmwareFolder.isEmpty() ? FirmwareFolder() : firmwareFolder.toStdString();
    return options;
}

// Runs action on the modal dialog of type T once it is up (the dialog's exec() blocks the test).
template <typename T>
void WhenModal(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

}  // namespace ts8840::testing
