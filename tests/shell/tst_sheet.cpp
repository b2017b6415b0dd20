// The main sheet on the emulated kit: start-up with and without the Hardware Reset prompt, every
// start-up failure, the title, the resize rule of the tall pages, its own buttons and keys.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/standard_pages.h"
#include "kit/kit_interface.h"
#include "shell/hardware_reset_dlg.h"
#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"
#include "tests/support/emulated_kit.h"
#include "tools/ui/trace_dialog.h"

using ts8840::app::StandardPages;
using ts8840::link::MessageIcon;
using ts8840::shell::SheetHarness;
using ts8840::shell::SheetHarnessOptions;
using ts8840::testing::EmulatedKitSession;
using ts8840::testing::OnEmulator;
using ts8840::tools::ShowTraceDialog;

namespace {

// Expected both when the library cannot be loaded and when it lacks one of its entry points.
const QString kConnection =
    QStringLiteral("Error - Unable to open connection to KT5120 kit\nPlease check connections and retry");

}  // namespace

// Same pattern as the options tests: one harness per test, with the emulator reset before and
// after each test and each data row.
class TestSheet : public QObject {
    Q_OBJECT

private slots:
    void init() { kitsim_reset(); }
    void cleanup() { kitsim_reset(); }

    void startup_data();
    void startup();
    void startupFailure_data();
    void startupFailure();
    void abortInResetPromptEndsTheProgram();
    void destroyingWhilePollingStopsThePoll();
    void title_data();
    void title();
    void resizeRule_data();
    void resizeRule();
    void everyPageFitsItsHeight();
    void pagesComeFromTheList();
    void ownButtons();
    void scriptRunDisablesTabsOptionsAndAbout();
    void enterAndEscapeCloseNothing();
    void closeEndsTheProgram();
};

// silentPolls is how many boot polls the loader leaves unanswered, bootVersion what it answers
// with; 0 silent polls means no prompt, while 3 are enough to bring up the Hardware Reset prompt.
void TestSheet::startup_data() {
    QTest::addColumn<int>("silentPolls");
    QTest::addColumn<int>("bootVersion");
    QTest::addColumn<bool>("promptShown");
    QTest::newRow("loader answers the first poll: no prompt") << 0 << 1 << false;
    QTest::newRow("loader answering E2 is accepted like E1") << 0 << 2 << false;
    QTest::newRow("loader silent for 3 polls: prompt shown, then gone") << 3 << 1 << true;
}

// Before Start the title carries " EVAL"; while polling, the content and About are disabled, and
// once start-up ends the prompt is destroyed, the firmware runs, and the progress dialog is
// hidden.
void TestSheet::startup() {
    QFETCH(int, silentPolls);
    QFETCH(int, bootVersion);
    QFETCH(bool, promptShown);
    kitsim_set_boot_silent_polls(silentPolls);
    kitsim_set_boot_version(bootVersion);
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    auto& sheet = harness.Sheet();
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Target Device Setup and Operation EVAL"));

    QVERIFY(harness.Start());
    QVERIFY(!sheet.Content()->isEnabled());
    QVERIFY(!sheet.AboutAction()->isEnabled());
    QVERIFY(sheet.IsPolling());
    bool sawPrompt = false;
    bool promptUsable = true;
    bool sheetEnabledUnderPrompt = false;
    // The lambda runs on every check for up to 20 seconds, so it samples the prompt each time; &=
    // and |= make a single bad sample fail the checks that follow.
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (auto* prompt = sheet.HardwareResetDialog(); prompt != nullptr && prompt->isVisible()) {
                sawPrompt = true;
                promptUsable &= prompt->isEnabled() && prompt->AbortButton()->isEnabled();
                sheetEnabledUnderPrompt |= sheet.Content()->isEnabled();
            }
            return harness.StartupFinished();
        },
        20000));

    // Start-up has already finished, so a zero wait just reports its result.
    QVERIFY(harness.WaitForStartup(0));
    QCOMPARE(sawPrompt, promptShown);
    QVERIFY(promptUsable);
    QVERIFY(!sheetEnabledUnderPrompt);
    QVERIFY(sheet.HardwareResetDialog() == nullptr);
    QVERIFY(sheet.Content()->isEnabled());
    QVERIFY(sheet.AboutAction()->isEnabled());
    QVERIFY(sheet.IsStarted());
    QVERIFY(!sheet.IsPolling());
    QCOMPARE(kitsim_firmware_running(), 1);
    QVERIFY(!sheet.FirmwareProgressDialog()->isVisible());
    QCOMPARE(sheet.FirmwareProgressDialog()->windowTitle(), QStringLiteral("KT5120 initialization..."));
    // The sample firmware has 3 sections: 10 for the stub, then 90 / 4 per section, then the end.
    QCOMPARE(sheet.FirmwareProgressDialog()->Positions(), (std::vector<int>{0, 10, 32, 54, 76, 100}));
    QCOMPARE(harness.Ui().MessageTexts(), QStringList());
    QVERIFY(!harness.Ui().QuitRequested());
    // The start-up sends no clock.
    QCOMPARE(kitsim_bus_clock(), -1);
}

