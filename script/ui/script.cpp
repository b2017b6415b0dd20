// The Script Handler page: its controls, the ScriptTab settings with the recent files, and the view of the
// script session (results list, buttons, dialogs).
#include "script/ui/script.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "kit/startup_sequence.h"
#include "pagekit/communication_failure.h"
#include "pagekit/page_job.h"
#include "pagekit/page_text.h"
#include "pagekit/save_file.h"
#include "pagekit/sheet_services.h"
#include "pagekit/ui_services.h"
#include "script/ui/script_dialogs.h"

namespace ts8840::script {

namespace {

constexpr const char* kSelectText = "Select Script...";
constexpr const char* kRecentText = ">";
constexpr const char* kRunScriptText = "Run Script";
constexpr const char* kRunText = "Run";
constexpr const char* kAbortText = "Abort";
constexpr const char* kClearText = "Clear Results";
constexpr const char* kSaveText = "Save Results...";
constexpr const char* kTraceText = "See Trace...";
constexpr const char* kClearRecentText = "Clear Recent Files List";
constexpr const char* kPausedCaption = "Script Message-Script Paused";

constexpr const char* kSelectTitle = "Select Script";
// The filter is passed without conversion, in its pipe-separated form.
constexpr const char* kSelectFilter = "Script Files (*.ksc)|*.ksc|All files (*.*)|*.*||";
constexpr const char* kSelectExtension = "*.txt";
constexpr const char* kSaveTitle = "Save Script Results";
constexpr const char* kSaveFilter = "Text Files (*.txt)|*.txt|All files (*.*)|*.*||";
constexpr const char* kSaveExtension = "*.txt";
constexpr const char* kUnableToSave = "Error - Unable to save results";
// Each saved result line is followed by CR LF.
constexpr const char* kLineEnd = "\r\n";
// How often the list follows the results while a script runs.
constexpr int kRefreshMs = 40;

// Every setting lives under this group, for example "ScriptTab/RecentFileName0" or
// "ScriptTab/FileCount".
constexpr const char* kSettingsGroup = "ScriptTab";
constexpr const char* kNameSetting = "RecentFileName%1";
constexpr const char* kFolderSetting = "RecentFileDirectory%1";
constexpr const char* kCountSetting = "FileCount";
constexpr const char* kWorkingFolderSetting = "WorkingDirectoryScripts";
constexpr const char* kCannotCreateKey = "Error - Cannot create registry key";
constexpr const char* kCannotCreateEntry = "Error - Cannot create registry entry";
constexpr const char* kCannotReadEntry = "Error - Cannot read registry entry";

// The page's texts are Latin-1 constants.
constexpr auto& Latin = pagekit::Text;
// QString::fromStdString reads the bytes as UTF-8.
QString FromText(const std::string& text) {
    return QString::fromStdString(text);
}

// For example, Key("FileCount") gives "ScriptTab/FileCount".
QString Key(const QString& name) {
    return Latin(kSettingsGroup) + QLatin1Char('/') + name;
}

// The folder of a path, in the platform's separators and ending in one.
QString FolderOf(const QString& path) {
    // The folder keeps its trailing separator because Choose appends the file name to it directly.
    // A path with no separator gives an empty folder, since lastIndexOf returns -1.
    const QString native = QDir::toNativeSeparators(path);
    return native.left(native.lastIndexOf(QDir::separator()) + 1);
}

enum class SettingRead { kRead, kCreated, kFailed };

// Reads a value of the group, or creates it with its default when it is missing.
SettingRead ReadSetting(QSettings& settings, const QString& name, const QVariant& fallback, QVariant* value,
                        const char** failure) {
    // A missing key is written with its default and synced at once. After one successful
    // ReadSettings, every key therefore exists.
    const QString key = Key(name);
    if (settings.contains(key)) {
        *value = settings.value(key);
        // A key that exists but yields an invalid QVariant counts as a read failure, not as a
        // missing key.
        if (!value->isValid()) {
            *failure = kCannotReadEntry;
            return SettingRead::kFailed;
        }
        return SettingRead::kRead;
    }
    settings.setValue(key, fallback);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        *failure = kCannotCreateEntry;
        return SettingRead::kFailed;
    }
    *value = fallback;
    return SettingRead::kCreated;
}

}  // namespace

