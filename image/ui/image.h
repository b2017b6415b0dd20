// CImage: the "Function Image Load" page: loads a function image into the target on either header, from a
// file on the PC or from the board's serial memory, and shows what the device reports.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "pagekit/header_choice.h"
#include "pagekit/load_progress_bar.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ts8840::pagekit {
class ISheetServices;
}

namespace ts8840::image {

class FunctionImageLoad;
class PageMessages;

class CImage : public QWidget {
    Q_OBJECT
public:
    explicit CImage(pagekit::ISheetServices& sheet, QWidget* parent = nullptr);
    ~CImage() override;

    // The path field and "Browse" are enabled only for a load from the PC. The Options dialog applies it too.
    void ApplyEnablingRule();

    // The controls, by their place on the page (tests drive the page through them).
    QRadioButton* PcSource() const { return m_pcSource; }
    QRadioButton* MemorySource() const { return m_memorySource; }
    QLineEdit* PathField() const { return m_path; }
    QPushButton* BrowseButton() const { return m_browse; }
    QRadioButton* HeaderOne() const { return m_headers->HeaderOne(); }
    QRadioButton* HeaderTwo() const { return m_headers->HeaderTwo(); }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* LoadButton() const { return m_loadButton; }
    const QString& WorkingFolder() const { return m_workingFolder; }

private:
    void OnBrowse();
    void OnLoad();

    pagekit::ISheetServices& m_sheet;
    std::unique_ptr<PageMessages> m_messages;
    std::unique_ptr<FunctionImageLoad> m_load;  // keeps the block checksum list of the last load
    bool m_initialised = false;
    QString m_workingFolder;

    QRadioButton* m_pcSource = nullptr;
    QRadioButton* m_memorySource = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    pagekit::HeaderChoice* m_headers = nullptr;
    pagekit::LoadProgressBar* m_progress = nullptr;
    QPushButton* m_loadButton = nullptr;
};

}  // namespace ts8840::image
