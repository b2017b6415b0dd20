// The Program Serial Memory page on a started sheet over the emulated kit: its two "Browse" buttons with the
// "MemLoadTab" folders kept apart from each other and from the Function Image Load page's, and "Load" with
// its stages, messages, status line and "Load" button.
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "image/ui/image_pages.h"
#include "image/ui/mem_load.h"
#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"
#include "tests/support/emulated_kit.h"

using ts8840::image::CMemLoad;
using ts8840::link::MessageIcon;
using ts8840::pagekit::RecordedMessage;
using ts8840::shell::SheetHarness;
using ts8840::testing::OnEmulator;

namespace {

// The sheet is built with only the Program Serial Memory page, so it is page and tab 0.
constexpr int kMemLoadPage = 0;
// Example folder from the build; test paths add "/" and a file name to it.
const QString kExamples = QStringLiteral(TS8840_EXAMPLE_IMAGES);

// "Load", then the end of the run on the page's worker thread (its messages have been shown then).
void ClickLoadAndWait(CMemLoad* page) {
    // The spy is made before the click, and the event loop turns for up to 60 s. A failed QVERIFY
    // returns from this helper only.
    QSignalSpy finished(page, &CMemLoad::loadFinished);
    page->LoadButton()->click();
    QVERIFY(finished.wait(60000));
}

}  // namespace

// QtTest runs the slots in declaration order, and one harness serves every test. The load rows and
// the cancel test read and write the emulated kit's serial memory, so their order matters.
class TestMemLoadPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startsWithHeaderOneAndItsStatusLine();
    void browseKeepsEachFolderApart_data();
    void browseKeepsEachFolderApart();
    void load_data();
    void load();
    void loadIsDisabledWhileTheStagesRun();
    void cancelEndsTheRunBetweenTheStages();

private:
    // Null if page 0 is not a CMemLoad; initTestCase checks for that.
    CMemLoad* Page() const { return qobject_cast<CMemLoad*>(m_harness->Sheet().Page(kMemLoadPage)); }
    QStringList Texts() const { return m_harness->Ui().MessageTexts(); }

    // Reset in cleanupTestCase before the emulator is reset.
    std::unique_ptr<SheetHarness> m_harness;
};

void TestMemLoadPage::initTestCase() {
    kitsim_reset();
    m_harness = std::make_unique<SheetHarness>(OnEmulator(),
                                               ts8840::pagekit::SheetPageList{ts8840::image::MemLoadPage()});
    QVERIFY(m_harness->StartAndWait());
    QVERIFY(Page() != nullptr);
    // The page's tab is made current, so its bar can paint while a run goes on.
    m_harness->Sheet().Tabs()->setCurrentIndex(kMemLoadPage);
}

void TestMemLoadPage::init() {
    // Only the recorded messages are cleared here; no test in this file reads the emulator trace.
    m_harness->Ui().Clear();
}

void TestMemLoadPage::cleanup() {
    // Empty fields and header one are restored after every test; the folders stay as Browse left
    // them.
    Page()->StubField()->clear();
    Page()->ImageField()->clear();
    Page()->HeaderOne()->click();
}

void TestMemLoadPage::cleanupTestCase() {
    m_harness.reset();
    kitsim_reset();
}

void TestMemLoadPage::startsWithHeaderOneAndItsStatusLine() {
    CMemLoad* page = Page();
    QCOMPARE(m_harness->Sheet().Tabs()->tabText(kMemLoadPage), QStringLiteral("Program Serial Memory"));
    QVERIFY(page->HeaderOne()->isChecked());
    // At rest the status group shows only the page name. During a stage the stage is added to it,
    // as loadIsDisabledWhileTheStagesRun checks.
    QCOMPARE(page->StatusGroup()->title(), QStringLiteral("Program Serial Memory"));
    QCOMPARE(page->StubBrowseButton()->text(), QStringLiteral("Browse"));
    QCOMPARE(page->ImageBrowseButton()->text(), QStringLiteral("Browse"));
    QCOMPARE(page->LoadButton()->text(), QStringLiteral("Load"));
    QSettings& settings = m_harness->Settings();
    // Both folder keys exist once the page has started, even if no folder was ever chosen.
    QVERIFY(settings.contains(QStringLiteral("MemLoadTab/WorkingDirectoryFI")));
    QVERIFY(settings.contains(QStringLiteral("MemLoadTab/WorkingDirectoryThickStub")));
}