// A missing library or a library lacking an entry point makes Start itself refuse, while a missing
// firmware file is accepted by Start and fails later; each row ends with the one message and quit
// code 2.
void TestSheet::startupFailure_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("firmwareMissing");
    QTest::addColumn<bool>("startAccepted");
    QTest::addColumn<QString>("message");
    const QString emulator = QString::fromStdString(ts8840::testing::EmulatorPath());
    QTest::newRow("library missing") << QStringLiteral("/nonexistent/libftd2xx.so") << false << false
                                     << kConnection;
    QTest::newRow("library without one of its entry points")
        << QString::fromStdString(ts8840::testing::EmulatorWithoutCyclePortPath()) << false << false
        << kConnection;
    QTest::newRow("firmware file missing")
        << emulator << true << true << QStringLiteral("Error - Unable to open Firmware file");
}

// The spy shows startupFinished fires exactly once, with false, even when Start refused at once.
void TestSheet::startupFailure() {
    QFETCH(QString, library);
    QFETCH(bool, firmwareMissing);
    QFETCH(bool, startAccepted);
    QFETCH(QString, message);
    // Made for each row but used only when the firmware is to be missing; it is removed when the
    // test ends.
    QTemporaryDir emptyFolder;
    SheetHarnessOptions options = OnEmulator();
    options.libraryPath = library.toStdString();
    if (firmwareMissing) {
        options.firmwareFolder = emptyFolder.path().toStdString();
    }
    SheetHarness harness(options, StandardPages(), ShowTraceDialog);
    QSignalSpy finished(&harness.Sheet(), &ts8840::shell::CTS8840Sheet::startupFinished);

    QCOMPARE(harness.Start(), startAccepted);
    QVERIFY(!harness.WaitForStartup());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(harness.Ui().MessageTexts(), QStringList{message});
    QCOMPARE(harness.Ui().Messages().front().caption, QStringLiteral("Error"));
    QVERIFY(harness.Ui().Messages().front().icon == MessageIcon::Stop);
    QCOMPARE(harness.Ui().QuitCodes(), std::vector<int>{2});
    QVERIFY(!harness.Sheet().Content()->isEnabled());
}

// The loader is set to stay silent, so the Hardware Reset prompt comes up and stays; Abort in it
// asks to quit with code 2 and shows no message box.
void TestSheet::abortInResetPromptEndsTheProgram() {
    kitsim_set_boot_silent_polls(-1);
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.Start());
    QTRY_VERIFY_WITH_TIMEOUT(harness.Sheet().HardwareResetDialog() != nullptr, 5000);
    auto* prompt = harness.Sheet().HardwareResetDialog();
    QVERIFY(prompt->isVisible());
    QVERIFY(!prompt->isModal());
    QCOMPARE(prompt->findChild<QLabel*>()->text(),
             QStringLiteral("Please press and release Reset button SW1"));
    QCOMPARE(prompt->AbortButton()->text(), QStringLiteral("Abort"));

    QTest::mouseClick(prompt->AbortButton(), Qt::LeftButton);
    QCOMPARE(harness.Ui().QuitCodes(), std::vector<int>{2});
    QCOMPARE(harness.Ui().MessageTexts(), QStringList());
}

