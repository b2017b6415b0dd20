// The "Script Handler" page on a started sheet over the emulated kit: button states, the recent files and
// their menu, every example script run from the page with its dialogs answered, abort (also while a dialog
// is open), compile errors, a script too large, the results list's cap, saving the results and the trace.
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "script/ui/script.h"
#include "script/ui/script_dialogs.h"
#include "script/ui/script_page.h"
#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/support/emulated_kit.h"
#include "tools/ui/trace_dialog.h"

using ts8840::pagekit::MessageAnswer;
using ts8840::pagekit::MessageButtons;
using ts8840::script::CScript;
using ts8840::script::CScriptEntryDlg;
using ts8840::script::CScriptYesNoDlg;
using ts8840::shell::SheetHarness;
using ts8840::shell::SheetHarnessOptions;

namespace {

// The harness is built with the script page as its only page, so that page is tab 0.
constexpr int kScriptTab = 0;
// The limit for one whole run in RunToEnd, download and dialogs included.
constexpr int kRunTimeoutMs = 20000;

// Points the sheet at the emulated kit: the emulator library, the firmware folder and the sleeper
// from the shared test support.
SheetHarnessOptions OnEmulator() {
    SheetHarnessOptions options;
    options.libraryPath = ts8840::testing::EmulatorPath();
    options.firmwareFolder = ts8840::testing::FirmwareFolder();
    options.loaderSleeper = ts8840::testing::KitClockSleeper();
    return options;
}

// Answers the script's own dialogs as they come up, in order: each action looks at the modal window and
// answers it when it is the one it expects.
class DialogAnswerer : public QObject {
public:
    // Polls every 5 ms for a modal dialog to answer. The polling is driven by the event loop, so
    // it only runs while the test spins one (RunToEnd, or a modal dialog's own loop).
    DialogAnswerer() {
        connect(&m_timer, &QTimer::timeout, this, [this] { Check(); });
        m_timer.start(5);
    }
    void Yes() {
        Queue<CScriptYesNoDlg>([](CScriptYesNoDlg* d) { d->YesButton()->click(); });
    }
    void No() {
        Queue<CScriptYesNoDlg>([](CScriptYesNoDlg* d) { d->NoButton()->click(); });
    }
    void AbortYesNo() {
        Queue<CScriptYesNoDlg>([](CScriptYesNoDlg* d) { d->AbortButton()->click(); });
    }
    // Records the text the field started with before replacing it. This lets a test see what a
    // reopened entry dialog proposes, for example the text that was just rejected.
    void Enter(const QString& text) {
        Queue<CScriptEntryDlg>([this, text](CScriptEntryDlg* d) {
            defaults << d->Field()->text();
            d->Field()->setText(text);
            d->OkButton()->click();
        });
    }
    void AbortEntry() {
        Queue<CScriptEntryDlg>([](CScriptEntryDlg* d) { d->AbortButton()->click(); });
    }
    void CloseTrace() {
        Queue<ts8840::tools::CTraceDialog>([](ts8840::tools::CTraceDialog* d) { d->OkButton()->click(); });
    }
    [[nodiscard]] bool Done() const { return m_actions.empty(); }

    QStringList defaults;  // what each value entry started with

private:
    // Wraps an answer into an action that acts only when the active modal widget is a visible
    // Dialog. Otherwise the action answers false and stays queued for the next tick.
    template <typename Dialog>
    void Queue(std::function<void(Dialog*)> answer) {
        m_actions.push_back([answer](QWidget* modal) {
            auto* dialog = qobject_cast<Dialog*>(modal);
            if (dialog == nullptr || !dialog->isVisible()) {
                return false;
            }
            answer(dialog);
            return true;
        });
    }
    // Only the front action is tried on each tick, so answers are given strictly in the order
    // queued. A modal window of another type holds the queue until it closes.
    void Check() {
        if (!m_actions.empty() && m_actions.front()(QApplication::activeModalWidget())) {
            m_actions.pop_front();
        }
    }
    QTimer m_timer;
    // Pending answers. Done() is true once every queued dialog has been answered.
    std::deque<std::function<bool(QWidget*)>> m_actions;
};

// Reads the display text of column 0 of every row, top to bottom.
QStringList Lines(const QListView* list) {
    QStringList lines;
    const QAbstractItemModel* model = list->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        lines << model->data(model->index(i, 0)).toString();
    }
    return lines;
}

