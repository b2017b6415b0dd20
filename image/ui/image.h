// CImage: the "Function Image Load" page: loads a function image into the target on either header, from a
// file on the PC or from the board's serial memory, and shows what the device reports.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "image/stream_function_image.h"
#include "pagekit/header_choice.h"
#include "pagekit/load_progress_bar.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ts8840::pagekit {
class ISheetServices;
class PageJob;
class WorkerReport;
}  // namespace ts8840::pagekit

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
    // Shown while a load runs; the load ends at its next clean point (after the image has gone out).
    QPushButton* CancelButton() const { return m_cancelButton; }
    const QString& WorkingFolder() const { return m_workingFolder; }
    [[nodiscard]] bool LoadRunning() const;

signals:
    // A load has ended, whatever its result; its messages have been shown.
    void loadFinished();

private:
    void OnBrowse();
    void OnLoad();
    void OnLoadFinished(const QString& fileName);

    pagekit::ISheetServices& m_sheet;
    std::unique_ptr<PageMessages> m_messages;
    // The load runs on this job's thread; its messages are shown on the page's.
    pagekit::PageJob* m_job = nullptr;
    std::unique_ptr<pagekit::WorkerReport> m_workerMessages;
    std::unique_ptr<FunctionImageLoad> m_load;
    ImageResult m_result = ImageResult::kDone;  // keeps the block checksum list of the last load
    bool m_initialised = false;
    QString m_workingFolder;

    QRadioButton* m_pcSource = nullptr;
    QRadioButton* m_memorySource = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    pagekit::HeaderChoice* m_headers = nullptr;
    pagekit::LoadProgressBar* m_progress = nullptr;
    QPushButton* m_loadButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

}  // namespace ts8840::image
