// The program window around its pages: a maximised or user-sized window keeps its size across tab
// changes, the window never grows past its screen, its place and tab come back at the next start,
// the status bar states the last action, the activity log lists the kit's operations, and closing
// while a script runs asks first.
#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/standard_pages.h"
#include "image/ui/image.h"
#include "kit/kit_interface.h"
#include "pagekit/recording_ui_services.h"
#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"
#include "tests/support/emulated_kit.h"
#include "tools/ui/hwire_control.h"
#include "tools/ui/hwire_control_ext.h"
#include "tools/ui/trace_dialog.h"

using ts8840::app::StandardPages;
using ts8840::pagekit::MessageAnswer;
using ts8840::pagekit::MessageButtons;
using ts8840::pagekit::RecordingUiServices;
using ts8840::shell::CTS8840Sheet;
using ts8840::shell::SheetHarness;
using ts8840::testing::OnEmulator;

namespace {

// Folder of example image files, taken from the TS8840_EXAMPLE_IMAGES build definition; the load
// test appends "/demo_image.h" to it.
const QString kExamples = QStringLiteral(TS8840_EXAMPLE_IMAGES);
// Tab indices the tests pass to Tabs()->setCurrentIndex and Page(): the register control page, the
// first extension table page, and the image page. kExt1 + 1 in the tab lists is simply the tab
// after kExt1.
constexpr int kHwireControl = 0;
constexpr int kExt1 = 1;
constexpr int kImagePage = 3;

// A sheet that is built but not started, on settings of the test's own.
struct BuiltSheet {
    // Members are built in declaration order, so kit and ui exist before sheet receives references
    // to them. Moving sheet above them would hand it references to objects not yet constructed.
    // The sheet is only built here; each test shows or closes it itself.
    explicit BuiltSheet(QSettings& settings) : sheet(kit, ui, settings, StandardPages(), {}) {}
    ts8840::kit::CKitInterface kit;
    RecordingUiServices ui;
    CTS8840Sheet sheet;
};

// QRect::bottom() is top + height - 1, the last pixel row inside the available area. That is why
// the button check allows one pixel more for a point taken at the button's height.
int ScreenBottom(const QWidget& widget) {
    return widget.screen()->availableGeometry().bottom();
}

// The time, header, direction, width, address and data of a log line, as a pattern.
QRegularExpression LogLine(const QString& rest) {
    // Anchored at both ends. The fixed prefix matches an hh:mm:ss.mmm time followed by two spaces.
    // rest is itself a pattern, so callers write a literal $ as \\$; for example "header 1  write
    // 8-bit  \\$1F  \\$A5  GAIN_CTRL" matches a whole log line and nothing longer.
    return QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  ") + rest +
                              QStringLiteral("$"));
}

}  // namespace

class TestWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function. The temporary folder lives as long as the test
    // object, so each test reuses the same window.ini, and clear() stops a tab, size or dock state
    // saved by an earlier test from being restored in the next one.
    void init() {
        kitsim_reset();
        QVERIFY(m_settingsFolder.isValid());
        m_settings = std::make_unique<QSettings>(m_settingsFolder.filePath(QStringLiteral("window.ini")),
                                                 QSettings::IniFormat);
        m_settings->clear();
    }
    // The settings object is released before the emulated kit is reset, mirroring init in reverse.
    void cleanup() {
        m_settings.reset();
        kitsim_reset();
    }

    void windowNeverTallerThanItsScreen();
    void sizedWindowKeepsItsSizeAcrossTabs_data();
    void sizedWindowKeepsItsSizeAcrossTabs();
    void placeAndTabComeBackAtTheNextStart_data();
    void placeAndTabComeBackAtTheNextStart();
    void statusBarAndLogAfterWriteReadAndLoad();
    void logListsATableRun();
    void eventLoopBlocksWithTheWireModel();
    void closingWhileAScriptRunsAsksFirst_data();
    void closingWhileAScriptRunsAsksFirst();

