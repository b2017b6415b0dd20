// Acting on a modal dialog once it is up, for the QtTest files (the dialog's exec() blocks the test).
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

namespace ts8840::testing {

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