CScript::CScript(pagekit::ISheetServices& sheet, QWidget* parent) : QWidget(parent), m_sheet(sheet) {
    m_select = new QPushButton(Latin(kSelectText));
    m_recent = new QPushButton(Latin(kRecentText));
    // A square button: its width is set to its own height.
    m_recent->setFixedWidth(m_recent->sizeHint().height());
    m_file = new QLineEdit;
    m_file->setReadOnly(true);
    m_run = new QPushButton(Latin(kRunScriptText));
    m_clear = new QPushButton(Latin(kClearText));
    m_save = new QPushButton(Latin(kSaveText));
    m_trace = new QPushButton(Latin(kTraceText));
    m_results = new QListView;
    m_results->setUniformItemSizes(true);
    // Scripts line up their output in columns.
    m_results->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // ResultsChanged starts this timer only when it is idle, so during a run any burst of changes
    // is shown at most once per 40 ms.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &CScript::ShowResults);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_select);
    fileRow->addWidget(m_recent);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_run);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_clear);
    buttonRow->addWidget(m_save);
    buttonRow->addStretch();
    buttonRow->addWidget(m_trace);
    auto* page = new QVBoxLayout(this);
    page->addLayout(fileRow);
    page->addWidget(m_results, 1);
    page->addLayout(buttonRow);

    connect(m_select, &QPushButton::clicked, this, &CScript::OnSelect);
    connect(m_recent, &QPushButton::clicked, this, &CScript::OnRecent);
    connect(m_run, &QPushButton::clicked, this, &CScript::OnRun);
    // m_session is created further down; the lambda reads it only when clicked, by which time it
    // exists.
    connect(m_clear, &QPushButton::clicked, this, [this] { m_session->ClearResults(); });
    connect(m_save, &QPushButton::clicked, this, &CScript::OnSave);
    connect(m_trace, &QPushButton::clicked, this, &CScript::OnTrace);

    // This page is both the session's view and its runner events, so the session reports back
    // through the overrides below.
    IScriptSessionView& view = *this;
    IScriptRunnerEvents& events = *this;
    m_downloadJob = new pagekit::PageJob(this);
    m_session = std::make_unique<ScriptSession>(m_sheet.Kit(), view, events);
    // The model reads the session's results directly, so the session must exist before the model,
    // and the model before setModel.
    m_model = new ScriptResultsModel(m_session->Results(), this);
    m_results->setModel(m_model);
    // The buttons get their first state from the session before the settings are read.
    ControlsChanged(m_session->Controls());
    ReadSettings();
}

CScript::~CScript() {
    m_session->Shutdown();
}

// ---- Settings ----

void CScript::ReadSettings() {
    QSettings& settings = m_sheet.Settings();
    // If the settings cannot be written, nothing is loaded: the recent list and the working folder
    // keep their previous contents.
    if (!settings.isWritable()) {
        ShowError(kCannotCreateKey);
        return;
    }
    RecentScriptFiles::Slots stored;
    const char* failure = nullptr;
    QVariant value;
    // Each slot reads its folder and then its name. The first failure shows its message and stops,
    // leaving the later slots and settings unread.
    for (std::size_t i = 0; i < RecentScriptFiles::kMaxFiles; ++i) {
        const QString index = QString::number(i);
        if (ReadSetting(settings, Latin(kFolderSetting).arg(index), QString(), &value, &failure) ==
            SettingRead::kFailed) {
            ShowError(failure);
            return;
        }
        stored[i].directory = value.toString().toStdString();
        if (ReadSetting(settings, Latin(kNameSetting).arg(index), QString(), &value, &failure) ==
            SettingRead::kFailed) {
            ShowError(failure);
            return;
        }
        stored[i].name = value.toString().toStdString();
    }
    if (ReadSetting(settings, Latin(kCountSetting), 0, &value, &failure) == SettingRead::kFailed) {
        ShowError(failure);
        return;
    }
    bool number = false;
    // A count that is not a number loads as 0 recent files.
    const long long count = value.toLongLong(&number);
    m_recentFiles.Load(stored, number ? count : 0);
    if (ReadSetting(settings, Latin(kWorkingFolderSetting), QString(), &value, &failure) ==
        SettingRead::kFailed) {
        ShowError(failure);
        return;
    }
    m_folder = value.toString();
}

void CScript::WriteRecentFiles() {
    QSettings& settings = m_sheet.Settings();
    // All kMaxFiles slots are written, not just Count of them, so unused slots in the settings are
    // overwritten with what AllSlots holds.
    for (std::size_t i = 0; i < RecentScriptFiles::kMaxFiles; ++i) {
        const QString index = QString::number(i);
        settings.setValue(Key(Latin(kNameSetting).arg(index)), FromText(m_recentFiles.AllSlots()[i].name));
        settings.setValue(Key(Latin(kFolderSetting).arg(index)),
                          FromText(m_recentFiles.AllSlots()[i].directory));
    }
    settings.setValue(Key(Latin(kCountSetting)), static_cast<int>(m_recentFiles.Count()));
    settings.sync();
}

void CScript::WriteFolder() {
    m_sheet.Settings().setValue(Key(Latin(kWorkingFolderSetting)), m_folder);
    m_sheet.Settings().sync();
}

// ---- Choosing a script ----

