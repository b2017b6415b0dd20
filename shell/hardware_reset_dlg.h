// CHardwareResetDlg: the modeless prompt shown while the kit's boot loader stays silent, asking for
// the kit's reset button. "Abort" ends the program.
#pragma once

#include <QDialog>

class QPushButton;

namespace ts8840::pagekit {
class UiServices;
}

namespace ts8840::shell {

class CHardwareResetDlg : public QDialog {
    Q_OBJECT
public:
    CHardwareResetDlg(pagekit::UiServices& ui, QWidget* parent);

    QPushButton* AbortButton() const { return m_abort; }

    // Escape and the window's close button give up as "Abort" does: polling without the prompt
    // would leave the user with a disabled window and nothing to press.
    void reject() override;

private:
    void OnAbort();

    pagekit::UiServices& m_ui;
    QPushButton* m_abort = nullptr;
};

}  // namespace ts8840::shell