void TestMemLoadPage::browseKeepsEachFolderApart_data() {
    QTest::addColumn<bool>("stub");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("title");
    QTest::newRow("thick stub") << true << QStringLiteral("/data/stubs/thick_stub.h")
                                << QStringLiteral("/data/stubs/") << QStringLiteral("Select Thick Stub");
    QTest::newRow("function image") << false << QStringLiteral("/data/FI/image.h")
                                    << QStringLiteral("/data/FI/") << QStringLiteral("Select Function Image");
}

// Each Browse changes only its own field, its own folder and its own key. The other field, the
// other folder and key, and the image page's key must stay as they were.
void TestMemLoadPage::browseKeepsEachFolderApart() {
    QFETCH(bool, stub);
    QFETCH(QString, chosen);
    QFETCH(QString, folder);
    QFETCH(QString, title);
    CMemLoad* page = Page();
    QSettings& settings = m_harness->Settings();
    const QString ownKey = stub ? QStringLiteral("MemLoadTab/WorkingDirectoryThickStub")
                                : QStringLiteral("MemLoadTab/WorkingDirectoryFI");
    const QString otherKey = stub ? QStringLiteral("MemLoadTab/WorkingDirectoryFI")
                                  : QStringLiteral("MemLoadTab/WorkingDirectoryThickStub");
    const QVariant other = settings.value(otherKey);
    const QVariant imagePage = settings.value(QStringLiteral("ImageTab/WorkingDirectoryFI"));
    const QString otherFolder = stub ? page->ImageFolder() : page->StubFolder();
    QLineEdit* otherField = stub ? page->ImageField() : page->StubField();
    // A marker that would show if the wrong Browse wrote into this field; cleanup clears it.
    otherField->setText(QStringLiteral("untouched"));

    m_harness->Ui().QueueFileName(chosen);
    (stub ? page->StubBrowseButton() : page->ImageBrowseButton())->click();

    // Values come back with native separators.
    QCOMPARE((stub ? page->StubField() : page->ImageField())->text(), QDir::toNativeSeparators(chosen));
    QCOMPARE(stub ? page->StubFolder() : page->ImageFolder(), QDir::toNativeSeparators(folder));
    QCOMPARE(settings.value(ownKey).toString(), QDir::toNativeSeparators(folder));
    QCOMPARE(settings.value(otherKey), other);
    QCOMPARE(stub ? page->ImageFolder() : page->StubFolder(), otherFolder);
    QCOMPARE(otherField->text(), QStringLiteral("untouched"));
    QCOMPARE(settings.value(QStringLiteral("ImageTab/WorkingDirectoryFI")), imagePage);
    const auto& request = m_harness->Ui().OpenRequests().back();
    QCOMPARE(request.title, title);
    QCOMPARE(request.filter, std::string("All files (*.*)|*.*||"));
    QCOMPARE(request.defaultExtension, QStringLiteral("*.*"));
}

void TestMemLoadPage::load_data() {
    QTest::addColumn<QString>("stub");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("programmed");
    // Empty paths stop at the stub, which is checked first: one error and nothing programmed.
    QTest::newRow("both paths empty")
        << QString() << QString() << QStringList{QStringLiteral("Error - Select Thick Stub")}
        << QStringList{QStringLiteral("Error")} << false;
    // The stub stage ends with its message. The missing image then gives two errors in a row, and
    // nothing counts as programmed.
    QTest::newRow("missing image after a good stub")
        << QStringLiteral("thick_stub.h") << QStringLiteral("no_such_image.h")
        << QStringList{QStringLiteral("Thick Stub loaded"),
                       QStringLiteral("Error - Cannot open the specified file"),
                       QStringLiteral("Error - Cannot load Function Image")}
        << QStringList{QStringLiteral("Program Serial Memory"), QStringLiteral("Error"),
                       QStringLiteral("Error")}
        << false;
    QTest::newRow("stub and image") << QStringLiteral("thick_stub.h") << QStringLiteral("demo_image.h")
                                    << QStringList{QStringLiteral("Thick Stub loaded"),
                                                   QStringLiteral("Program Serial Memory complete")}
                                    << QStringList{QStringLiteral("Program Serial Memory"),
                                                   QStringLiteral("Program Serial Memory")}
                                    << true;
}

