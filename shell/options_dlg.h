// COptionsDlg: the sheet's Options: the kit's H-WIRE clock, the download-only option of Function
// Image Load and the kit's name. A member of the sheet, so its choices last while the program runs.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

namespace ts8840::pagekit {
class ISheetServices;
}

namespace ts8840::shell {

class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClockChoiceCount = 6;
    static constexpr int kStartClockChoice = 4;  // "5 MHz"
    static constexpr int kNameLength = 8;

    COptionsDlg(pagekit::ISheetServices& sheet, QWidget* parent);

    // The code SetBusClock sends for a choice of the list.
    [[nodiscard]] static std::uint8_t ClockCode(int choice);

    // Opening: the list shows the kept choice, the box the sheet's option, the field the kit name.
    void LoadFromSheet();
    // Opens the dialog modally.
    int Run();

    [[nodiscard]] int ClockChoice() const { return m_clockChoice; }
    QComboBox* ClockList() const { return m_clock; }
    QCheckBox* DownloadOnlyBox() const { return m_downloadOnly; }
    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* SetNameButton() const { return m_setName; }
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;

    // "OK": sends the clock; on success keeps the choices and closes, on failure ends the program.
    void accept() override;

signals:
    // OK went through: the kit runs the new clock and the sheet holds the new download-only option.
    void optionsAccepted();

private:
    void OnSetName();

    pagekit::ISheetServices& m_sheet;
    int m_clockChoice = kStartClockChoice;
    QComboBox* m_clock = nullptr;
    QCheckBox* m_downloadOnly = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_setName = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

}  // namespace ts8840::shell
