// The two small dialogs of a running script, both captioned "Script Message-Script Paused": the yes/no
// question with Yes, No and Abort, and the value entry with OK and Abort.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ts8840::script {

class CScriptYesNoDlg : public QDialog {
    Q_OBJECT
public:
    enum Answer { kYes, kNo, kAbort };

    CScriptYesNoDlg(const QString& prompt, QWidget* parent = nullptr);

    [[nodiscard]] Answer Result() const { return m_answer; }
    QLabel* Prompt() const { return m_prompt; }
    QPushButton* YesButton() const { return m_yes; }
    QPushButton* NoButton() const { return m_no; }
    QPushButton* AbortButton() const { return m_abort; }

    // Escape and the window's close box end the dialog as Abort does.
    void reject() override;

private:
    void Finish(Answer answer);

    Answer m_answer = kAbort;
    QLabel* m_prompt = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_abort = nullptr;
};

class CScriptEntryDlg : public QDialog {
    Q_OBJECT
public:
    CScriptEntryDlg(const QString& prompt, const QString& text, QWidget* parent = nullptr);

    // Accepted with OK; the text as typed.
    [[nodiscard]] QString Text() const;
    QLabel* Prompt() const { return m_prompt; }
    QLineEdit* Field() const { return m_field; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* AbortButton() const { return m_abort; }

private:
    QLabel* m_prompt = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abort = nullptr;
};

}  // namespace ts8840::script
