// The firmware download's progress dialog.
#include "shell/firmware_progress_dlg.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace ts8840::shell {

namespace {

constexpr const char* kTitle = "KT5120 initialization...";
constexpr int kBarWidth = 300;

// The download blocks the user-interface thread; let the dialog appear and repaint, but take no
// clicks or keys, so no other kit command can start in the middle of it.
void Repaint() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

CFirmwareProgressDlg::CFirmwareProgressDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setModal(false);
    m_bar = new QProgressBar;
    m_bar->setMinimumWidth(kBarWidth);
    m_bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
}

void CFirmwareProgressDlg::Create() {
    m_positions.clear();
    show();
    raise();
    Repaint();
}

void CFirmwareProgressDlg::SetRange(int low, int high) {
    m_bar->setRange(low, high);
}

void CFirmwareProgressDlg::SetStep(int step) {
    m_step = step;
}

void CFirmwareProgressDlg::StepIt() {
    Show(m_bar->value() + m_step);
}

void CFirmwareProgressDlg::SetPos(int pos) {
    Show(pos);
}

void CFirmwareProgressDlg::Show(int pos) {
    pos = std::clamp(pos, m_bar->minimum(), m_bar->maximum());
    m_bar->setValue(pos);
    m_positions.push_back(pos);
    Repaint();
}

void CFirmwareProgressDlg::Destroy() {
    hide();
}

}  // namespace ts8840::shell
