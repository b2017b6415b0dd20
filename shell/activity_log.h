// CActivityLog: the window's activity log, the host's own record of every register access and kit
// operation the program made, newest last, with "Copy" and "Save..."; and QueuedKitObserver, which
// brings the kit's operations to it from any thread as queued calls.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "kit/kit_observer.h"
#include "pagekit/sheet_services.h"

class QPlainTextEdit;
class QPushButton;

namespace ts8840::pagekit {
class UiServices;
}

namespace ts8840::shell {

// One line of the log: time, header, read or write, width, address, data, and the register's name.
[[nodiscard]] QString ActivityLine(const QString& time, const kit::KitOperation& operation,
                                   const std::optional<QString>& registerName);

class CActivityLog : public QWidget {
    Q_OBJECT
public:
    // Lines kept; the oldest go first.
    static constexpr int kMaxLines = 20000;

    CActivityLog(pagekit::UiServices& ui, pagekit::RegisterNameLookup names, QWidget* parent = nullptr);

    void Add(const QString& time, const kit::KitOperation& operation);
    [[nodiscard]] QStringList Lines() const;
    QPushButton* CopyButton() const { return m_copy; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* ClearButton() const { return m_clear; }

private:
    void OnCopy();
    void OnSave();

    pagekit::UiServices& m_ui;
    pagekit::RegisterNameLookup m_names;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_clear = nullptr;
};

// Hears the kit on whatever thread uses it and hands each operation to the log on the log's thread.
class QueuedKitObserver : public kit::IKitObserver {
public:
    explicit QueuedKitObserver(CActivityLog& log) : m_log(log) {}
    void KitOperationDone(const kit::KitOperation& operation) override;

private:
    CActivityLog& m_log;
};

}  // namespace ts8840::shell
