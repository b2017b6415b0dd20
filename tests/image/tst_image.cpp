// The Function Image Load page on a started sheet over the emulated kit: its controls and enabling rule,
// "Browse" with the "ImageTab" folder, and loads from the PC and from serial memory with their messages and
// the bar that moves while the load runs.
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "image/serial_memory_program.h"
#include "image/ui/image.h"
#include "image/ui/image_pages.h"
#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"
#include "tests/support/emulated_kit.h"

using ts8840::image::CImage;
using ts8840::link::MessageIcon;
using ts8840::pagekit::RecordedMessage;
using ts8840::shell::SheetHarness;
using ts8840::testing::OnEmulator;

namespace {

// The sheet is built with one page, the image page, so it is page and tab 0.
constexpr int kImagePage = 0;
// Folder of the example image files, set by the build; each test adds "/" and a file name to it.
const QString kExamples = QStringLiteral(TS8840_EXAMPLE_IMAGES);

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    // Read once the load has ended; the test wants at least 100, about one paint per step of the
    // bar.
    int paints = 0;

protected:
    // Returning false lets every event, paint events included, go on to the bar, so counting never
    // stops it painting.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// "Load", then the end of the run on the page's worker thread (its messages have been shown then).
void ClickLoadAndWait(CImage* page) {
    // The spy exists before the click, so a loadFinished sent while the click runs is still
    // caught. The wait turns the event loop for up to 60 s. A failed QVERIFY returns from this
    // helper only, and the calling test goes on to its own checks.
    QSignalSpy finished(page, &CImage::loadFinished);
    page->LoadButton()->click();
    QVERIFY(finished.wait(60000));
}

}  // namespace

// QtTest runs the private slots in the order they are declared, not the order they are defined.
// One harness, made in initTestCase, serves every test, and init and cleanup run around each one.
class TestImagePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startsWithThePcSourceAndHeaderOne();
    void enablingRule_data();
    void enablingRule();
    void browseKeepsTheFolderWithItsSeparator_data();
    void browseKeepsTheFolderWithItsSeparator();
    void readsTheFolderItKeptAtInitialisation();
    void browseStartsInTheFolderOfTheFieldsPath();
    void loadFromThePcMovesTheBarWhileItRuns();
    void downloadOnlyShowsOnlyTheCompletion();
    void loadFromSerialMemory_data();
    void loadFromSerialMemory();
    void cancelEndsALongLoadWhileTheWindowGoesOn();
    // Last: the kit stays silent afterwards.
    void silentKitEndsTheProgram();

private:
    // Looks the page up on each call. qobject_cast gives null if page 0 is not a CImage, and
    // initTestCase checks for that.
    CImage* Page() const { return qobject_cast<CImage*>(m_harness->Sheet().Page(kImagePage)); }
    // Texts of the messages the harness recorded since the last Clear, which init makes before
    // each test.
    QStringList Texts() const { return m_harness->Ui().MessageTexts(); }

    // Reset in cleanupTestCase before kitsim_reset, so the sheet is gone before the emulator is
    // reset under it.
    std::unique_ptr<SheetHarness> m_harness;
    QTemporaryDir m_files;
};

void TestImagePage::initTestCase() {
    // The emulator is reset before the sheet starts, so the start talks to a fresh kit.
    kitsim_reset();
    m_harness = std::make_unique<SheetHarness>(OnEmulator(),
                                               ts8840::pagekit::SheetPageList{ts8840::image::ImagePage()});
    QVERIFY(m_harness->StartAndWait());
    QVERIFY(Page() != nullptr);
    // The bar paints only while its page shows.
    m_harness->Sheet().Tabs()->setCurrentIndex(kImagePage);
}

void TestImagePage::init() {
    // Each test sees only its own messages. It also sees only its own emulator trace, which
    // downloadOnlyShowsOnlyTheCompletion relies on when it expects a count of 0.
    m_harness->Ui().Clear();
    kitsim_clear_trace();
}

void TestImagePage::cleanup() {
    // The controls are clicked, as a user would, so the page's own handlers run and the enabling
    // rule is applied again.
    Page()->PcSource()->click();
    Page()->HeaderOne()->click();
    Page()->PathField()->clear();
    m_harness->Sheet().SetDownloadOnly(false);
    // Puts back the stop setting that silentKitEndsTheProgram changes.
    kitsim_set_stop_after(-1);
}

void TestImagePage::cleanupTestCase() {
    m_harness.reset();
    kitsim_reset();
}

