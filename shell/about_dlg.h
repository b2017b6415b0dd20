// CAboutDlg: "About TS8840": the program's version and what the kit's firmware reports about
// itself (version and buffer sizes).
#pragma once

#include <QDialog>

#include "kit/kit_types.h"

class QLabel;

namespace ts8840::kit {
class CKitInterface;
}

namespace ts8840::shell {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // Asks the kit for its information record and fills the texts in.
    CAboutDlg(kit::CKitInterface& kit, QWidget* parent);

    [[nodiscard]] bool HasKitInfo() const { return m_hasInfo; }
    const kit::KitInfo& Info() const { return m_info; }
    QLabel* VersionText() const { return m_version; }
    QLabel* FirmwareText() const { return m_firmware; }
    QLabel* CommandBufferText() const { return m_commandBuffer; }
    QLabel* DataBufferText() const { return m_dataBuffer; }
    QLabel* FileBufferText() const { return m_fileBuffer; }

private:
    kit::KitInfo m_info;
    bool m_hasInfo = false;
    QLabel* m_version = nullptr;
    QLabel* m_firmware = nullptr;
    QLabel* m_commandBuffer = nullptr;
    QLabel* m_dataBuffer = nullptr;
    QLabel* m_fileBuffer = nullptr;
};

}  // namespace ts8840::shell