private:
    // One folder for the whole run, removed when the test object is destroyed; init fails the test
    // if it could not be created.
    QTemporaryDir m_settingsFolder;
    // Recreated in every init, so each BuiltSheet in a test sees the file as the previous sheet in
    // that same test left it.
    std::unique_ptr<QSettings> m_settings;
};

// Shows the sheet and visits tabs in a fixed order. After each change it checks that the frame
// height fits the screen's available height, and that the bottom edges of Close and Options lie
// within the available area.
void TestWindow::windowNeverTallerThanItsScreen() {
    // Run under any screen: with a small one (1.5x scaling on a 1000-pixel screen) the tall pages
    // scroll, and "Options" and "Close" stay on the screen.
    BuiltSheet built(*m_settings);
    CTS8840Sheet& sheet = built.sheet;
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    for (int tab : {kExt1, kHwireControl, kExt1 + 1, kImagePage}) {
        sheet.Tabs()->setCurrentIndex(tab);
        // Lets pending layout and resize events run, so the size measured is the one after the tab
        // change.
        QTest::qWait(0);
        QVERIFY2(sheet.frameGeometry().height() <= sheet.screen()->availableGeometry().height(),
                 qPrintable(QStringLiteral("tab %1: %2 high on a screen of %3")
                                .arg(tab)
                                .arg(sheet.frameGeometry().height())
                                .arg(sheet.screen()->availableGeometry().height())));
        // The casts give the braced list a single element type, QWidget*, so it can be iterated.
        for (const QWidget* button :
             {static_cast<QWidget*>(sheet.CloseButton()), static_cast<QWidget*>(sheet.OptionsButton())}) {
            // (0, height) maps to the row just below the button's last pixel, hence the + 1
            // allowance against ScreenBottom.
            const QPoint bottom = button->mapToGlobal(QPoint(0, button->height()));
            QVERIFY2(bottom.y() <= ScreenBottom(sheet) + 1, qPrintable(button->objectName()));
        }
    }
}

// Two rows: the window maximised, or grown by hand.
void TestWindow::sizedWindowKeepsItsSizeAcrossTabs_data() {
    QTest::addColumn<bool>("maximised");
    QTest::newRow("maximised") << true;
    QTest::newRow("height set by the user") << false;
}

// Records the size once the window is maximised or taller by 37 pixels. Each later tab change,
// ending back on kExt1, must leave exactly that size.
void TestWindow::sizedWindowKeepsItsSizeAcrossTabs() {
    QFETCH(bool, maximised);
    BuiltSheet built(*m_settings);
    CTS8840Sheet& sheet = built.sheet;
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    if (maximised) {
        sheet.showMaximized();
        // Maximising may take effect only after the window system answers, so the state is polled
        // (up to QTRY's default of 5 s) rather than read once.
        QTRY_VERIFY(sheet.isMaximized());
    } else {
        // An odd extra height that differs from any size the sheet picks on its own, so keeping it
        // proves the user's size is held.
        sheet.resize(sheet.width(), sheet.height() + 37);
    }
    QTest::qWait(0);
    const QSize size = sheet.size();
    for (int tab : {kExt1, kHwireControl, kExt1 + 1, kImagePage, kExt1}) {
        sheet.Tabs()->setCurrentIndex(tab);
        QTest::qWait(0);
        QCOMPARE(sheet.size(), size);
    }
}

// taller 0 changes only the width, leaving the height the sheet chose; 30 also changes the height
// as a user would.
void TestWindow::placeAndTabComeBackAtTheNextStart_data() {
    QTest::addColumn<int>("taller");
    QTest::newRow("height set by the resize rule") << 0;
    QTest::newRow("height set by the user") << 30;
}