void TestImagePage::startsWithThePcSourceAndHeaderOne() {
    CImage* page = Page();
    QCOMPARE(m_harness->Sheet().Tabs()->tabText(kImagePage), QStringLiteral("Function Image Load"));
    QVERIFY(page->PcSource()->isChecked());
    QVERIFY(page->HeaderOne()->isChecked());
    QCOMPARE(page->PcSource()->text(), QStringLiteral("H-WIRE (Load Function Image from PC)"));
    QCOMPARE(page->MemorySource()->text(),
             QStringLiteral("Serial Memory (Load Function Image from on board memory)"));
    QCOMPARE(page->BrowseButton()->text(), QStringLiteral("Browse"));
    QCOMPARE(page->LoadButton()->text(), QStringLiteral("Load"));
    QCOMPARE(page->ProgressBar()->minimum(), 0);
    QCOMPARE(page->ProgressBar()->maximum(), 100);
    // No folder has been kept yet at start, so the page begins with an empty one.
    QCOMPARE(page->WorkingFolder(), QString());
    // A missing folder value is created empty.
    QVERIFY(m_harness->Settings().contains(QStringLiteral("ImageTab/WorkingDirectoryFI")));
}

// Only the source decides. Both PC rows enable the path field and Browse, both serial memory rows
// disable them, and the header never matters.
void TestImagePage::enablingRule_data() {
    QTest::addColumn<bool>("memory");
    QTest::addColumn<bool>("headerTwo");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("from the PC, header 1") << false << false << true;
    QTest::newRow("from the PC, header 2") << false << true << true;
    QTest::newRow("serial memory, header 1") << true << false << false;
    QTest::newRow("serial memory, header 2") << true << true << false;
}

void TestImagePage::enablingRule() {
    QFETCH(bool, memory);
    QFETCH(bool, headerTwo);
    QFETCH(bool, enabled);
    CImage* page = Page();
    (memory ? page->MemorySource() : page->PcSource())->click();
    (headerTwo ? page->HeaderTwo() : page->HeaderOne())->click();
    QCOMPARE(page->PathField()->isEnabled(), enabled);
    QCOMPARE(page->BrowseButton()->isEnabled(), enabled);
}

// The kept folder is the chosen path up to and including its last separator. For example,
// "/data/FI/image.h" gives "/data/FI/". Blanks in names stay as they are.
void TestImagePage::browseKeepsTheFolderWithItsSeparator_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("folder");
    QTest::newRow("a file in a folder") << QStringLiteral("/data/FI/image.h") << QStringLiteral("/data/FI/");
    QTest::newRow("a name with blanks")
        << QStringLiteral("/data/my images/demo image.h") << QStringLiteral("/data/my images/");
}

void TestImagePage::browseKeepsTheFolderWithItsSeparator() {
    QFETCH(QString, chosen);
    QFETCH(QString, folder);
    CImage* page = Page();
    QSettings& settings = m_harness->Settings();
    // Kept so the test can show that the image page's Browse leaves the Program Serial Memory
    // page's folder alone.
    const QVariant memLoadFolder = settings.value(QStringLiteral("MemLoadTab/WorkingDirectoryFI"));
    // The dialog must start in the folder held before this Browse.
    const QString before = page->WorkingFolder();
    // The harness answers the next open dialog with this name.
    m_harness->Ui().QueueFileName(chosen);
    page->BrowseButton()->click();
    // Values come back with native separators, so on Windows "/data/FI/" reads as "\data\FI\".
    QCOMPARE(page->PathField()->text(), QDir::toNativeSeparators(chosen));
    QCOMPARE(page->WorkingFolder(), QDir::toNativeSeparators(folder));
    QCOMPARE(settings.value(QStringLiteral("ImageTab/WorkingDirectoryFI")).toString(),
             QDir::toNativeSeparators(folder));
    QCOMPARE(settings.value(QStringLiteral("MemLoadTab/WorkingDirectoryFI")), memLoadFolder);

    // back() is the dialog that was opened last.
    const auto& request = m_harness->Ui().OpenRequests().back();
    QCOMPARE(request.title, QStringLiteral("Select Function Image"));
    QCOMPARE(request.filter, std::string("All files (*.*)|*.*||"));
    QCOMPARE(request.defaultExtension, QStringLiteral("*.*"));
    QCOMPARE(request.startFolder, before);

    // A cancelled dialog changes nothing; the next one starts in the kept folder.
    page->BrowseButton()->click();
    QCOMPARE(m_harness->Ui().OpenRequests().back().startFolder, QDir::toNativeSeparators(folder));
    QCOMPARE(page->PathField()->text(), QDir::toNativeSeparators(chosen));
    QCOMPARE(page->WorkingFolder(), QDir::toNativeSeparators(folder));
}

