// CFirmwareProgressDlg: the modeless "KT5120 initialization..." progress shown while the kit's
// firmware goes down.
#pragma once

#include <QDialog>
#include <vector>

#include "kit/kit_interface.h"

class QProgressBar;

namespace ts8840::shell {

class CFirmwareProgressDlg : public QDialog, public kit::IFirmwareProgress {
    Q_OBJECT
public:
    explicit CFirmwareProgressDlg(QWidget* parent);

    QProgressBar* Bar() const { return m_bar; }
    // Every position the bar has shown since Create, in order.
    const std::vector<int>& Positions() const { return m_positions; }

    void Create() override;
    void SetRange(int low, int high) override;
    void SetStep(int step) override;
    void StepIt() override;
    void SetPos(int pos) override;
    void Destroy() override;

    // The download runs on the user-interface thread: nothing may close the dialog meanwhile.
    void reject() override {}

private:
    void Show(int pos);

    QProgressBar* m_bar = nullptr;
    int m_step = 10;
    std::vector<int> m_positions;
};

}  // namespace ts8840::shell