// The first sheet lives in its own block, so it is destroyed before the second is built on the
// same settings file. Its close must request exactly one quit, with code 0.
void TestWindow::placeAndTabComeBackAtTheNextStart() {
    QFETCH(int, taller);
    QSize size;
    {
        BuiltSheet first(*m_settings);
        first.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first.sheet));
        first.sheet.Tabs()->setCurrentIndex(kExt1);
        first.sheet.resize(first.sheet.width() + 40, first.sheet.height() + taller);
        QTest::qWait(0);
        size = first.sheet.size();
        // Shows the activity log dock through its action. The second sheet must bring the dock
        // back visible along with size and tab.
        first.sheet.ActivityLogAction()->trigger();
        QVERIFY(first.sheet.ActivityDock()->isVisible());
        first.sheet.close();
        QCOMPARE(first.ui.QuitCodes(), std::vector<int>{0});
    }
    BuiltSheet second(*m_settings);
    // Checked before show(): the saved tab is already restored when the sheet is constructed.
    QCOMPARE(second.sheet.Tabs()->currentIndex(), kExt1);
    second.sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second.sheet));
    QCOMPARE(second.sheet.size(), size);
    QVERIFY(second.sheet.ActivityDock()->isVisible());
    // A size of the user's stays; one of the rule's goes on following it.
    second.sheet.Tabs()->setCurrentIndex(kHwireControl);
    // Worked example: for taller 0 with a restored height of 700, going to the register control
    // tab must give 552. For taller 30 the restored height must stay unchanged.
    QCOMPARE(second.sheet.height(), size.height() - (taller == 0 ? 148 : 0));
}