int Rows(const QListView* list) {
    return list->model()->rowCount();
}

// Runs the event loop as the program does (QTest::qWaitFor sleeps between its rounds, which would hand the
// page one message per round) until the condition holds; false after the time-out.
bool RunEventLoopUntil(const std::function<bool()>& condition, int timeoutMs) {
    // The condition is checked every millisecond from inside the loop, and a single-shot timer
    // quits after timeoutMs. The answer is the condition evaluated once more after the loop ends,
    // so a run that finishes right at the time-out still counts.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(1);
    loop.exec();
    return condition();
}

}  // namespace

// Each slot gets a fresh started sheet from init and a torn-down one from cleanup, so no test
// depends on the state another leaves.
class TestScript : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statesBeforeAScriptIsChosen();
    void selectScriptRemembersTheFolderAndTheFile();
    void recentFilesHoldNoDuplicateAndSixAtMost();
    void recentMenuPicksAndClears();
    void emptyRecentMenuOffersOnlyAGreyedClear();
    void runsEachExample_data();
    void runsEachExample();
    void theSheetIsLockedWhileAScriptRuns();
    void messageBoxShowsThePromptWithItsCaption();
    void cancelInTheMessageBoxAborts();
    void abortWhileTheEntryDialogIsOpen();
    void entryMessagesAskAgainOrAbort();
    void abortButtonStopsARunningScript();
    void aKitLostWhileItsScriptWaitsIsACommunicationFailure();
    void compileErrorsAreListed();
    void scriptTooLarge();
    void theWindowGoesOnWhileALargeScriptGoesDown();
    void scriptThatCannotBeOpened();
    void dataFileThatCannotBeOpened();
    void resultsKeepTheNewest500Lines();
    void rerunEmptiesTheResultsAndKeepsTheRecentList();
    void clearResultsEmptiesAndDisables();
    void saveResultsWritesEveryLine();
    void seeTraceOpensTheTraceDialog();
    void closingWhileAScriptRunsStopsIt();

private:
    // Null if tab kScriptTab does not hold a CScript page. init checks this once with QVERIFY.
    CScript* Page() const { return qobject_cast<CScript*>(m_harness->Sheet().Page(kScriptTab)); }
    // Paths point into the temporary copy of the examples made by init, so tests can add or delete
    // scripts there freely.
    std::filesystem::path Example(const char* name) const {
        return m_folder.path().toStdString() + "/" + name;
    }
    // Binary mode keeps the "\n" line ends of the source exactly as written.
    std::filesystem::path WriteScript(const char* name, const std::string& source) const {
        const std::filesystem::path path = Example(name);
        std::ofstream(path, std::ios::binary) << source;
        return path;
    }
    // The harness' file dialog answers with the queued name, so the name must be queued before the
    // click that opens it.
    void Choose(const std::filesystem::path& path) {
        m_harness->Ui().QueueFileName(QString::fromStdString(path.string()));
        Page()->SelectButton()->click();
    }
    // Clicks "Run" and waits until the run is over and its last message handled.
    bool RunToEnd() {
        Page()->RunButton()->click();
        return RunEventLoopUntil(
            [this] { return !Page()->Session().IsRunning() && Page()->Session().RunnerFinished(); },
            kRunTimeoutMs);
    }
    QStringList Results() const { return Lines(Page()->ResultsList()); }
    QStringList MessageTexts() const { return m_harness->Ui().MessageTexts(); }

    std::unique_ptr<SheetHarness> m_harness;
    QTemporaryDir m_folder;
};