// Every message is checked for its icon: Stop for the "Error" caption, Information for the others.
// The owner of each message must be the page itself.
void TestMemLoadPage::load() {
    QFETCH(QString, stub);
    QFETCH(QString, image);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, captions);
    QFETCH(bool, programmed);
    CMemLoad* page = Page();
    page->HeaderTwo()->click();
    // An empty name leaves the field empty instead of giving a path to the bare folder.
    page->StubField()->setText(stub.isEmpty() ? QString() : kExamples + QLatin1Char('/') + stub);
    page->ImageField()->setText(image.isEmpty() ? QString() : kExamples + QLatin1Char('/') + image);
    ClickLoadAndWait(page);
    QCOMPARE(Texts(), messages);
    QStringList shownCaptions;
    for (const RecordedMessage& message : m_harness->Ui().Messages()) {
        shownCaptions << message.caption;
        QCOMPARE(message.icon,
                 message.caption == QStringLiteral("Error") ? MessageIcon::Stop : MessageIcon::Information);
        QCOMPARE(message.owner, static_cast<QWidget*>(page));
    }
    QCOMPARE(shownCaptions, captions);
    std::uint32_t words = 0;
    std::uint16_t start = 0;
    // Whether the emulated kit holds an image for these arguments must match the row's
    // "programmed" column.
    QCOMPARE(kitsim_image_info(2, 1, &words, &start) == 1, programmed);
    QVERIFY(page->LoadButton()->isEnabled());
    QCOMPARE(page->StatusGroup()->title(), QStringLiteral("Program Serial Memory"));
    QCOMPARE(page->ProgressBar()->value(), 0);
}

void TestMemLoadPage::loadIsDisabledWhileTheStagesRun() {
    CMemLoad* page = Page();
    page->StubField()->setText(kExamples + QStringLiteral("/thick_stub.h"));
    page->ImageField()->setText(kExamples + QStringLiteral("/large_image.h"));
    QStringList seen;
    // Runs while each message is up. It records the text, the status title and whether Load is
    // enabled at that moment, which shows the stage in the status line and Load off during both
    // stages.
    m_harness->Ui().OnMessage([&](const RecordedMessage& message) {
        seen << message.text + QStringLiteral(" | ") + page->StatusGroup()->title() +
                    (page->LoadButton()->isEnabled() ? QStringLiteral(" | on") : QStringLiteral(" | off"));
    });
    int highest = 0;
    const auto connection = connect(page->ProgressBar(), &QProgressBar::valueChanged, this,
                                    [&](int value) { highest = std::max(highest, value); });
    ClickLoadAndWait(page);
    disconnect(connection);
    // The callback is removed before the locals it refers to go out of scope.
    m_harness->Ui().OnMessage({});
    // Even the final "complete" message is shown with Load still off, so Load comes back only
    // after the last message.
    QCOMPARE(seen,
             (QStringList{
                 QStringLiteral("Thick Stub loaded | Program Serial Memory. Loading Thick Stub... | off"),
                 QStringLiteral("Program Serial Memory complete | Program Serial Memory. Loading Function "
                                "Image... | off")}));
    QCOMPARE(highest, 100);
    QVERIFY(page->LoadButton()->isEnabled());
}

void TestMemLoadPage::cancelEndsTheRunBetweenTheStages() {
    CMemLoad* page = Page();
    std::uint32_t wordsBefore = 0;
    std::uint16_t startBefore = 0;
    // What the emulated kit holds for these arguments before the run, to compare after Cancel.
    const int heldBefore = kitsim_image_info(1, 1, &wordsBefore, &startBefore);
    page->StubField()->setText(kExamples + QStringLiteral("/thick_stub.h"));
    page->ImageField()->setText(kExamples + QStringLiteral("/demo_image.h"));
    // "Cancel" while "Thick Stub loaded" is up: the image stage never starts.
    m_harness->Ui().OnMessage([&](const RecordedMessage& message) {
        if (message.text == QStringLiteral("Thick Stub loaded")) {
            QVERIFY(!page->CancelButton()->isHidden());
            page->CancelButton()->click();
        }
    });
    ClickLoadAndWait(page);
    m_harness->Ui().OnMessage({});
    QCOMPARE(Texts(), QStringList{QStringLiteral("Thick Stub loaded")});
    // The serial memory holds what it held.
    std::uint32_t words = 0;
    std::uint16_t start = 0;
    // A cancelled run leaves the same result and the same word count as before it started.
    QCOMPARE(kitsim_image_info(1, 1, &words, &start), heldBefore);
    QCOMPARE(words, wordsBefore);
    QVERIFY(page->LoadButton()->isEnabled());
    QVERIFY(page->CancelButton()->isHidden());
    QCOMPARE(page->StatusGroup()->title(), QStringLiteral("Program Serial Memory"));

    // The kit is ready: the next run programs the memory.
    m_harness->Ui().Clear();
    ClickLoadAndWait(page);
    QCOMPARE(Texts(), (QStringList{QStringLiteral("Thick Stub loaded"),
                                   QStringLiteral("Program Serial Memory complete")}));
    QCOMPARE(kitsim_image_info(1, 1, &words, &start), 1);
}

QTEST_MAIN(TestMemLoadPage)
#include "tst_mem_load.moc"
