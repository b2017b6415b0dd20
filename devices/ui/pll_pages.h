// The PLL device's pages in the window: the register grid page C610Page1, the serial-memory grid page
// C610Page3, the loop filter page C610Page4 with its circuit pictures, and the grid model both grids show.
// "PLL Control" and "PLLs Calc" are plain fields: the generic device page shows them.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/page_model.h"
#include "devices/ui/device_page.h"
#include "pagekit/register_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace ts8840::shell {
class ISheetServices;
}

namespace ts8840::devices::ui {

// A grid over a page model: its editable cells are fields of the page (edited in place, Enter commits,
// Escape cancels), the other cells are fixed texts, some shaded.
class CPllGridModel : public QAbstractTableModel, public IPageModelObserver {
    Q_OBJECT
public:
    struct Layout {
        int rows = 0;
        int columns = 0;
        // The field of an editable cell; nullopt for a fixed cell.
        std::function<std::optional<std::size_t>(int row, int column)> field;
        // The text of a fixed cell.
        std::function<QString(int row, int column)> text;
        // Fixed cells drawn on the shade.
        std::function<bool(int row, int column)> shaded;
        QColor shade;
    };

    CPllGridModel(CSheetDeviceHost& host, CPageModel& model, Layout layout, QObject* parent = nullptr);
    ~CPllGridModel() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A committed edit: the text goes to the page as the user typed it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void PageChanged(const CPageModel& model) override;

private:
    CSheetDeviceHost& m_host;
    CPageModel& m_model;
    Layout m_layout;
};

// A table view of a grid: no headers of its own (the grid's first row and column are its headers), cells
// edited in place by typing, a double click or F2.
[[nodiscard]] QTableView* MakeGridView(CPllGridModel* model, int rowHeight, QWidget* parent);

// Shared by the grid pages: the controls bound to the page's fields and buttons.
class CPllPageBase : public QWidget, public IPageModelObserver, public pagekit::IRegisterPage {
    Q_OBJECT
public:
    CPllPageBase(pagekit::ISheetServices& sheet, std::shared_ptr<CDevicePageSet> pages, CPageModel& model,
                 QWidget* parent);
    ~CPllPageBase() override;

    [[nodiscard]] CPageModel& Model() { return m_model; }
    // The controls by the console's names of their fields and buttons; null when there is none.
    [[nodiscard]] QLineEdit* Edit(const std::string& name) const;
    [[nodiscard]] QComboBox* List(const std::string& name) const;
    [[nodiscard]] QPushButton* Button(const std::string& name) const;

    void WriteAll() override;
    void SetAutoWrite(bool on) override;
    [[nodiscard]] bool AutoWrite() const override;
    void PageChanged(const CPageModel& model) override;

protected:
    [[nodiscard]] QLineEdit* BindEdit(const std::string& name, bool readOnly);
    [[nodiscard]] QComboBox* BindList(const std::string& name);
    [[nodiscard]] QPushButton* BindButton(const std::string& name, const QString& caption);
    [[nodiscard]] QLabel* BindLabel(const std::string& name);
    // Runs the page's button with this page owning the messages shown meanwhile and its buttons greyed.
    ActionResult Press(const std::string& name);
    virtual void Refresh();

    pagekit::ISheetServices& m_sheet;
    std::shared_ptr<CDevicePageSet> m_pages;
    CPageModel& m_model;
    std::map<std::string, QLineEdit*> m_edits;
    std::map<std::string, QComboBox*> m_lists;
    std::map<std::string, QLabel*> m_labels;
    std::map<std::string, QPushButton*> m_buttons;
};

// "Register Control": the 7 × 22 register grid with its row "Write" buttons, "Write" for the whole table,
// "Open"/"Save" of PLL table files, the target header, "Write a Register", "Reset", the serial-memory select
// and the lock-detect lines.
class C610Page1 : public CPllPageBase {
    Q_OBJECT
public:
    C610Page1(pagekit::ISheetServices& sheet, std::shared_ptr<CDevicePageSet> pages, CPageModel& model,
              QWidget* parent = nullptr);

    [[nodiscard]] QTableView* Grid() const { return m_grid; }
    [[nodiscard]] QRadioButton* HeaderButton(int header) const;
    [[nodiscard]] QPushButton* OpenButton() const { return m_open; }
    [[nodiscard]] QPushButton* SaveButton() const { return m_save; }
    [[nodiscard]] const QString& WorkingFolder() const { return m_folder; }

protected:
    void Refresh() override;

private:
    void Open();
    void Save();

    QTableView* m_grid = nullptr;
    QRadioButton* m_header1 = nullptr;
    QRadioButton* m_header2 = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_save = nullptr;
    QString m_folder;
};

// "Program Serial Memory": the 109 × 14 grid of the 108 bytes with their descriptions, "Open"/"Save" of
// serial-memory table files, "Read", "Write" and "Clear".
class C610Page3 : public CPllPageBase {
    Q_OBJECT
public:
    C610Page3(pagekit::ISheetServices& sheet, std::shared_ptr<CDevicePageSet> pages, CPageModel& model,
              QWidget* parent = nullptr);

    [[nodiscard]] QTableView* Grid() const { return m_grid; }
    [[nodiscard]] QPushButton* OpenButton() const { return m_open; }
    [[nodiscard]] QPushButton* SaveButton() const { return m_save; }

private:
    void Open();
    void Save();
    // Runs "Read", "Write" or "Clear" with the three buttons disabled; they stay so after a kit failure.
    void RunWithButtonsDisabled(const std::string& button);

    QTableView* m_grid = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_save = nullptr;
    QString m_folder;
};

// The two circuit pictures of the loop filter page, drawn by the page: the loop (phase detector and charge
// pump, filter, VCO, divider) and the filter itself (C1, R2 + C2, R1 and C3).
class CLoopFilterPictures : public QWidget {
    Q_OBJECT
public:
    explicit CLoopFilterPictures(QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "PLL Loop Filter": the pictures, the inputs with their units, the outputs with their scaled units, the
// achieved loop and "Calculate".
class C610Page4 : public CPllPageBase {
    Q_OBJECT
public:
    C610Page4(pagekit::ISheetServices& sheet, std::shared_ptr<CDevicePageSet> pages, CPageModel& model,
              QWidget* parent = nullptr);

    [[nodiscard]] QLabel* UnitLabel(const std::string& output) const;
    [[nodiscard]] QLabel* AchievedLabel() const { return m_achieved; }

private:
    QLabel* m_achieved = nullptr;
};

// The page widget of a PLL page key, or nullptr for a page the generic widget shows.
[[nodiscard]] QWidget* MakePllPage(pagekit::ISheetServices& sheet,
                                   const std::shared_ptr<CDevicePageSet>& pages, CPageModel& model);

}  // namespace ts8840::devices::ui