// The emulator is reset before the harness starts, so no kit state from an earlier test leaks in.
// The page's pause is replaced by a function that returns at once. The recorded UI is cleared
// last, so only what a test itself causes shows up in its messages and requests.
void TestScript::init() {
    kitsim_reset();
    m_harness = std::make_unique<SheetHarness>(OnEmulator(),
                                               ts8840::pagekit::SheetPageList{ts8840::script::ScriptPage()},
                                               ts8840::tools::ShowTraceDialog);
    QVERIFY(m_harness->StartAndWait());
    m_harness->Sheet().Tabs()->setCurrentIndex(kScriptTab);
    QVERIFY(Page() != nullptr);
    Page()->SetPause([](int) {});
    std::filesystem::copy(
        TS8840_EXAMPLES_FOLDER, m_folder.path().toStdString(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    m_harness->Ui().Clear();
}

// The harness goes first, while the emulator it talks to still exists; the emulator is then reset
// for the next test.
void TestScript::cleanup() {
    m_harness.reset();
    kitsim_reset();
}

void TestScript::statesBeforeAScriptIsChosen() {
    CScript* page = Page();
    QVERIFY(page->SelectButton()->isEnabled());
    QVERIFY(page->RecentButton()->isEnabled());
    QVERIFY(!page->RunButton()->isEnabled());
    QCOMPARE(page->RunButton()->text(), QStringLiteral("Run Script"));
    QVERIFY(!page->ClearButton()->isEnabled());
    QVERIFY(!page->SaveButton()->isEnabled());
    QVERIFY(!page->TraceButton()->isEnabled());
    QCOMPARE(page->SelectButton()->text(), QStringLiteral("Select Script..."));
    QCOMPARE(page->RecentButton()->text(), QStringLiteral(">"));
    QCOMPARE(page->ClearButton()->text(), QStringLiteral("Clear Results"));
    QCOMPARE(page->SaveButton()->text(), QStringLiteral("Save Results..."));
    QCOMPARE(page->TraceButton()->text(), QStringLiteral("See Trace..."));
    // The settings were created at initialisation.
    QCOMPARE(m_harness->Settings().value("ScriptTab/FileCount").toInt(), 0);
    QVERIFY(m_harness->Settings().contains("ScriptTab/RecentFileName5"));
    QVERIFY(m_harness->Settings().contains("ScriptTab/RecentFileDirectory5"));
    QVERIFY(m_harness->Settings().contains("ScriptTab/WorkingDirectoryScripts"));
}

void TestScript::selectScriptRemembersTheFolderAndTheFile() {
    Choose(Example("hello.ksc"));
    CScript* page = Page();
    const auto& request = m_harness->Ui().OpenRequests().back();
    QCOMPARE(request.title, QStringLiteral("Select Script"));
    QCOMPARE(request.filter, std::string("Script Files (*.ksc)|*.ksc|All files (*.*)|*.*||"));
    QCOMPARE(request.defaultExtension, QStringLiteral("*.txt"));
    QCOMPARE(page->FileField()->text(), QStringLiteral("hello.ksc"));
    QVERIFY(page->FileField()->isReadOnly());
    QVERIFY(page->RunButton()->isEnabled());
    QCOMPARE(page->RunButton()->text(), QStringLiteral("Run"));
    QVERIFY(!page->SaveButton()->isEnabled());
    const QString folder = m_folder.path() + "/";
    QCOMPARE(m_harness->Settings().value("ScriptTab/WorkingDirectoryScripts").toString(), folder);
    QCOMPARE(m_harness->Settings().value("ScriptTab/RecentFileName0").toString(),
             QStringLiteral("hello.ksc"));
    QCOMPARE(m_harness->Settings().value("ScriptTab/RecentFileDirectory0").toString(), folder);
    QCOMPARE(m_harness->Settings().value("ScriptTab/FileCount").toInt(), 1);
    // The next dialog starts in that folder.
    m_harness->Ui().QueueFileName(QString());
    page->SelectButton()->click();
    QCOMPARE(m_harness->Ui().OpenRequests().back().startFolder, folder);
}

// Choosing a.ksc again adds no entry, and it stays at index 0. The seventh name, g.ksc, drops the
// entry at index 0 and is added at the end. The list therefore keeps the order in which names were
// first chosen, with six at most.
void TestScript::recentFilesHoldNoDuplicateAndSixAtMost() {
    for (const char* name : {"a.ksc", "b.ksc", "c.ksc", "d.ksc", "e.ksc", "f.ksc"}) {
        Choose(WriteScript(name, " stop\n"));
    }
    Choose(Example("a.ksc"));
    QCOMPARE(m_harness->Settings().value("ScriptTab/FileCount").toInt(), 6);
    QCOMPARE(m_harness->Settings().value("ScriptTab/RecentFileName0").toString(), QStringLiteral("a.ksc"));
    Choose(WriteScript("g.ksc", " stop\n"));
    QCOMPARE(m_harness->Settings().value("ScriptTab/FileCount").toInt(), 6);
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        names << m_harness->Settings().value(QStringLiteral("ScriptTab/RecentFileName%1").arg(i)).toString();
    }
    QCOMPARE(names, (QStringList{"b.ksc", "c.ksc", "d.ksc", "e.ksc", "f.ksc", "g.ksc"}));
}

// registers.ksc is run first so that the results list has rows, which shows that a pick from the
// recent menu leaves them alone. "Clear Recent Files List" only sets FileCount to 0; the stored
// names, such as RecentFileName1, stay in the settings.
void TestScript::recentMenuPicksAndClears() {
    Choose(Example("hello.ksc"));
    Choose(Example("registers.ksc"));
    QVERIFY(RunToEnd());
    CScript* page = Page();
    page->RecentButton()->click();
    QMenu* menu = page->RecentMenu();
    QVERIFY(menu != nullptr);
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions[0]->text(), QStringLiteral("hello.ksc"));
    QCOMPARE(actions[1]->text(), QStringLiteral("registers.ksc"));
    QVERIFY(actions[2]->isSeparator());
    QCOMPARE(actions[3]->text(), QStringLiteral("Clear Recent Files List"));
    QVERIFY(actions[3]->isEnabled());
    const int lines = Rows(page->ResultsList());
    actions[0]->trigger();
    QCOMPARE(page->FileField()->text(), QStringLiteral("hello.ksc"));
    QCOMPARE(Rows(page->ResultsList()), lines);  // a recent pick keeps the results
    QCOMPARE(page->RunButton()->text(), QStringLiteral("Run"));
    QCOMPARE(m_harness->Settings().value("ScriptTab/RecentFileName0").toString(),
             QStringLiteral("hello.ksc"));
    actions[3]->trigger();
    QCOMPARE(m_harness->Settings().value("ScriptTab/FileCount").toInt(), 0);
    QCOMPARE(m_harness->Settings().value("ScriptTab/RecentFileName1").toString(),
             QStringLiteral("registers.ksc"));
    menu->close();
}

