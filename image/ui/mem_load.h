// CMemLoad: the "Program Serial Memory" page: loads a thick stub into the target on either header, then has
// it write a function image into the board's serial memory.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "image/stream_function_image.h"
#include "pagekit/header_choice.h"
#include "pagekit/load_progress_bar.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ts8840::pagekit {
class ISheetServices;
class PageJob;
class WorkerReport;
}  // namespace ts8840::pagekit

namespace ts8840::image {

class PageMessages;

class CMemLoad : public QWidget {
    Q_OBJECT
public:
    explicit CMemLoad(pagekit::ISheetServices& sheet, QWidget* parent = nullptr);
    ~CMemLoad() override;

    // The controls, by their place on the page (tests drive the page through them).
    QLineEdit* StubField() const { return m_stubPath; }
    QPushButton* StubBrowseButton() const { return m_stubBrowse; }
    QLineEdit* ImageField() const { return m_imagePath; }
    QPushButton* ImageBrowseButton() const { return m_imageBrowse; }
    QRadioButton* HeaderOne() const { return m_headers->HeaderOne(); }
    QRadioButton* HeaderTwo() const { return m_headers->HeaderTwo(); }
    // Its caption is the page's status line.
    QGroupBox* StatusGroup() const { return m_statusGroup; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* LoadButton() const { return m_loadButton; }
    // Shown while a run goes on; the run ends between its two stages.
    QPushButton* CancelButton() const { return m_cancelButton; }
    [[nodiscard]] bool LoadRunning() const;
    const QString& ImageFolder() const { return m_imageFolder; }
    const QString& StubFolder() const { return m_stubFolder; }

signals:
    // A run has ended, whatever its result; its messages have been shown.
    void loadFinished();

private:
    // "Browse" for one of the two files: the field, its folder and the name of that folder's setting.
    void Browse(const char* title, QLineEdit* field, QString& folder, const char* setting);
    void OnLoad();
    void OnLoadFinished(ImageResult result, const QString& imageName);
    void SetStatus(const QString& status);

    pagekit::ISheetServices& m_sheet;
    std::unique_ptr<PageMessages> m_messages;
    // Both stages run on this job's thread; messages, status line and bar are shown on the page's.
    pagekit::PageJob* m_job = nullptr;
    std::unique_ptr<pagekit::WorkerReport> m_workerMessages;
    ImageResult m_result = ImageResult::kDone;
    QString m_imageFolder;
    QString m_stubFolder;

    QLineEdit* m_stubPath = nullptr;
    QPushButton* m_stubBrowse = nullptr;
    QLineEdit* m_imagePath = nullptr;
    QPushButton* m_imageBrowse = nullptr;
    pagekit::HeaderChoice* m_headers = nullptr;
    QGroupBox* m_statusGroup = nullptr;
    pagekit::LoadProgressBar* m_progress = nullptr;
    QPushButton* m_loadButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

}  // namespace ts8840::image