void CScript::OnSelect() {
    pagekit::FileDialogRequest request;
    request.owner = this;
    request.title = Latin(kSelectTitle);
    request.filter = kSelectFilter;
    request.defaultExtension = Latin(kSelectExtension);
    request.startFolder = m_folder;
    request.overwritePrompt = false;
    const QString path = m_sheet.Ui().OpenFileName(request);
    // A cancelled dialog returns an empty path, and nothing changes.
    if (path.isEmpty()) {
        return;
    }
    Choose(FolderOf(path), QFileInfo(path).fileName(), true);
}

void CScript::Choose(const QString& folder, const QString& name, bool fromDialog) {
    // The working folder is saved on every choice, but the recent list changes only for dialog
    // picks, and it is written only when Add reports a change.
    m_folder = folder;
    WriteFolder();
    m_file->setText(name);
    if (fromDialog && m_recentFiles.Add(name.toStdString(), folder.toStdString())) {
        WriteRecentFiles();
    }
    // The full path is simply folder plus name, which relies on the folder ending in a separator.
    m_session->ScriptChosen(std::filesystem::path((folder + name).toStdString()), fromDialog);
}

void CScript::OnRecent() {
    // The menu is rebuilt on every click. Deleting the previous one is a no-op on the first click,
    // when m_menu is still null.
    delete m_menu;
    m_menu = new QMenu(this);
    for (std::size_t i = 0; i < m_recentFiles.Count(); ++i) {
        // The action captures the index, not the entry; OnRecentPicked checks it again, in case
        // the list has changed before the action fires.
        QAction* entry =
            m_menu->addAction(FromText(m_recentFiles.At(i).name), this, [this, i] { OnRecentPicked(i); });
        // Two scripts of one name in different folders are told apart by the folder.
        entry->setToolTip(FromText(m_recentFiles.At(i).directory + m_recentFiles.At(i).name));
        entry->setStatusTip(entry->toolTip());
    }
    m_menu->setToolTipsVisible(true);
    if (m_recentFiles.Count() > 0) {
        m_menu->addSeparator();
    }
    QAction* clear = m_menu->addAction(Latin(kClearRecentText), this, &CScript::OnClearRecent);
    // With no recent files, the clear action is still shown but disabled.
    clear->setEnabled(m_recentFiles.Count() > 0);
    // The menu opens at the button's top-right corner.
    m_menu->popup(m_recent->mapToGlobal(m_recent->rect().topRight()));
}

void CScript::OnRecentPicked(std::size_t index) {
    if (index >= m_recentFiles.Count()) {
        return;
    }
    const RecentScript& entry = m_recentFiles.At(index);
    Choose(FromText(entry.directory), FromText(entry.name), false);
}

void CScript::OnClearRecent() {
    m_recentFiles.ClearList();
    // Only the count is reset in the settings; the slot entries stay until WriteRecentFiles next
    // overwrites them, and ReadSettings loads none of them while the count is 0.
    m_sheet.Settings().setValue(Key(Latin(kCountSetting)), 0);
    m_sheet.Settings().sync();
}

// ---- Run, abort, save, trace ----

void CScript::OnRun() {
    // The run button doubles as the abort button while a script is running.
    if (m_session->IsRunning()) {
        m_session->Abort();
    } else {
        (void)m_session->Run();
    }
}

void CScript::OnSave() {
    pagekit::FileDialogRequest request;
    request.owner = this;
    request.title = Latin(kSaveTitle);
    request.filter = kSaveFilter;
    request.defaultExtension = Latin(kSaveExtension);
    request.overwritePrompt = true;
    (void)pagekit::SaveWithDialog(m_sheet.Ui(), request, Latin(kUnableToSave),
                                  [this](const pagekit::TextSink& sink, const QString&) {
                                      // The first write that fails stops the save and reports
                                      // kFailed.
                                      for (const std::string& line : m_session->Results().Lines()) {
                                          if (!sink(line) || !sink(kLineEnd)) {
                                              return pagekit::WriteOutcome::kFailed;
                                          }
                                      }
                                      return pagekit::WriteOutcome::kWritten;
                                  });
}

void CScript::OnTrace() {
    m_sheet.ShowTrace(this);
}

// ---- The results list ----

void ScriptResultsModel::Refresh() {
    // A full reset: the view asks again for the row count and every row, so any change to the
    // results list is picked up.
    beginResetModel();
    endResetModel();
}

int ScriptResultsModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_results.Lines().size());
}

QVariant ScriptResultsModel::data(const QModelIndex& index, int role) const {
    // Rows past the current size are answered with an empty value.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    return FromText(m_results.Lines()[static_cast<std::size_t>(index.row())]);
}

