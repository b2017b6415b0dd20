// CHWIREControlExt1 and CHWIREControlExt2: the "H-WIRE Ctrl Ext.1" and "H-WIRE Ctrl Ext.2" pages, two
// tables of 40 register rows with their "all" operations and register-set files. Both are one page
// class, CHWIREControlExt; only the first shows "Delay by instruction(ms)".
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "pagekit/header_choice.h"
#include "tools/register_row.h"
#include "tools/register_table.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ts8840::pagekit {
class ISheetServices;
class PageJob;
}  // namespace ts8840::pagekit

namespace ts8840::tools {

class DataFieldValidator;

class CHWIREControlExt : public QWidget {
    Q_OBJECT
public:
    CHWIREControlExt(pagekit::ISheetServices& sheet, bool withDelayField, QWidget* parent = nullptr);
    ~CHWIREControlExt() override;

    // The controls of row r (0 to 39), and those below the table; tests drive the page through them.
    QLineEdit* Description(int row) const { return m_rows.at(Index(row)).description; }
    QLineEdit* Address(int row) const { return m_rows.at(Index(row)).address; }
    QComboBox* Type(int row) const { return m_rows.at(Index(row)).type; }
    QPushButton* Update(int row) const { return m_rows.at(Index(row)).update; }
    QLineEdit* Data(int row) const { return m_rows.at(Index(row)).data; }
    QCheckBox* Enable(int row) const { return m_rows.at(Index(row)).enable; }
    QRadioButton* HeaderOne() const { return m_headers->HeaderOne(); }
    QRadioButton* HeaderTwo() const { return m_headers->HeaderTwo(); }
    QPushButton* OpenButton() const { return m_openButton; }
    QPushButton* SaveButton() const { return m_saveButton; }
    QPushButton* WriteAllButton() const { return m_writeAllButton; }
    QPushButton* ReadAllButton() const { return m_readAllButton; }
    QPushButton* WriteReadAllButton() const { return m_writeReadAllButton; }
    QPushButton* LockButton() const { return m_lockButton; }
    QPushButton* ClearAllButton() const { return m_clearAllButton; }
    QPushButton* ClearDataButton() const { return m_clearDataButton; }
    // "Delay by instruction(ms)"; null on the page without it.
    QLineEdit* DelayField() const { return m_delay; }
    // Shown while an "all" operation with pauses runs on its worker; it ends the run between two rows.
    QPushButton* StopButton() const { return m_stopButton; }
    // The name of the register-set file last opened; its full path as the tooltip.
    QLabel* FileNameLabel() const { return m_fileLabel; }
    [[nodiscard]] bool RunActive() const;

    // The rows as the controls hold them, and the reverse (the type-change rule applies, then the data).
    // A description keeps the bytes it was set with until the user changes it; a typed one is UTF-8.
    [[nodiscard]] RegisterRows RowsFromControls() const;
    void SetRows(const RegisterRows& rows);

private:
    struct RowControls {
        QLineEdit* description = nullptr;
        QLineEdit* address = nullptr;
        QComboBox* type = nullptr;
        QPushButton* update = nullptr;
        QLineEdit* data = nullptr;
        DataFieldValidator* dataValidator = nullptr;
        QCheckBox* enable = nullptr;
        // The description as loaded, byte for byte, and as shown: a description the user has not
        // changed is saved with its own bytes, whatever code page wrote them.
        std::string loadedDescription;
        QString shownDescription;
    };

    static std::size_t Index(int row) { return static_cast<std::size_t>(row); }
    void BuildHalf(QGridLayout* grid, int firstRow);
    [[nodiscard]] RegisterRow RowFromControls(int row) const;
    [[nodiscard]] RegisterType RowType(int row) const;
    // Caption, empty data, data limit and read-only state for the row's type.
    void ApplyType(int row);
    void ApplyLock(bool locked);
    // A validation message with the focus on the offending control, or the communication message
    // and the end of the program.
    void ShowFailure(const RowResult& result);

    void OnTypeChanged(int row);
    void OnUpdate(int row);
    void OnRunAll(AllOperation operation);
    // An "all" operation with pauses: on the worker, the page's controls disabled but "Stop".
    void RunAllOnWorker(AllOperation operation, const RegisterRows& rows, int delayMs);
    void OnRunAllFinished();
    void ShowRunStatus(const RowResult& result, int rowsRun);
    void OnOpenConfig();
    void OnSaveConfig();
    void OnClearAll();
    // The folder of the register-set file last opened or saved, where "Open" and "Save" start.
    [[nodiscard]] QString StartFolder() const;
    void OnClearData();

    pagekit::ISheetServices& m_sheet;
    pagekit::PageJob* m_job = nullptr;
    // The rows of the run on the worker, which only that thread touches while it runs.
    RegisterRows m_runRows{};
    RowResult m_runResult;
    int m_rowsRun = 0;
    std::array<RowControls, kRegisterRowCount> m_rows{};
    QWidget* m_tableBox = nullptr;
    QWidget* m_controlsBox = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_fileLabel = nullptr;
    QString m_configPath;
    pagekit::HeaderChoice* m_headers = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_writeAllButton = nullptr;
    QPushButton* m_readAllButton = nullptr;
    QPushButton* m_writeReadAllButton = nullptr;
    QPushButton* m_lockButton = nullptr;
    QPushButton* m_clearAllButton = nullptr;
    QPushButton* m_clearDataButton = nullptr;
    QLineEdit* m_delay = nullptr;
};

// "H-WIRE Ctrl Ext.1": the table with "Delay by instruction(ms)".
class CHWIREControlExt1 : public CHWIREControlExt {
    Q_OBJECT
public:
    explicit CHWIREControlExt1(pagekit::ISheetServices& sheet, QWidget* parent = nullptr);
};

// "H-WIRE Ctrl Ext.2": the same table with its own rows.
class CHWIREControlExt2 : public CHWIREControlExt {
    Q_OBJECT
public:
    explicit CHWIREControlExt2(pagekit::ISheetServices& sheet, QWidget* parent = nullptr);
};

}  // namespace ts8840::tools
