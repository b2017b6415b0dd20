// CHWIREControl: the "H-WIRE Control" page: write or read one register, 8 or 16 bits wide, on
// either header, and send a general reset.
#pragma once

#include <QWidget>
#include <cstdint>

#include "pagekit/header_choice.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ts8840::pagekit {
class ISheetServices;
}

namespace ts8840::tools {

struct AccessResult;

class CHWIREControl : public QWidget {
    Q_OBJECT
public:
    explicit CHWIREControl(pagekit::ISheetServices& sheet, QWidget* parent = nullptr);

    // The controls, by their place on the page (tests drive the page through them).
    QRadioButton* WriteEightBit() const { return m_write8; }
    QRadioButton* WriteSixteenBit() const { return m_write16; }
    QLineEdit* WriteAddress() const { return m_writeAddress; }
    QLineEdit* WriteData() const { return m_writeData; }
    QPushButton* WriteButton() const { return m_writeButton; }
    QRadioButton* ReadEightBit() const { return m_read8; }
    QRadioButton* ReadSixteenBit() const { return m_read16; }
    QLineEdit* ReadAddress() const { return m_readAddress; }
    QLineEdit* ReadData() const { return m_readData; }
    QPushButton* ReadButton() const { return m_readButton; }
    QRadioButton* HeaderOne() const { return m_headers->HeaderOne(); }
    QRadioButton* HeaderTwo() const { return m_headers->HeaderTwo(); }
    QPushButton* ResetButton() const { return m_resetButton; }

private:
    void OnWrite();
    void OnRead();
    void OnGeneralReset();
    // A validation message, or the communication message and the end of the program.
    void ShowResult(const AccessResult& result);

    pagekit::ISheetServices& m_sheet;
    QRadioButton* m_write8 = nullptr;
    QRadioButton* m_write16 = nullptr;
    QLineEdit* m_writeAddress = nullptr;
    QLineEdit* m_writeData = nullptr;
    QPushButton* m_writeButton = nullptr;
    QRadioButton* m_read8 = nullptr;
    QRadioButton* m_read16 = nullptr;
    QLineEdit* m_readAddress = nullptr;
    QLineEdit* m_readData = nullptr;
    QPushButton* m_readButton = nullptr;
    pagekit::HeaderChoice* m_headers = nullptr;
    QPushButton* m_resetButton = nullptr;
};

}  // namespace ts8840::tools