void TestImagePage::readsTheFolderItKeptAtInitialisation() {
    // Written before a second page is built, so that page's constructor must read it from the
    // settings.
    m_harness->Settings().setValue(QStringLiteral("ImageTab/WorkingDirectoryFI"),
                                   QStringLiteral("/kept/images/"));
    // A separate page on the stack, apart from the sheet's page 0; it is destroyed when the test
    // ends.
    CImage page(m_harness->Sheet());
    QCOMPARE(page.WorkingFolder(), QStringLiteral("/kept/images/"));
    // Reading a kept folder shows no message.
    QVERIFY(m_harness->Ui().Messages().empty());
}

void TestImagePage::browseStartsInTheFolderOfTheFieldsPath() {
    CImage* page = Page();
    // The field holds a path whose folder exists. Browse starts there, with a trailing separator,
    // not in the kept folder.
    page->PathField()->setText(kExamples + QStringLiteral("/demo_image.h"));
    page->BrowseButton()->click();
    QCOMPARE(m_harness->Ui().OpenRequests().back().startFolder,
             QDir::toNativeSeparators(kExamples + QLatin1Char('/')));
    // A path whose folder is gone: the kept folder.
    page->PathField()->setText(QStringLiteral("/no/such/folder/image.h"));
    page->BrowseButton()->click();
    QCOMPARE(m_harness->Ui().OpenRequests().back().startFolder, page->WorkingFolder());
}

void TestImagePage::loadFromThePcMovesTheBarWhileItRuns() {
    CImage* page = Page();
    // The large image gives a run long enough for many steps of the bar.
    page->PathField()->setText(kExamples + QStringLiteral("/large_image.h"));
    page->HeaderTwo()->click();
    PaintCounter painter;
    page->ProgressBar()->installEventFilter(&painter);
    int highest = 0;
    bool loadEnabledDuringRun = false;
    // Records the highest value the bar reaches. It also notes whether Load was ever enabled while
    // the bar stood above 0, that is, while the run was going.
    const auto connection = connect(page->ProgressBar(), &QProgressBar::valueChanged, this, [&](int value) {
        highest = std::max(highest, value);
        loadEnabledDuringRun = loadEnabledDuringRun || (value > 0 && page->LoadButton()->isEnabled());
    });
    ClickLoadAndWait(page);
    // The lambda holds references to locals of this test. Disconnecting before they go out of
    // scope stops a later value change from using them.
    disconnect(connection);
    page->ProgressBar()->removeEventFilter(&painter);

    QCOMPARE(
        Texts(),
        QStringList{QStringLiteral("Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0201")});
    const RecordedMessage& message = m_harness->Ui().Messages().front();
    QCOMPARE(message.caption, QStringLiteral("Function Image Load"));
    QCOMPARE(message.icon, MessageIcon::Information);
    QCOMPARE(message.owner, static_cast<QWidget*>(page));
    QCOMPARE(highest, 100);
    // The bar repaints only while its tab is current, which initTestCase made it.
    QVERIFY2(painter.paints >= 100, "the bar paints each step while the load runs");
    QVERIFY(!loadEnabledDuringRun);
    QVERIFY(page->LoadButton()->isEnabled());
    // When the run ends, the bar goes back to 0 and Load is enabled again.
    QCOMPARE(page->ProgressBar()->value(), 0);
    std::uint32_t words = 0;
    std::uint16_t start = 0;
    // The emulated kit reports the loaded image as held, with the large image's 24000 words.
    QCOMPARE(kitsim_image_info(2, 0, &words, &start), 1);
    QCOMPARE(words, 24000u);
}

void TestImagePage::downloadOnlyShowsOnlyTheCompletion() {
    // Download-only mode shows just the completion line, without the ProductID and version lines.
    // The emulator trace stays at 0, so no commands reached the kit in this mode.
    m_harness->Sheet().SetDownloadOnly(true);
    Page()->PathField()->setText(kExamples + QStringLiteral("/demo_image.h"));
    ClickLoadAndWait(Page());
    QCOMPARE(Texts(), QStringList{QStringLiteral("Function Image Load complete")});
    QCOMPARE(kitsim_trace_count(), 0u);
}