// Destroying the harness while the loader is still being polled must stop the polling: the count
// taken right after destruction must still hold 600 ms later.
void TestSheet::destroyingWhilePollingStopsThePoll() {
    kitsim_set_boot_silent_polls(-1);
    auto harness = std::make_unique<SheetHarness>(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness->Start());
    QTRY_VERIFY_WITH_TIMEOUT(harness->Sheet().HardwareResetDialog() != nullptr, 5000);
    QVERIFY(harness->Sheet().IsPolling());
    // Two polls prove the polling repeats before the harness is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(kitsim_boot_polls() >= 2, 5000);

    harness.reset();
    const std::int64_t polls = kitsim_boot_polls();
    QTest::qWait(600);
    QCOMPARE(kitsim_boot_polls(), polls);
}

// A name of 8 characters appears whole; a null QString gives an empty name, and the title then
// drops the name part.
void TestSheet::title_data() {
    QTest::addColumn<QString>("kitName");
    QTest::addColumn<QString>("title");
    QTest::newRow("with a kit name")
        << QStringLiteral("BENCH1")
        << QStringLiteral("Target Device Setup and Operation            KT5120 Name:BENCH1");
    QTest::newRow("with an 8-character name")
        << QStringLiteral("ABCDEFGH")
        << QStringLiteral("Target Device Setup and Operation            KT5120 Name:ABCDEFGH");
    QTest::newRow("without a kit name") << QString() << QStringLiteral("Target Device Setup and Operation");
}

void TestSheet::title() {
    QFETCH(QString, kitName);
    QFETCH(QString, title);
    // Set before start-up, since the sheet reads the name then.
    kitsim_set_kit_name(kitName.toLatin1().constData());
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    QCOMPARE(harness.Sheet().windowTitle(), title);
}

// Tabs 1 and 2 are the tall pages: entering one from a normal tab grows the sheet by 148, leaving
// one shrinks it by 148, and moving between two of the same kind keeps the height, e.g. 3 to 2
// grows by 148 and 0 to 4 keeps it.
void TestSheet::resizeRule_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("growth");
    QTest::newRow("0 to 1 grows by 148") << 0 << 1 << 148;
    QTest::newRow("1 to 2 keeps the size") << 1 << 2 << 0;
    QTest::newRow("2 to 5 shrinks by 148") << 2 << 5 << -148;
    QTest::newRow("1 to 0 shrinks by 148") << 1 << 0 << -148;
    QTest::newRow("3 to 2 grows by 148") << 3 << 2 << 148;
    QTest::newRow("0 to 4 keeps the size") << 0 << 4 << 0;
}

void TestSheet::resizeRule() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, growth);
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    auto& sheet = harness.Sheet();
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    const int normalHeight = sheet.height();
    sheet.Tabs()->setCurrentIndex(from);
    // Checked straight after the tab change, so the resize must happen during setCurrentIndex, not
    // later.
    QCOMPARE(sheet.height(), normalHeight + (from == 1 || from == 2 ? 148 : 0));
    // Lets pending layout events run, so the button positions measured next belong to the current
    // height.
    QTest::qWait(0);
    const int height = sheet.height();
    const int closeTop = sheet.CloseButton()->mapTo(&sheet, QPoint(0, 0)).y();
    const int optionsTop = sheet.OptionsButton()->mapTo(&sheet, QPoint(0, 0)).y();

    sheet.Tabs()->setCurrentIndex(to);
    QCOMPARE(sheet.height(), height + growth);
    // The buttons under the tabs move with the sheet's bottom edge.
    QTRY_COMPARE(sheet.CloseButton()->mapTo(&sheet, QPoint(0, 0)).y(), closeTop + growth);
    QCOMPARE(sheet.OptionsButton()->mapTo(&sheet, QPoint(0, 0)).y(), optionsTop + growth);
}