void TestScript::emptyRecentMenuOffersOnlyAGreyedClear() {
    Page()->RecentButton()->click();
    const QList<QAction*> actions = Page()->RecentMenu()->actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions[0]->text(), QStringLiteral("Clear Recent Files List"));
    QVERIFY(!actions[0]->isEnabled());
    Page()->RecentMenu()->close();
}

// In dialogAnswers, "yes" clicks Yes in a yes/no dialog and any other text is typed into a value
// entry. trace tells whether "See Trace..." must be enabled after the run.
void TestScript::runsEachExample_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("dialogAnswers");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<bool>("trace");

    QTest::newRow("textOutputWithContinuation")
        << "hello.ksc" << QStringList{}
        << QStringList{"Script running...",     "Hello from the kit",    "Counting down: 3 2 1 lift-off",
                       "0xFFFE in hexadecimal", "-2 as a signed number", "1111111111111110 in binary",
                       "0.500 as a fraction",   "Script finished"}
        << false;
    QTest::newRow("loopOverRegistersLeavesATrace")
        << "registers.ksc" << QStringList{}
        << QStringList{"Script running...",    "Register $10 = $A510",
                       "Register $11 = $A511", "Register $12 = $A512",
                       "Register $13 = $A513", "Register $14 = $A514",
                       "Register $15 = $A515", "Register $16 = $A516",
                       "Register $17 = $A517", "Low byte of register $20: $34",
                       "Script finished"}
        << true;
    QTest::newRow("eachDialogAnswered") << "dialogs.ksc" << QStringList{"yes", "0x2A"}
                                        << QStringList{"Script running...", "Header 2 chosen",
                                                       "Level set to 42", "That is $002A", "Script finished"}
                                        << false;
    QTest::newRow("waveWrittenAndReadBack")
        << "wave.ksc" << QStringList{}
        << QStringList{"Script running...", "Opened wav file, sample rate 8000 ,mono,  64 samples",
                       "Samples in ramp.wav: 64", "Sum of the ramp steps: 2016", "Script finished"}
        << false;
    QTest::newRow("textDataFileRead")
        << "text_data.ksc" << QStringList{}
        << QStringList{"Script running...",  "Opened text file, 4 data", "4 gains in gains.txt",
                       "Gain $0010 written", "Gain $0020 written",       "Gain $01F4 written",
                       "Gain $0100 written", "Sum of the gains: $0324",  "Script finished"}
        << true;
}

