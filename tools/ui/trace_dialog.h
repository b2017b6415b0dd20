// CTraceDialog: the modal "Trace" dialog: the kit's H-WIRE trace a page of 2048 records at a time,
// paging, a jump to a start index, and the save of the whole trace ("Save...", also on Escape).
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <cstdint>
#include <vector>

#include "kit/kit_types.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace ts8840::pagekit {
class ISheetServices;
class PageJob;
}  // namespace ts8840::pagekit

namespace ts8840::tools {

// One page of the trace for the list: the records received and, when fewer than a page came back, the
// "NO DATA" row after them. Texts are made only for the rows the view shows.
class TracePageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetPage(std::uint32_t start, std::vector<kit::TraceRecord> records);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::uint32_t m_start = 0;
    std::vector<kit::TraceRecord> m_records;
    bool m_empty = true;  // cleared: no rows at all
};

class CTraceDialog : public QDialog {
    Q_OBJECT
public:
    explicit CTraceDialog(pagekit::ISheetServices& sheet, QWidget* parent = nullptr);

    QLineEdit* StartField() const { return m_start; }
    QPushButton* ReadButton() const { return m_readButton; }
    QPushButton* PreviousButton() const { return m_previousButton; }
    QPushButton* NextButton() const { return m_nextButton; }
    QPushButton* SaveButton() const { return m_saveButton; }
    QPushButton* OkButton() const { return m_okButton; }
    QTableView* List() const { return m_list; }
    [[nodiscard]] std::uint32_t StartIndex() const { return m_startIndex; }

    // Escape, like "Save...", saves the trace; the dialog stays open.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // The window's close box closes the dialog rather than starting a save (after a read under way).
    void closeEvent(QCloseEvent* event) override;

private:
    // The dialog's controls disabled while a read or save runs on the worker.
    class ControlsBusy {
    public:
        explicit ControlsBusy(CTraceDialog& dialog);
        ~ControlsBusy();
        ControlsBusy(const ControlsBusy&) = delete;
        ControlsBusy& operator=(const ControlsBusy&) = delete;

    private:
        CTraceDialog& m_dialog;
    };

    enum class Move { kNone, kNext, kPrevious };
    [[nodiscard]] std::vector<QWidget*> Controls() const;
    // "OK" and the close box: the dialog closes now, or once a read or save has ended.
    void CloseWhenIdle();
    void OnMove(Move move);
    void ReadPage(std::uint32_t start);
    void SaveTrace();
    void CommunicationFailure();

    pagekit::ISheetServices& m_sheet;
    // Reads the kit off the window's thread.
    pagekit::PageJob* m_job = nullptr;
    bool m_busy = false;
    bool m_closeWhenIdle = false;
    TracePageModel* m_model = nullptr;
    QLineEdit* m_start = nullptr;
    QPushButton* m_readButton = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QTableView* m_list = nullptr;
    std::uint32_t m_startIndex = 0;
    bool m_opened = false;
};

// Opens the trace dialog over owner until the user closes it: the sheet's trace viewer.
void ShowTraceDialog(pagekit::ISheetServices& sheet, QWidget* owner);

}  // namespace ts8840::tools
