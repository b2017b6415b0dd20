// CScript: the "Script Handler" page: picks a script (with its recent-files list), compiles, downloads and
// runs it on the kit, lists its output, answers its dialogs, aborts it, saves the results and opens the
// trace. What it does lives in the script session; the page shows it and turns the runner's messages into
// calls on its own thread.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "script/recent_script_files.h"
#include "script/script_messages.h"
#include "script/script_session.h"

class QLineEdit;
class QListView;
class QMenu;
class QPushButton;

namespace ts8840::pagekit {
class ISheetServices;
class PageJob;
}  // namespace ts8840::pagekit

namespace ts8840::script {

// The results list as the list box shows it: the session's lines, read when a row is drawn.
class ScriptResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ScriptResultsModel(const ScriptResults& results, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_results(results) {}
    // The lines changed: the view reads them again.
    void Refresh();
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const ScriptResults& m_results;
};

class CScript : public QWidget, private IScriptSessionView, private IScriptRunnerEvents {
    Q_OBJECT
public:
    explicit CScript(pagekit::ISheetServices& sheet, QWidget* parent = nullptr);
    ~CScript() override;

    // The controls (tests drive the page through them).
    QPushButton* SelectButton() const { return m_select; }
    QPushButton* RecentButton() const { return m_recent; }
    QLineEdit* FileField() const { return m_file; }
    QPushButton* RunButton() const { return m_run; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* TraceButton() const { return m_trace; }
    QListView* ResultsList() const { return m_results; }
    // The pop-up menu ">" opened last (null before).
    QMenu* RecentMenu() const { return m_menu; }

    [[nodiscard]] const ScriptSession& Session() const { return *m_session; }
    [[nodiscard]] const RecentScriptFiles& RecentFiles() const { return m_recentFiles; }
    [[nodiscard]] const QString& ScriptFolder() const { return m_folder; }
    // The pauses of a run (150 ms before it, 50 ms after the first command); tests may shorten them.
    void SetPause(std::function<void(int ms)> pause) { m_pause = std::move(pause); }

private:
    void ReadSettings();
    void WriteRecentFiles();
    void WriteFolder();
    void OnSelect();
    void OnRecent();
    void OnRecentPicked(std::size_t index);
    void OnClearRecent();
    void OnRun();
    void OnSave();
    void OnTrace();
    void Choose(const QString& folder, const QString& name, bool fromDialog);
    // The list shows the results now, the last line selected.
    void ShowResults();
    // While a script runs, the list follows the results a few times a second rather than at every line, so
    // that a fast script keeps the page responsive.
    void ResultsChanged();

    // IScriptSessionView.
    void ResultsCleared() override;
    void FirstResultRemoved() override;
    void LastResultReplaced(const std::string& text, bool open) override;
    void ResultAppended(const std::string& text, bool open) override;
    void ControlsChanged(const ScriptControls& controls) override;
    void SetSheetLocked(bool locked) override;
    void ShowError(const std::string& text) override;
    void CommunicationFailure() override;
    bool ScriptMessageBox(const std::string& prompt) override;
    YesNoAnswer ScriptYesNo(const std::string& prompt) override;
    std::optional<std::string> ScriptEntry(const std::string& prompt, const std::string& text) override;
    void Pause(int milliseconds) override;
    [[nodiscard]] bool RunDownload(const std::function<bool()>& download) override;
    // IScriptRunnerEvents: called on the runner's thread.
    void Post(const ScriptMessage& message) override;

    pagekit::ISheetServices& m_sheet;
    RecentScriptFiles m_recentFiles;
    QString m_folder;  // the script directory, ending in a separator (empty: the current folder)
    std::function<void(int)> m_pause;

    QPushButton* m_select = nullptr;
    QPushButton* m_recent = nullptr;
    QLineEdit* m_file = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_trace = nullptr;
    QListView* m_results = nullptr;
    QMenu* m_menu = nullptr;
    ScriptResultsModel* m_model = nullptr;
    QTimer m_refresh;

    // Last: it goes first, stopping a running script while the widgets still exist.
    // Runs the download off the window's thread; before the session, which it outlives.
    pagekit::PageJob* m_downloadJob = nullptr;
    std::unique_ptr<ScriptSession> m_session;
};

}  // namespace ts8840::script