void TestScript::runsEachExample() {
    QFETCH(QString, script);
    QFETCH(QStringList, dialogAnswers);
    QFETCH(QStringList, results);
    QFETCH(bool, trace);
    DialogAnswerer answerer;
    // Answers are queued before the run because the dialogs are modal and appear while RunToEnd is
    // spinning its event loop.
    for (const QString& answer : dialogAnswers) {
        if (answer == "yes") {
            answerer.Yes();
        } else {
            answerer.Enter(answer);
        }
    }
    Choose(Example(script.toLatin1().constData()));
    QVERIFY(RunToEnd());
    QCOMPARE(Results(), results);
    QVERIFY(answerer.Done());
    CScript* page = Page();
    QCOMPARE(page->RunButton()->text(), QStringLiteral("Run"));
    QVERIFY(page->RunButton()->isEnabled());
    QVERIFY(page->SelectButton()->isEnabled());
    QVERIFY(page->SaveButton()->isEnabled());
    QVERIFY(page->ClearButton()->isEnabled());
    QCOMPARE(page->TraceButton()->isEnabled(), trace);
    // After a run, the current row of the results list is its last line.
    QCOMPARE(page->ResultsList()->currentIndex().row(), Rows(page->ResultsList()) - 1);
}

void TestScript::theSheetIsLockedWhileAScriptRuns() {
    Choose(WriteScript("wait.ksc", " dialog \"Paused\"\n stop\n"));
    bool lockedDuringTheDialog = false;
    // The recorder calls this while the script's message box is up, in the middle of the run. That
    // is the only point at which the locked state can be seen from the test.
    m_harness->Ui().OnMessage([&](const ts8840::pagekit::RecordedMessage&) {
        lockedDuringTheDialog = !m_harness->Sheet().Tabs()->tabBar()->isEnabled() &&
                                !m_harness->Sheet().OptionsButton()->isEnabled() &&
                                !m_harness->Sheet().AboutAction()->isEnabled() &&
                                Page()->RunButton()->text() == QStringLiteral("Abort") &&
                                Page()->RunButton()->isEnabled() && !Page()->SelectButton()->isEnabled() &&
                                !Page()->SaveButton()->isEnabled() && !Page()->TraceButton()->isEnabled();
    });
    QVERIFY(RunToEnd());
    QVERIFY(lockedDuringTheDialog);
    QVERIFY(m_harness->Sheet().Tabs()->tabBar()->isEnabled());
    QVERIFY(m_harness->Sheet().OptionsButton()->isEnabled());
    QVERIFY(m_harness->Sheet().AboutAction()->isEnabled());
}

void TestScript::messageBoxShowsThePromptWithItsCaption() {
    // The script's dialog command fills "%u" with 12. It also shows OK and Cancel and waits for an
    // answer, which the recorded UI gives without any queued one.
    Choose(WriteScript("box.ksc", " dialog \"Value %u\" 12\n stop\n"));
    QVERIFY(RunToEnd());
    const auto& messages = m_harness->Ui().Messages();
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].caption, QStringLiteral("Script Message-Script Paused"));
    QCOMPARE(messages[0].text, QStringLiteral("Value 12"));
    QCOMPARE(messages[0].buttons, MessageButtons::OkCancel);
    QCOMPARE(messages[0].icon, ts8840::link::MessageIcon::Information);
    QCOMPARE(Results().back(), QStringLiteral("Script finished"));
}