// The empty row runs first, and the demo row then leaves the memory programmed. The demo image
// reports FI Version 0x0102; the large image reports 0x0201.
void TestImagePage::loadFromSerialMemory_data() {
    QTest::addColumn<bool>("programmed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("an empty memory") << false << QStringLiteral("Error - Unable to load Function Image")
                                     << QStringLiteral("Error");
    QTest::newRow("the demo image")
        << true << QStringLiteral("Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0102")
        << QStringLiteral("Function Image Load");
}

void TestImagePage::loadFromSerialMemory() {
    QFETCH(bool, programmed);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    // Writes the thick stub and the demo image into the kit's serial memory before the page loads
    // from it.
    if (programmed) {
        ts8840::testing::RecordingReport report;
        ts8840::image::SerialMemoryProgram program(m_harness->Kit(), report);
        QCOMPARE(program.Load(1, (kExamples + QStringLiteral("/thick_stub.h")).toStdString(),
                              (kExamples + QStringLiteral("/demo_image.h")).toStdString()),
                 ts8840::image::ImageResult::kDone);
    }
    CImage* page = Page();
    page->MemorySource()->click();
    // With the serial memory source the path is not used, so any text will do.
    page->PathField()->setText(QStringLiteral("not looked at"));
    ClickLoadAndWait(page);
    QCOMPARE(Texts(), QStringList{text});
    QCOMPARE(m_harness->Ui().Messages().front().caption, caption);
    // The bar is back at 0 whether the load failed or worked.
    QCOMPARE(page->ProgressBar()->value(), 0);
}

// Declared last, so it runs last, though its definition comes before the cancel test.
void TestImagePage::silentKitEndsTheProgram() {
    Page()->PathField()->setText(kExamples + QStringLiteral("/demo_image.h"));
    // Shortens the emulator's timeouts, so the failed exchange ends quickly.
    kitsim_set_timeout_scale(0.01);
    // From the commands seen so far, the kit answers nothing more.
    kitsim_set_stop_after(kitsim_commands_seen());
    ClickLoadAndWait(Page());
    QCOMPARE(
        Texts(),
        QStringList{QStringLiteral(
            "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program")});
    // A kit that does not answer makes the program quit with code 2 after its message.
    QCOMPARE(m_harness->Ui().QuitCodes(), std::vector<int>{2});
    kitsim_set_timeout_scale(1.0);
}

void TestImagePage::cancelEndsALongLoadWhileTheWindowGoesOn() {
    // The wire model makes the large image take over a second; the window's loop goes on meanwhile.
    kitsim_set_wire_model(1, -1);
    CImage* page = Page();
    page->PathField()->setText(kExamples + QStringLiteral("/large_image.h"));
    // The 5 ms probe counts its ticks and the longest gap between two of them. This shows the
    // window's event loop keeps running while the load works.
    int ticks = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer probe;
    probe.setInterval(5);
    connect(&probe, &QTimer::timeout, this, [&] {
        // The first tick has no earlier tick to measure from.
        if (ticks > 0) {
            longestGap = std::max(longestGap, sinceTick.elapsed());
        }
        ++ticks;
        sinceTick.start();
    });
    probe.start();
    // Made before the click so a quick loadFinished is not missed.
    QSignalSpy finished(page, &CImage::loadFinished);
    page->LoadButton()->click();
    // While the run goes on, Cancel shows and both Load and the tab bar are disabled.
    QVERIFY(!page->CancelButton()->isHidden());
    QVERIFY(!page->LoadButton()->isEnabled());
    QVERIFY(!m_harness->Sheet().Tabs()->tabBar()->isEnabled());
    // Turns the event loop until the bar reaches 20, up to QTRY_VERIFY's default timeout, so
    // Cancel lands in the middle of the run.
    QTRY_VERIFY(page->ProgressBar()->value() >= 20);
    const int ticksBeforeCancel = ticks;
    // More than 5 ticks before Cancel means the loop kept turning during the load.
    QVERIFY(ticksBeforeCancel > 5);
    page->CancelButton()->click();
    QVERIFY(finished.wait(30000));
    probe.stop();
    // Logged only; no limit is checked on the gap.
    qInfo("event loop: %d ticks of a 5 ms timer, longest gap %lld ms", ticks, longestGap);

    // The image went out whole (the transfer has no clean end before its final record), then the
    // load stopped before its verification: no message, the bar at 0, the page and tabs usable.
    QCOMPARE(Texts(), QStringList());
    QCOMPARE(page->ProgressBar()->value(), 0);
    QVERIFY(page->LoadButton()->isEnabled());
    QVERIFY(page->CancelButton()->isHidden());
    QVERIFY(m_harness->Sheet().Tabs()->tabBar()->isEnabled());
    // The wire model is put back before the next load, so that load runs at normal speed.
    kitsim_set_wire_model(0, 0);

    // The kit is ready for the next command: a whole load runs to its message.
    page->PathField()->setText(kExamples + QStringLiteral("/demo_image.h"));
    ClickLoadAndWait(page);
    QCOMPARE(
        Texts(),
        QStringList{QStringLiteral("Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0102")});
}

QTEST_MAIN(TestImagePage)
#include "tst_image.moc"