void CScript::ShowResults() {
    // Stopping the timer keeps a pending refresh from repeating this work right after a direct
    // call.
    m_refresh.stop();
    m_model->Refresh();
    const int rows = m_model->rowCount();
    if (rows > 0) {
        // The last row is selected and scrolled to, so the list follows the output.
        m_results->setCurrentIndex(m_model->index(rows - 1));
        m_results->scrollToBottom();
    }
}

void CScript::ResultsChanged() {
    // When no script is running, the list updates at once. During a run, a hundred appends within
    // 10 ms still give a single refresh, 40 ms after the first.
    if (!m_session->IsRunning()) {
        ShowResults();
    } else if (!m_refresh.isActive()) {
        m_refresh.start();
    }
}

// ---- The session's view ----

void CScript::ResultsCleared() {
    // All four result notifications funnel into ResultsChanged; since the model rereads the whole
    // list, their text arguments go unused.
    ResultsChanged();
}

void CScript::FirstResultRemoved() {
    ResultsChanged();
}

void CScript::LastResultReplaced(const std::string&, bool) {
    ResultsChanged();
}

void CScript::ResultAppended(const std::string&, bool) {
    ResultsChanged();
}

void CScript::ControlsChanged(const ScriptControls& controls) {
    m_select->setEnabled(controls.selectEnabled);
    // The select button and the recent-files button share one enabled flag.
    m_recent->setEnabled(controls.selectEnabled);
    m_run->setEnabled(controls.runEnabled);
    switch (controls.runText) {
        case RunButtonText::kRunScript:
            m_run->setText(Latin(kRunScriptText));
            break;
        case RunButtonText::kRun:
            m_run->setText(Latin(kRunText));
            break;
        case RunButtonText::kAbort:
            m_run->setText(Latin(kAbortText));
            break;
    }
    m_clear->setEnabled(controls.resultsEnabled);
    m_save->setEnabled(controls.resultsEnabled);
    m_trace->setEnabled(controls.traceEnabled);
}

void CScript::SetSheetLocked(bool locked) {
    m_sheet.SetScriptRunActive(locked);
    // On unlock the list is brought up to date at once, and any pending timed refresh is
    // cancelled.
    if (!locked) {
        ShowResults();
    }
}

void CScript::ShowError(const std::string& text) {
    m_sheet.Ui().ShowError(this, FromText(text));
}

void CScript::CommunicationFailure() {
    pagekit::ShowCommunicationFailure(m_sheet.Ui(), this);
}

bool CScript::ScriptMessageBox(const std::string& prompt) {
    // OK gives true; Cancel, or any other answer, gives false.
    return m_sheet.Ui().Message(this, Latin(kPausedCaption), FromText(prompt), link::MessageIcon::Information,
                                pagekit::MessageButtons::OkCancel) == pagekit::MessageAnswer::Ok;
}

YesNoAnswer CScript::ScriptYesNo(const std::string& prompt) {
    CScriptYesNoDlg dialog(FromText(prompt), this);
    dialog.exec();
    // kAbort, and any result other than yes or no, ends as YesNoAnswer::kAbort.
    switch (dialog.Result()) {
        case CScriptYesNoDlg::kYes:
            return YesNoAnswer::kYes;
        case CScriptYesNoDlg::kNo:
            return YesNoAnswer::kNo;
        case CScriptYesNoDlg::kAbort:
            break;
    }
    return YesNoAnswer::kAbort;
}

std::optional<std::string> CScript::ScriptEntry(const std::string& prompt, const std::string& text) {
    CScriptEntryDlg dialog(FromText(prompt), FromText(text), this);
    // A dialog closed without being accepted gives nullopt rather than the edited text.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Text().toStdString();
}

void CScript::Pause(int milliseconds) {
    // Without an installed m_pause hook, the calling thread sleeps for the whole pause.
    if (m_pause) {
        m_pause(milliseconds);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

bool CScript::RunDownload(const std::function<bool()>& download) {
    // The kit serves one thread at a time: nothing else may use it while the frames go out.
    m_sheet.SetKitWorkerActive(true);
    // The whole page is disabled, so no button can be used while the download is in progress.
    setEnabled(false);
    bool sent = false;
    // When RunAndWait reports false, the download runs here on the calling thread, and its result
    // is what gets returned.
    if (!m_downloadJob->RunAndWait([&sent, &download] { sent = download(); })) {
        sent = download();
    }
    // The page is re-enabled and the kit released in the reverse order of the steps above.
    setEnabled(true);
    m_sheet.SetKitWorkerActive(false);
    return sent;
}

void CScript::Post(const ScriptMessage& message) {
    // The message is copied into the lambda and handled later, through the event loop of the
    // thread this widget belongs to, after Post has returned.
    QMetaObject::invokeMethod(
        this, [this, message] { m_session->Handle(message); }, Qt::QueuedConnection);
}

}  // namespace ts8840::script