void TestScript::cancelInTheMessageBoxAborts() {
    m_harness->Ui().QueueAnswer(MessageAnswer::Cancel);
    Choose(Example("dialogs.ksc"));
    QVERIFY(RunToEnd());
    QCOMPARE(Results(), (QStringList{"Script running...", "Script aborted at line 6"}));
    QCOMPARE(Page()->RunButton()->text(), QStringLiteral("Run"));
    QCOMPARE(kitsim_script_running(), 0);
}

void TestScript::abortWhileTheEntryDialogIsOpen() {
    DialogAnswerer answerer;
    answerer.No();
    answerer.AbortEntry();
    Choose(Example("dialogs.ksc"));
    QVERIFY(RunToEnd());
    QCOMPARE(Results(), (QStringList{"Script running...", "Header 1 kept", "Script aborted at line 13"}));
    QVERIFY(m_harness->Sheet().Tabs()->tabBar()->isEnabled());
    // An abort from a dialog must end only the script; the program is not asked to quit.
    QVERIFY(!m_harness->Ui().QuitRequested());
    QCOMPARE(kitsim_script_running(), 0);
}

void TestScript::entryMessagesAskAgainOrAbort() {
    DialogAnswerer answerer;
    answerer.Yes();
    answerer.Enter("70000");
    answerer.Enter("12a");
    answerer.Enter("$XYZ");
    Choose(Example("dialogs.ksc"));
    QVERIFY(RunToEnd());
    QCOMPARE(answerer.defaults, (QStringList{"100", "70000", "12a"}));
    QCOMPARE(MessageTexts(),
             (QStringList{"The script will now ask two questions", "Error - Value out of range.",
                          "Error - Value must be hexadecimal or integer",
                          "Error - Value must be hexadecimal or integer"}));
    QCOMPARE(m_harness->Ui().Messages()[1].caption, QStringLiteral("Error"));
    QCOMPARE(m_harness->Ui().Messages()[1].icon, ts8840::link::MessageIcon::Stop);
    QCOMPARE(Results(), (QStringList{"Script running...", "Header 2 chosen", "Script aborted at line 13"}));
}

void TestScript::abortButtonStopsARunningScript() {
    Choose(WriteScript("endless.ksc",
                       "n word 0\n device 1\nloop register 1 0 n\n add 1 n\n delay 1\n jmp loop\n"));
    CScript* page = Page();
    page->RunButton()->click();
    // A trace count above three shows that the endless loop is running on the kit before Abort is
    // clicked. The button reads "Abort" only while the run lasts.
    QVERIFY(QTest::qWaitFor([] { return kitsim_trace_count() > 3; }, 5000));
    QCOMPARE(page->RunButton()->text(), QStringLiteral("Abort"));
    page->RunButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return page->Session().RunnerFinished(); }, 5000));
    QVERIFY(Results().back().startsWith(QStringLiteral("Script aborted at line ")));
    QCOMPARE(page->RunButton()->text(), QStringLiteral("Run"));
    QVERIFY(page->TraceButton()->isEnabled());
    QCOMPARE(kitsim_script_running(), 0);
    QVERIFY(!m_harness->Ui().QuitRequested());
}

void TestScript::aKitLostWhileItsScriptWaitsIsACommunicationFailure() {
    // text_data.ksc: 12 download frames, the check after them, the start and the item count are taken; the
    // data block its script waits for is not, nor anything after it. Read time-outs of 50 ms.
    kitsim_set_timeout_scale(0.01);
    // The stop point is set relative to the commands the emulator has already seen during
    // start-up.
    kitsim_set_stop_after(kitsim_commands_seen() + 15);
    Choose(Example("text_data.ksc"));
    QVERIFY(RunToEnd());
    QVERIFY(Page()->Session().Failed());
    QCOMPARE(
        MessageTexts(),
        (QStringList{
            "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program"}));
    QCOMPARE(m_harness->Ui().Messages()[0].icon, ts8840::link::MessageIcon::Stop);
    // A kit that stops answering is fatal: the error box appears and the program is asked to quit,
    // unlike a script abort.
    QVERIFY(m_harness->Ui().QuitRequested());
    QCOMPARE(Results(),
             (QStringList{"Script running...", "Opened text file, 4 data", "4 gains in gains.txt"}));
}