// On each tab, the page may not be shorter than its minimumSizeHint; QTRY gives the layout time to
// settle, and a failure names the tab.
void TestSheet::everyPageFitsItsHeight() {
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    auto& sheet = harness.Sheet();
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    for (int i = 0; i < sheet.Tabs()->count(); ++i) {
        sheet.Tabs()->setCurrentIndex(i);
        QWidget* page = sheet.Page(i);
        QTRY_VERIFY2(page->height() >= page->minimumSizeHint().height(),
                     qPrintable(sheet.Tabs()->tabText(i) + QStringLiteral(" is squeezed")));
    }
}

// Each entry gives the tab title, whether the page is tall, and a factory that gets the sheet's
// services and returns the page; a null factory still gives a page, as Page(2) shows.
void TestSheet::pagesComeFromTheList() {
    QLabel* built = nullptr;
    ts8840::pagekit::SheetPageList pages{
        {QStringLiteral("First"), false,
         [&built](ts8840::pagekit::ISheetServices&) -> QWidget* {
             return built = new QLabel(QStringLiteral("1"));
         }},
        {QStringLiteral("Tall one"), true, nullptr},
        {QStringLiteral("Last"), false, nullptr},
    };
    SheetHarness harness(OnEmulator(), pages);
    auto& sheet = harness.Sheet();
    QCOMPARE(sheet.Tabs()->count(), 3);
    QCOMPARE(sheet.Tabs()->tabText(1), QStringLiteral("Tall one"));
    QCOMPARE(sheet.Page(0), built);
    QVERIFY(sheet.Page(2) != nullptr);
    const int normalHeight = sheet.height();
    sheet.Tabs()->setCurrentIndex(1);
    // Only the entry marked tall grows the sheet, by the same 148 as the standard tall pages.
    QCOMPARE(sheet.height(), normalHeight + 148);
    sheet.Tabs()->setCurrentIndex(2);
    QCOMPARE(sheet.height(), normalHeight);

    // Without a tall page the sheet keeps one height.
    SheetHarness flat(OnEmulator(), {{QStringLiteral("Only"), false, nullptr}});
    // With no tall entry the sheet stays at its minimum height.
    QCOMPARE(flat.Sheet().height(), flat.Sheet().minimumHeight());
}

// Checks the tab titles in order, tab 0 chosen, the texts of Close, Options and About with F1, the
// row layout, the hidden Write All controls, and what their clicks do.
void TestSheet::ownButtons() {
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    auto& sheet = harness.Sheet();
    QStringList titles;
    for (int i = 0; i < sheet.Tabs()->count(); ++i) {
        titles << sheet.Tabs()->tabText(i);
    }
    QCOMPARE(titles, (QStringList{"H-WIRE Control", "H-WIRE Ctrl Ext.1", "H-WIRE Ctrl Ext.2",
                                  "Function Image Load", "Program Serial Memory", "Script Handler"}));
    QCOMPARE(sheet.Tabs()->currentIndex(), 0);
    QCOMPARE(sheet.CloseButton()->text(), QStringLiteral("Close"));
    QCOMPARE(sheet.OptionsButton()->text(), QStringLiteral("Options"));
    QCOMPARE(sheet.AboutAction()->text(), QStringLiteral("&About TS8840..."));
    QCOMPARE(sheet.AboutAction()->shortcut(), QKeySequence(Qt::Key_F1));
    QVERIFY(sheet.CloseButton()->isVisible());
    QVERIFY(sheet.OptionsButton()->isVisible());
    // "Options" sits left of "Close", 7 pixels apart, on the same row.
    QCOMPARE(sheet.OptionsButton()->geometry().right() + 1 + 7, sheet.CloseButton()->geometry().left());
    QCOMPARE(sheet.OptionsButton()->y(), sheet.CloseButton()->y());

    QCOMPARE(sheet.WriteAllButton()->text(), QStringLiteral("Write All"));
    QCOMPARE(sheet.AutoWriteBox()->text(), QStringLiteral("Auto Write"));
    QVERIFY(!sheet.WriteAllButton()->isVisible());
    QVERIFY(!sheet.AutoWriteBox()->isVisible());
    sheet.ShowWriteAllControls(true);
    QVERIFY(sheet.WriteAllButton()->isVisible());
    QVERIFY(sheet.AutoWriteBox()->isVisible());
    // Write All spans x 12 to 111, and Auto Write starts at 115, so they stand 3 pixels apart.
    QTRY_COMPARE(sheet.WriteAllButton()->mapTo(&sheet, QPoint(0, 0)).x(), 12);
    QCOMPARE(sheet.WriteAllButton()->width(), 100);
    QCOMPARE(sheet.AutoWriteBox()->mapTo(&sheet, QPoint(0, 0)).x(), 115);
    QCOMPARE(sheet.AutoWriteBox()->width(), 100);

    // "Write All" shows the wait cursor for its handler and does nothing else.
    kitsim_clear_host_bytes();
    QTest::mouseClick(sheet.WriteAllButton(), Qt::LeftButton);
    // Shown once, and a depth of 0 means the wait cursor was restored after the handler.
    QCOMPARE(harness.Ui().WaitCursorCount(), 1);
    QCOMPARE(harness.Ui().WaitCursorDepth(), 0);
    QCOMPARE(kitsim_host_bytes(nullptr, 0), std::size_t{0});
    QTest::mouseClick(sheet.AutoWriteBox(), Qt::LeftButton);
    QCOMPARE(kitsim_host_bytes(nullptr, 0), std::size_t{0});
    QCOMPARE(harness.Ui().MessageTexts(), QStringList());
    QVERIFY(!harness.Ui().QuitRequested());

    // Turning the details flag off hides the Options button.
    sheet.SetDetailsFlag(false);
    QVERIFY(!sheet.OptionsButton()->isVisible());
}