// Starts a harness on the emulated kit, then performs an 8-bit write, a 16-bit read and an image
// load. After each it checks the status bar text and the one log line the action adds.
void TestWindow::statusBarAndLogAfterWriteReadAndLoad() {
    SheetHarness harness(OnEmulator(), StandardPages(), ts8840::tools::ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    CTS8840Sheet& sheet = harness.Sheet();
    // A device page that knows register $1F on header 1.
    sheet.AddRegisterNameLookup([](std::uint8_t header, std::uint8_t address) -> std::optional<QString> {
        if (header == 1 && address == 0x1F) {
            return QStringLiteral("GAIN_CTRL");
        }
        return std::nullopt;
    });
    auto* control = qobject_cast<ts8840::tools::CHWIREControl*>(sheet.Page(kHwireControl));
    QVERIFY(control != nullptr);
    control->WriteEightBit()->click();
    control->WriteAddress()->setText(QStringLiteral("1F"));
    control->WriteData()->setText(QStringLiteral("A5"));
    // Lets the radio button and text edits take effect before the line count is taken.
    QCoreApplication::processEvents();
    // Counted just before the click, so the check below expects exactly one new line.
    qsizetype lines = sheet.ActivityLog()->Lines().size();
    control->WriteButton()->click();
    // The status text is compared as soon as click() returns, while the log line is polled for
    // with QTRY. The test therefore needs the status bar set synchronously and allows the log to
    // lag.
    QCOMPARE(sheet.StatusBar()->currentMessage(), QStringLiteral("Wrote $A5 to $1F, 8-bit, header 1"));
    QTRY_COMPARE(sheet.ActivityLog()->Lines().size(), lines + 1);
    QVERIFY2(LogLine(QStringLiteral("header 1  write   8-bit  \\$1F  \\$A5  GAIN_CTRL"))
                 .match(sheet.ActivityLog()->Lines().last())
                 .hasMatch(),
             qPrintable(sheet.ActivityLog()->Lines().last()));

    // Seeds header 2, register 0x20, so the 16-bit read has a known value to report as $1234.
    kitsim_set_register(2, 0x20, 0x1234);
    control->HeaderTwo()->click();
    control->ReadSixteenBit()->click();
    control->ReadAddress()->setText(QStringLiteral("20"));
    lines = sheet.ActivityLog()->Lines().size();
    control->ReadButton()->click();
    QCOMPARE(sheet.StatusBar()->currentMessage(), QStringLiteral("Read $20 = $1234"));
    QTRY_COMPARE(sheet.ActivityLog()->Lines().size(), lines + 1);
    QVERIFY2(LogLine(QStringLiteral("header 2  read   16-bit  \\$20  \\$1234"))
                 .match(sheet.ActivityLog()->Lines().last())
                 .hasMatch(),
             qPrintable(sheet.ActivityLog()->Lines().last()));

    sheet.Tabs()->setCurrentIndex(kImagePage);
    auto* image = qobject_cast<ts8840::image::CImage*>(sheet.Page(kImagePage));
    QVERIFY(image != nullptr);
    image->PathField()->setText(kExamples + QStringLiteral("/demo_image.h"));
    // The spy is attached before the click, so an emission during the click itself is not missed.
    QSignalSpy finished(image, &ts8840::image::CImage::loadFinished);
    image->LoadButton()->click();
    // Allows up to 30 s for the load to finish.
    QVERIFY(finished.wait(30000));
    // The last message recorded by the harness's UI services is the completion box; the status bar
    // must still carry the result after it.
    QCOMPARE(harness.Ui().MessageTexts().last(),
             QStringLiteral("Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0102"));
    // The result stays once the message box has closed.
    QCOMPARE(sheet.StatusBar()->currentMessage(),
             QStringLiteral("Loaded demo_image.h: product 0x0340, version 0x0102"));
    // Waits until the newest log line mentions $4D. Then, over the whole log, expects exactly one
    // StartImageLoad line for header 1 and one ReceiveCompletionByte 16 line.
    QTRY_VERIFY(sheet.ActivityLog()->Lines().last().contains(QStringLiteral("$4D")));
    const QStringList all = sheet.ActivityLog()->Lines();
    QCOMPARE(all.filter(LogLine(QStringLiteral("header 1  StartImageLoad"))).size(), 1);
    QCOMPARE(all.filter(LogLine(QStringLiteral("kit       ReceiveCompletionByte 16"))).size(), 1);
}

// Runs a three-row table in which the third row is switched off by its last field. Only two rows
// run, so the status reads "Ran 2 row(s)" and exactly two log lines follow, in row order.
void TestWindow::logListsATableRun() {
    SheetHarness harness(OnEmulator(), StandardPages(), ts8840::tools::ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    CTS8840Sheet& sheet = harness.Sheet();
    sheet.Tabs()->setCurrentIndex(kExt1);
    auto* table = qobject_cast<ts8840::tools::CHWIREControlExt*>(sheet.Page(kExt1));
    QVERIFY(table != nullptr);
    // Header 1, register 0x31 holds 0x00BE, so the 8-bit read of row 1 logs $BE.
    kitsim_set_register(1, 0x31, 0x00BE);
    ts8840::tools::RegisterRows rows;
    rows[0] = {"first", "30", ts8840::tools::RegisterType::kWrite16, "BEEF", true};
    rows[1] = {"second", "31", ts8840::tools::RegisterType::kRead8, "", true};
    rows[2] = {"skipped", "32", ts8840::tools::RegisterType::kWrite8, "01", false};
    table->SetRows(rows);
    QCoreApplication::processEvents();
    const qsizetype before = sheet.ActivityLog()->Lines().size();
    table->WriteReadAllButton()->click();
    QCOMPARE(sheet.StatusBar()->currentMessage(), QStringLiteral("Ran 2 row(s)"));
    QTRY_COMPARE(sheet.ActivityLog()->Lines().size(), before + 2);
    // mid(before) keeps only the lines this run appended.
    const QStringList lines = sheet.ActivityLog()->Lines().mid(before);
    QVERIFY2(LogLine(QStringLiteral("header 1  write  16-bit  \\$30  \\$BEEF")).match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QVERIFY2(LogLine(QStringLiteral("header 1  read    8-bit  \\$31  \\$BE")).match(lines[1]).hasMatch(),
             qPrintable(lines[1]));
}

// Prints three timings and asserts only that the table run raised no message box.
void TestWindow::eventLoopBlocksWithTheWireModel() {
    // A measurement, not a check: the longest time the window's thread spends in one handler that
    // still runs on it, with the wire model on (the figures go to the README).
    SheetHarness harness(OnEmulator(), StandardPages(), ts8840::tools::ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    CTS8840Sheet& sheet = harness.Sheet();
    // Turns the emulated kit's wire model on before timing, and the later call turns it off again.
    kitsim_set_wire_model(1, -1);
    QElapsedTimer clock;

    auto* control = qobject_cast<ts8840::tools::CHWIREControl*>(sheet.Page(kHwireControl));
    control->WriteAddress()->setText(QStringLiteral("1F"));
    control->WriteData()->setText(QStringLiteral("A5"));
    clock.start();
    control->WriteButton()->click();
    const qint64 write = clock.elapsed();

    sheet.Tabs()->setCurrentIndex(kExt1);
    auto* table = qobject_cast<ts8840::tools::CHWIREControlExt*>(sheet.Page(kExt1));
    ts8840::tools::RegisterRows rows;
    // Fills every row. Addresses are 0x40 + r in upper-case hex (r = 0 gives "40", r = 10 gives
    // "4A"); even rows write 0x1234 as 16-bit, odd rows read 16-bit.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r] = {"", QString::number(0x40 + r, 16).toUpper().toStdString(),
                   r % 2 == 0 ? ts8840::tools::RegisterType::kWrite16 : ts8840::tools::RegisterType::kRead16,
                   "", true};
        if (r % 2 == 0) {
            rows[r].data = "1234";
        }
    }
    table->SetRows(rows);
    clock.start();
    table->WriteReadAllButton()->click();
    const qint64 tableRun = clock.elapsed();
    QCOMPARE(harness.Ui().MessageTexts(), QStringList());

    // Zero-initialised records fill the kit's trace, so one 2048-record ReadTrace page has content
    // to transfer.
    for (int i = 0; i < 2048; ++i) {
        KitsimTraceRecord record{};
        kitsim_add_trace_record(&record);
    }
    std::vector<ts8840::kit::TraceRecord> records(2048);
    std::uint32_t received = 0;
    clock.start();
    QVERIFY(harness.Kit().ReadTrace(0, 2048, records.data(), &received));
    const qint64 tracePage = clock.elapsed();
    kitsim_set_wire_model(0, 0);
    qInfo(
        "wire model on: one write %lld ms, \"Wr\\Rd all\" of 40 rows %lld ms, one trace page of 2048 %lld ms "
        "(the trace dialog reads it on a worker)",
        write, tableRun, tracePage);
}

// The first row queues no answer, so the question is settled by the box's default No; in the last
// two rows the queued answer decides. Only Yes requests the quit.
void TestWindow::closingWhileAScriptRunsAsksFirst_data() {
    QTest::addColumn<bool>("answered");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter takes the default No") << false << MessageAnswer::No << false;
    QTest::newRow("No keeps the window") << true << MessageAnswer::No << false;
    QTest::newRow("Yes closes") << true << MessageAnswer::Yes << true;
}

// A close with no script active must ask nothing and quit with code 0. Clear() then drops those
// recordings, so the checks below see only the second close.
void TestWindow::closingWhileAScriptRunsAsksFirst() {
    QFETCH(bool, answered);
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, closes);
    BuiltSheet built(*m_settings);
    // Without a script nothing is asked.
    built.sheet.close();
    QVERIFY(built.ui.Messages().empty());
    QCOMPARE(built.ui.QuitCodes(), std::vector<int>{0});
    built.ui.Clear();

    // With a script marked active, close asks one Yes/No question whose default is No;
    // QuitRequested follows the answer given.
    built.sheet.SetScriptRunActive(true);
    if (answered) {
        built.ui.QueueAnswer(answer);
    }
    built.sheet.close();
    QCOMPARE(built.ui.MessageTexts(),
             QStringList{QStringLiteral("A script is running. Abort it and close?")});
    QCOMPARE(built.ui.Messages().front().buttons, MessageButtons::YesNoDefaultNo);
    QCOMPARE(built.ui.QuitRequested(), closes);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