void TestScript::compileErrorsAreListed() {
    // Compiling fails, so nothing is downloaded or run. Only the errors are listed, each with its
    // source line, and the trace stays disabled.
    Choose(WriteScript("bad.ksc", " foo\n endif\n stop\n"));
    QVERIFY(RunToEnd());
    QCOMPARE(Results(), (QStringList{"Line 1: Error unrecognised command",
                                     "Line 2: Error endif/endwhile without matching if/while"}));
    QVERIFY(Page()->SaveButton()->isEnabled());
    QVERIFY(Page()->ClearButton()->isEnabled());
    QVERIFY(!Page()->TraceButton()->isEnabled());
    QCOMPARE(kitsim_script_running(), 0);
}

void TestScript::scriptTooLarge() {
    std::string source = "x word 0\n";
    // 4097 copy commands after the declaration are more than the kit takes. The run stops before
    // "Script running..." is ever shown.
    for (int i = 0; i < 4097; ++i) {
        source += " copy 1 x\n";
    }
    Choose(WriteScript("large.ksc", source));
    QVERIFY(RunToEnd());
    QCOMPARE(Results(), QStringList{"Error Script too large"});
    QVERIFY(Page()->SaveButton()->isEnabled());
}

// 4000 commands take half a second on the wire: the download runs off the window's thread, so a timer of
// the window fires meanwhile, and the run then goes on as ever.
void TestScript::theWindowGoesOnWhileALargeScriptGoesDown() {
    std::string source = "x word 0\n";
    for (int i = 0; i < 4000; ++i) {
        source += " copy 1 x\n";
    }
    source += " disp \"done %d\" x\n stop\n";
    Choose(WriteScript("long.ksc", source));
    // The wire model slows the download down enough for the window's timer to fire during it.
    kitsim_set_wire_model(1, -1);
    int ticks = 0;
    bool sawDownload = false;
    QTimer timer;
    // Counts ticks to prove the window's event loop keeps running during the download. The page
    // being disabled at some tick shows that the download was in progress then.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        sawDownload |= !Page()->isEnabled();
    });
    timer.start(5);
    QVERIFY(RunToEnd());
    timer.stop();
    QVERIFY(sawDownload);
    QVERIFY(ticks > 0);
    QCOMPARE(Results(), (QStringList{"Script running...", "done 1", "Script finished"}));
    QVERIFY(Page()->isEnabled());
    // No error box may appear, so the slow download counts as a normal run.
    QCOMPARE(MessageTexts(), QStringList());
}

void TestScript::scriptThatCannotBeOpened() {
    const std::filesystem::path path = WriteScript("gone.ksc", " stop\n");
    Choose(path);
    // The file is removed after choosing, so the failure comes from opening it at run time.
    std::filesystem::remove(path);
    QVERIFY(RunToEnd());
    QCOMPARE(MessageTexts(), QStringList{"Error - Unable to open file"});
    QCOMPARE(m_harness->Ui().Messages()[0].caption, QStringLiteral("Error"));
    QCOMPARE(Page()->RunButton()->text(), QStringLiteral("Run"));
}

void TestScript::dataFileThatCannotBeOpened() {
    // The script compiles and starts, but its data file is missing. The run ends with that error,
    // without a trace and with the sheet unlocked again.
    Choose(WriteScript("nofile.ksc", "n word 0\n fopenr \"missing.txt\" \"%d\" n\n stop\n"));
    QVERIFY(RunToEnd());
    QCOMPARE(Results(), (QStringList{"Script running...", "Error: Unable to open file: missing.txt"}));
    QVERIFY(!Page()->TraceButton()->isEnabled());
    QVERIFY(m_harness->Sheet().Tabs()->tabBar()->isEnabled());
}

void TestScript::resultsKeepTheNewest500Lines() {
    Choose(WriteScript("many.ksc",
                       "n word 0\n while n < 600\n disp \"line %u\" n\n add 1 n\n endwhile\n stop\n"));
    QVERIFY(RunToEnd());
    const QStringList lines = Results();
    QCOMPARE(lines.size(), 500);
    QCOMPARE(lines.front(), QStringLiteral("line 101"));
    QCOMPARE(lines[498], QStringLiteral("line 599"));
    QCOMPARE(lines.back(), QStringLiteral("Script finished"));
}