// On the Script Handler tab (index 5), an active script run disables the tab bar, Options and
// About, keeps the page and Close usable, and ending the run enables them again.
void TestSheet::scriptRunDisablesTabsOptionsAndAbout() {
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    auto& sheet = harness.Sheet();
    sheet.Tabs()->setCurrentIndex(5);
    sheet.SetScriptRunActive(true);
    QVERIFY(!sheet.Tabs()->tabBar()->isEnabled());
    QVERIFY(!sheet.OptionsButton()->isEnabled());
    QVERIFY(!sheet.AboutAction()->isEnabled());
    // The page of the running script stays usable, and so does "Close".
    QVERIFY(sheet.Page(5)->isEnabled());
    QVERIFY(sheet.CloseButton()->isEnabled());
    sheet.SetScriptRunActive(false);
    QVERIFY(sheet.Tabs()->tabBar()->isEnabled());
    QVERIFY(sheet.OptionsButton()->isEnabled());
    QVERIFY(sheet.AboutAction()->isEnabled());
}

// Return, Enter and Escape are sent to the sheet, to a line edit on the first page, and to Close;
// none may close the sheet, ask to quit, show a message, or send anything to the kit.
void TestSheet::enterAndEscapeCloseNothing() {
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    auto& sheet = harness.Sheet();
    sheet.activateWindow();
    // Key clicks reach the focused widget only while the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&sheet));
    auto* field = sheet.Page(0)->findChild<QLineEdit*>(QStringLiteral("writeAddress"));
    QVERIFY(field != nullptr);
    kitsim_clear_host_bytes();
    // The casts give the initializer list a single element type.
    for (QWidget* target : {static_cast<QWidget*>(&sheet), static_cast<QWidget*>(field),
                            static_cast<QWidget*>(sheet.CloseButton())}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QTest::keyClick(target, Qt::Key_Escape);
    }
    QVERIFY(sheet.isVisible());
    QVERIFY(!harness.Ui().QuitRequested());
    QCOMPARE(harness.Ui().MessageTexts(), QStringList());
    QCOMPARE(kitsim_host_bytes(nullptr, 0), std::size_t{0});
}

// Close asks to quit with code 0; clearing the recorded quits lets the second check see only what
// the window's close does.
void TestSheet::closeEndsTheProgram() {
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    QTest::mouseClick(harness.Sheet().CloseButton(), Qt::LeftButton);
    QCOMPARE(harness.Ui().QuitCodes(), std::vector<int>{0});
    harness.Ui().Clear();
    // The window's own close button does the same.
    harness.Sheet().close();
    QCOMPARE(harness.Ui().QuitCodes(), std::vector<int>{0});
}

// Same entry point as the other test files; the moc include is needed for the Q_OBJECT class
// declared here.
QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