void TestScript::rerunEmptiesTheResultsAndKeepsTheRecentList() {
    Choose(Example("hello.ksc"));
    Choose(Example("registers.ksc"));
    QVERIFY(RunToEnd());
    // Running twice leaves the 11 lines of one run of registers.ksc, not 22. Running again also
    // does not add a duplicate entry to the recent list.
    QVERIFY(RunToEnd());
    QCOMPARE(Results().size(), 11);
    QCOMPARE(Results().front(), QStringLiteral("Script running..."));
    QCOMPARE(m_harness->Settings().value("ScriptTab/FileCount").toInt(), 2);
    QCOMPARE(m_harness->Settings().value("ScriptTab/RecentFileName1").toString(),
             QStringLiteral("registers.ksc"));
}

void TestScript::clearResultsEmptiesAndDisables() {
    Choose(Example("hello.ksc"));
    QVERIFY(RunToEnd());
    // Clearing disables Clear and Save, because there is nothing left to clear or save, while Run
    // stays available.
    Page()->ClearButton()->click();
    QCOMPARE(Rows(Page()->ResultsList()), 0);
    QVERIFY(!Page()->ClearButton()->isEnabled());
    QVERIFY(!Page()->SaveButton()->isEnabled());
    QVERIFY(Page()->RunButton()->isEnabled());
}

void TestScript::saveResultsWritesEveryLine() {
    Choose(Example("registers.ksc"));
    QVERIFY(RunToEnd());
    const QString path = m_folder.filePath("results.txt");
    m_harness->Ui().QueueFileName(path);
    Page()->SaveButton()->click();
    const auto& request = m_harness->Ui().SaveRequests().back();
    QCOMPARE(request.title, QStringLiteral("Save Script Results"));
    QCOMPARE(request.filter, std::string("Text Files (*.txt)|*.txt|All files (*.*)|*.*||"));
    QCOMPARE(request.defaultExtension, QStringLiteral("*.txt"));
    QVERIFY(request.overwritePrompt);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Every line is written with "\r\n" after it, the last one included.
    QCOMPARE(
        file.readAll(),
        QByteArray(
            "Script running...\r\nRegister $10 = $A510\r\nRegister $11 = $A511\r\nRegister $12 = $A512\r\n"
            "Register $13 = $A513\r\nRegister $14 = $A514\r\nRegister $15 = $A515\r\n"
            "Register $16 = $A516\r\nRegister $17 = $A517\r\nLow byte of register $20: $34\r\n"
            "Script finished\r\n"));
    // Saving into a folder that does not exist fails and shows an error box instead of writing
    // anything.
    m_harness->Ui().QueueFileName(m_folder.filePath("missing/results.txt"));
    Page()->SaveButton()->click();
    QCOMPARE(MessageTexts(), QStringList{"Error - Unable to save results"});
}

void TestScript::seeTraceOpensTheTraceDialog() {
    Choose(Example("registers.ksc"));
    QVERIFY(RunToEnd());
    QVERIFY(Page()->TraceButton()->isEnabled());
    DialogAnswerer answerer;
    // The trace dialog is modal, so its answer is queued before the click. Done() then proves that
    // the dialog really opened and was closed.
    answerer.CloseTrace();
    Page()->TraceButton()->click();
    QVERIFY(answerer.Done());
    QVERIFY(!m_harness->Ui().QuitRequested());
}

void TestScript::closingWhileAScriptRunsStopsIt() {
    // The script loops forever on the kit. Destroying the harness in the middle of the run must
    // leave no script running on the emulator.
    Choose(WriteScript("endless.ksc", "loop delay 1\n jmp loop\n"));
    Page()->RunButton()->click();
    QVERIFY(QTest::qWaitFor([] { return kitsim_script_running() == 1; }, 5000));
    m_harness.reset();
    QCOMPARE(kitsim_script_running(), 0);
}

QTEST_MAIN(TestScript)
#include "tst_script.moc"
