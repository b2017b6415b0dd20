// The PLL device's pages in the window over the emulated kit: the five tabs, the two grids (their cells, in
// place editing with Enter and Escape, the shading), the table files through the file dialogs and their
// folder settings, the header buttons, the serial memory's buttons and the loop filter page.
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "devices/ui/device_choices.h"
#include "devices/ui/device_page.h"
#include "devices/ui/pll_pages.h"
#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"

using ts8840::devices::ui::C610Page1;
using ts8840::devices::ui::C610Page3;
using ts8840::devices::ui::C610Page4;
using ts8840::devices::ui::CDevicePage;
using ts8840::shell::SheetHarness;
using ts8840::testing::OnEmulator;

namespace {

// Reads the text the grid's model gives for the display role, which is what the view paints in
// that cell.
QString Cell(const QTableView* grid, int row, int column) {
    return grid->model()->data(grid->model()->index(row, column), Qt::DisplayRole).toString();
}

// Opens the in-place editor of a cell, types the text, and ends with the key (Enter commits, Escape cancels).
void EditCell(QTableView* grid, int row, int column, const QString& text, Qt::Key key) {
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    // edit() opens the delegate's editor as a child of the viewport, which is where the findChild
    // below looks for it.
    grid->edit(index);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    // Selecting the whole editor text makes the typed text replace the cell's value rather than be
    // inserted into it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, key);
    // The delegate commits and closes its editor from the event loop.
    QApplication::processEvents();
    // Delivering the deferred deletes now destroys the closed editor, so it is gone before the
    // next EditCell searches the viewport for an editor.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks with the left mouse button, as a user would, after checking that the page returned a
// button for the name it was given.
void Press(QPushButton* button) {
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

// Builds the pages once in initTestCase and shares them with every test; init puts back the state
// the tests change between them.
class TestPllPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void fiveTabsWithTheirTitles();
    void registerGridShowsTheTable();
    void registerGridEditsInPlace_data();
    void registerGridEditsInPlace();
    void rowWriteButtonsSendTheirRegister();
    void buttonsGreyedWhileTheirHandlerRuns();
    void headerButtonsSetTheSheetHeader();
    void tableFileThroughTheDialogs();
    void memoryGridDescribesEachByte();
    void memoryGridEditsAndClear();
    void memoryFileThroughTheDialogs();
    void loopFilterShowsUnitsAndTheAchievedLoop();

private:
    // Runs the sheet against the emulated kit; all pages are built from this harness's sheet.
    std::unique_ptr<SheetHarness> m_harness;
    // Owns the five pages in tab order; the three typed pointers below point into this vector and
    // are only valid while it holds them.
    std::vector<std::unique_ptr<QWidget>> m_pages;
    C610Page1* m_registers = nullptr;
    C610Page3* m_memory = nullptr;
    C610Page4* m_filter = nullptr;
    // Temporary folder for the table and memory files that the dialog tests save and open again.
    QTemporaryDir m_files;
};

void TestPllPages::initTestCase() {
    // Resets the emulated kit before the harness starts, so the pages meet it in its starting
    // state.
    kitsim_reset();
    m_harness = std::make_unique<SheetHarness>(OnEmulator(), ts8840::pagekit::SheetPageList{});
    QVERIFY(m_harness->StartAndWait());
    // The tab count and titles are checked here, before any test relies on pages at indexes 0, 2
    // and 3.
    auto tabs = ts8840::devices::ui::MakeDevicePages(m_harness->Sheet(), "pll");
    QCOMPARE(tabs.size(), std::size_t{5});
    QStringList titles;
    for (const auto& tab : tabs) {
        titles << tab.title;
        // Each page's raw pointer is adopted by a unique_ptr here, so the pages live until
        // cleanupTestCase clears the vector.
        m_pages.emplace_back(tab.page);
        tab.page->show();
    }
    QCOMPARE(titles, (QStringList{"Register Control", "PLL Control", "Program Serial Memory",
                                  "PLL Loop Filter", "PLLs Calc"}));
    // qobject_cast returns null when a page is not of that class, and the QVERIFY below then fails
    // the whole test case.
    m_registers = qobject_cast<C610Page1*>(m_pages[0].get());
    m_memory = qobject_cast<C610Page3*>(m_pages[2].get());
    m_filter = qobject_cast<C610Page4*>(m_pages[3].get());
    QVERIFY(m_registers && m_memory && m_filter);
}

void TestPllPages::init() {
    // Tests edit the register table, the recorded messages and dialogs, and the host bytes the kit
    // records; restoring all three keeps each test independent of the order. Only the register
    // page's model is restored here, so a test that edits the control page restores it itself.
    m_registers->Model().RestoreDefaults();
    m_harness->Ui().Clear();
    kitsim_clear_host_bytes();
}

void TestPllPages::cleanupTestCase() {
    // The pages go before the harness whose sheet they were built from, and the kit is reset
    // afterwards for whatever runs next.
    m_pages.clear();
    m_harness.reset();
    kitsim_reset();
}

void TestPllPages::fiveTabsWithTheirTitles() {
    // The plain-field pages are the generic page.
    QVERIFY(qobject_cast<CDevicePage*>(m_pages[1].get()) != nullptr);
    QVERIFY(qobject_cast<CDevicePage*>(m_pages[4].get()) != nullptr);
    auto* control = qobject_cast<CDevicePage*>(m_pages[1].get());
    // Defaults a fresh page shows before anything is edited.
    QCOMPARE(control->List("Crystal Strength")->currentText(), QStringLiteral("Strong  (7)"));
    QCOMPARE(control->Edit("Divider 1")->text(), QStringLiteral("2"));
    // A frequency's unit list stands in the frequency's row, after its field.
    for (const char* frequency : {"VCO Frequency:", "Comparison Frequency:"}) {
        const QWidget* field = control->Edit(frequency);
        const QWidget* unit = control->List(std::string(frequency) + " unit");
        QVERIFY(field != nullptr && unit != nullptr);
        // Both rectangles are mapped into the page's coordinates so the field and the list compare
        // even when their parent layouts differ. For example, centres at y 40 and y 42 differ by
        // 2, which is within the 3-pixel tolerance for one row.
        const QRect fieldRect(field->mapTo(control, QPoint()), field->size());
        const QRect unitRect(unit->mapTo(control, QPoint()), unit->size());
        QVERIFY2(std::abs(fieldRect.center().y() - unitRect.center().y()) <= 3, frequency);
        QVERIFY2(unitRect.left() > fieldRect.right(), frequency);
    }
    // Pictures of the pages, for a look.
    QVERIFY(QDir().mkpath(QStringLiteral(TS8840_ARTIFACT_DIR)));
    int number = 1;
    for (const auto& page : m_pages) {
        QVERIFY(page->grab().save(QStringLiteral(TS8840_ARTIFACT_DIR "/pll_page%1.png").arg(number++)));
    }
}

void TestPllPages::registerGridShowsTheTable() {
    // The grid has a header row and rows R1 to R6. Its 22 columns are the register name, twenty
    // bit columns from B19 in column 1 to B0 in column 20, and the HEX value in column 21, so
    // column c holds bit 20 − c.
    const QTableView* grid = m_registers->Grid();
    QCOMPARE(grid->model()->rowCount(), 7);
    QCOMPARE(grid->model()->columnCount(), 22);
    QCOMPARE(Cell(grid, 0, 0), QStringLiteral("PLL"));
    QCOMPARE(Cell(grid, 0, 1), QStringLiteral("B19"));
    QCOMPARE(Cell(grid, 0, 20), QStringLiteral("B0"));
    QCOMPARE(Cell(grid, 0, 21), QStringLiteral("HEX"));
    QCOMPARE(Cell(grid, 1, 0), QStringLiteral("R1($01)"));
    QCOMPARE(Cell(grid, 6, 0), QStringLiteral("R6($06)"));
    // R1's E0000 has bits 19, 18 and 17 set: columns 1 to 3 show 1 and column 4, which is bit 16,
    // shows 0.
    QCOMPARE(Cell(grid, 1, 21), QStringLiteral("E0000"));
    QCOMPARE(Cell(grid, 3, 21), QStringLiteral("00002"));
    for (int column : {1, 2, 3}) {
        QCOMPARE(Cell(grid, 1, column), QStringLiteral("1"));
    }
    QCOMPARE(Cell(grid, 1, 4), QStringLiteral("0"));
    // The header row is read-only, but the register rows' bit cells can be edited.
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 3)) & Qt::ItemIsEditable));
    QVERIFY(grid->model()->flags(grid->model()->index(2, 3)) & Qt::ItemIsEditable);
}

// Each row edits one cell and gives the HEX text that row must show afterwards. A bit cell at
// column c is bit 20 − c, so setting column 1 of R2 (default 00000) gives 80000.
void TestPllPages::registerGridEditsInPlace_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("hex");  // the row's HEX cell afterwards
    QTest::newRow("enter commits a hex value") << 2 << 21 << "12345" << int(Qt::Key_Return) << "12345";
    // Six digits are typed but only twenty bits (five hex digits) are kept, so FFFFFF shows FFFFF.
    // Enter on the keypad commits like Return.
    QTest::newRow("hex keeps twenty bits") << 2 << 21 << "FFFFFF" << int(Qt::Key_Enter) << "FFFFF";
    QTest::newRow("escape cancels") << 3 << 21 << "FFFFF" << int(Qt::Key_Escape) << "00002";
    QTest::newRow("bit cell set") << 2 << 1 << "1" << int(Qt::Key_Return) << "80000";
    // Column 19 is B1, which R3's 00002 already has set; a 2 typed into a bit cell leaves the HEX
    // cell unchanged.
    QTest::newRow("bit cell given 2 stays") << 3 << 19 << "2" << int(Qt::Key_Return) << "00002";
}

void TestPllPages::registerGridEditsInPlace() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, hex);
    // The key is stored as an int in the data table and cast back for the key click.
    EditCell(m_registers->Grid(), row, column, typed, static_cast<Qt::Key>(key));
    QCOMPARE(Cell(m_registers->Grid(), row, 21), hex);
    // Editing changes only the page's table: called with a null buffer and size 0,
    // kitsim_host_bytes returns how many bytes the host has sent, and there must be none.
    QVERIFY(kitsim_host_bytes(nullptr, 0) == 0);
}

void TestPllPages::rowWriteButtonsSendTheirRegister() {
    Press(m_registers->Button("Write#3"));
    // The first call only counts the bytes, to size the vector; the second copies them into it.
    std::vector<std::uint8_t> bytes(kitsim_host_bytes(nullptr, 0));
    (void)kitsim_host_bytes(bytes.data(), bytes.size());
    // The exact bytes the emulator received for this one row write, as written after init reset
    // the table to its defaults.
    QCOMPARE(bytes, (std::vector<std::uint8_t>{0x7E, 0x03, 0x30, 0x00, 0x02, 0x01}));
}

// Each message shown by a handler is shown while it runs: the page's buttons are greyed then, and back after.
void TestPllPages::buttonsGreyedWhileTheirHandlerRuns() {
    auto* control = qobject_cast<CDevicePage*>(m_pages[1].get());
    QVERIFY(control != nullptr);
    QStringList greyedAtMessage;
    // The callback runs while a message is shown, so it samples the buttons at that moment. It
    // keeps the text only if the buttons of either page are greyed then.
    m_harness->Ui().OnMessage([&](const ts8840::pagekit::RecordedMessage& message) {
        const bool grid =
            !m_registers->Button("Write#7")->isEnabled() && !m_registers->OpenButton()->isEnabled();
        const bool generic =
            !control->Button("Write Reg#3")->isEnabled() && !control->Button("Write Reg")->isEnabled();
        if (grid || generic) {
            greyedAtMessage << message.text;
        }
    });
    // This press should show "Program PLL complete" while the register page's buttons are greyed.
    Press(m_registers->Button("Write#7"));
    // Backspace clears the one-character default "2" of Divider 1, and "1" is typed in its place;
    // pressing Write Reg#3 then shows the out-of-range error.
    QTest::keyClick(control->Edit("Divider 1"), Qt::Key_Backspace);
    QTest::keyClicks(control->Edit("Divider 1"), QStringLiteral("1"));
    Press(control->Button("Write Reg#3"));
    // Detaching the callback here stops it from being called after the locals it captured by
    // reference have gone.
    m_harness->Ui().OnMessage({});
    QCOMPARE(greyedAtMessage,
             (QStringList{"Program PLL complete", "Error - Reference Divider 1 value out of range"}));
    // Once the handlers have returned, the buttons of both pages are enabled again.
    QVERIFY(m_registers->Button("Write#7")->isEnabled());
    QVERIFY(m_registers->OpenButton()->isEnabled());
    QVERIFY(control->Button("Write Reg#3")->isEnabled());
    // init restores only the register page's model, so the Divider 1 edit on the control page is
    // put back here.
    control->Model().RestoreDefaults();
}

void TestPllPages::headerButtonsSetTheSheetHeader() {
    // Header 1 is selected at start. Clicking a header radio button both changes the sheet's
    // header number and checks that button.
    QCOMPARE(m_harness->Sheet().HeaderNumber(), std::uint8_t{1});
    QVERIFY(m_registers->HeaderButton(1)->isChecked());
    m_registers->HeaderButton(2)->click();
    QCOMPARE(m_harness->Sheet().HeaderNumber(), std::uint8_t{2});
    QVERIFY(m_registers->HeaderButton(2)->isChecked());
    m_registers->HeaderButton(1)->click();
    QCOMPARE(m_harness->Sheet().HeaderNumber(), std::uint8_t{1});
}

void TestPllPages::tableFileThroughTheDialogs() {
    const QString path = QDir(m_files.path()).filePath(QStringLiteral("defaults.gub"));
    // The harness answers the next file dialog with this path instead of waiting for a user.
    m_harness->Ui().QueueFileName(path);
    Press(m_registers->SaveButton());
    // A saved table file is always 1024 bytes.
    QCOMPARE(QFile(path).size(), qint64{1024});
    QCOMPARE(m_harness->Ui().SaveRequests().back().title, QStringLiteral("Select Save File"));
    // The folder of the saved file is stored in native form with a trailing separator, under the
    // PLL page's key.
    QCOMPARE(m_harness->Settings().value(QStringLiteral("TS61510/WorkingDirPll")).toString(),
             QDir::toNativeSeparators(m_files.path() + QLatin1Char('/')));

    // R1 is changed from its saved value so that opening the file must bring E0000 back.
    EditCell(m_registers->Grid(), 1, 21, QStringLiteral("00000"), Qt::Key_Return);
    QCOMPARE(Cell(m_registers->Grid(), 1, 21), QStringLiteral("00000"));
    m_harness->Ui().QueueFileName(path);
    Press(m_registers->OpenButton());
    QCOMPARE(m_harness->Ui().OpenRequests().back().title, QStringLiteral("Select Open File"));
    // The open dialog starts in the page's working folder, the one the save has just remembered.
    QCOMPARE(m_harness->Ui().OpenRequests().back().startFolder, m_registers->WorkingFolder());
    QCOMPARE(Cell(m_registers->Grid(), 1, 21), QStringLiteral("E0000"));
    // A successful open shows no message.
    QVERIFY(m_harness->Ui().Messages().empty());
}

void TestPllPages::memoryGridDescribesEachByte() {
    const QTableView* grid = m_memory->Grid();
    // There are 109 rows: a header row and one row per byte, so row r describes byte r − 1 and row
    // 108 is byte 107. Of the 14 columns, 0 holds the index, 1 the function, 2 to 4 further text
    // per byte, 5 the value, and 6 to 13 the bits B7 to B0, so column c holds bit 13 − c.
    QCOMPARE(grid->model()->rowCount(), 109);
    QCOMPARE(grid->model()->columnCount(), 14);
    QCOMPARE(Cell(grid, 0, 1), QStringLiteral("Function"));
    QCOMPARE(Cell(grid, 0, 13), QStringLiteral("B0"));
    QCOMPARE(Cell(grid, 1, 1), QStringLiteral("Address+Xtal drive strength"));
    QCOMPARE(Cell(grid, 1, 2), QStringLiteral("x"));
    QCOMPARE(Cell(grid, 1, 4), QStringLiteral("0x01"));
    QCOMPARE(Cell(grid, 13, 1), QStringLiteral("Address + main divider 1 upper nibbble"));
    QCOMPARE(Cell(grid, 13, 2), QStringLiteral("0"));
    QCOMPARE(Cell(grid, 13, 3), QStringLiteral("Freq1"));
    QCOMPARE(Cell(grid, 13, 4), QStringLiteral("0x05"));
    QCOMPARE(Cell(grid, 108, 0), QStringLiteral("107"));
    QCOMPARE(Cell(grid, 108, 1), QStringLiteral("Main divider 2 LSB"));
    QCOMPARE(Cell(grid, 108, 2), QStringLiteral("F"));
    QCOMPARE(Cell(grid, 108, 3), QStringLiteral("Freq16"));
    QCOMPARE(Cell(grid, 108, 4), QStringLiteral("0x06"));
    // Reads the background role, which the model uses for shading.
    const auto shade = [grid](int row, int column) {
        return grid->model()->data(grid->model()->index(row, column), Qt::BackgroundRole);
    };
    // The description column is shaded light grey, while the value column gives no background data
    // at all, so the view's default is used.
    QCOMPARE(shade(5, 1).value<QBrush>().color(), QColor(0xD9, 0xD9, 0xD9));
    QVERIFY(!shade(5, 5).isValid());
}

void TestPllPages::memoryGridEditsAndClear() {
    QTableView* grid = m_memory->Grid();
    // Typing 0x05 into byte 0 shows 0x15: the byte keeps the 0x10 that the typed value lacks,
    // which is also what Clear leaves below.
    EditCell(grid, 1, 5, QStringLiteral("0x05"), Qt::Key_Return);
    QCOMPARE(Cell(grid, 1, 5), QStringLiteral("0x15"));
    // A value typed without the 0x prefix is read as hex too.
    EditCell(grid, 16, 5, QStringLiteral("05"), Qt::Key_Return);
    QCOMPARE(Cell(grid, 16, 5), QStringLiteral("0x05"));
    // Column 10 is B3, which is clear in 0x05. A 2 typed into a bit cell leaves the byte
    // unchanged.
    EditCell(grid, 16, 10, QStringLiteral("2"), Qt::Key_Return);  // B3
    QCOMPARE(Cell(grid, 16, 5), QStringLiteral("0x05"));

    // Clear resets every byte and writes them to the board. Row 61 is byte 60, and the emulator's
    // serial memory on header 1 holds the same 0x60 there. Clear shows exactly one message and
    // leaves the Read button enabled again.
    Press(m_memory->Button("Clear"));
    QCOMPARE(Cell(grid, 1, 5), QStringLiteral("0x10"));
    QCOMPARE(Cell(grid, 16, 5), QStringLiteral("0x00"));
    QCOMPARE(Cell(grid, 61, 5), QStringLiteral("0x60"));
    QCOMPARE(m_harness->Ui().Messages().size(), std::size_t{1});
    QCOMPARE(m_harness->Ui().Messages()[0].text, QStringLiteral("Reset Serial Memory complete"));
    QVERIFY(m_memory->Button("Read")->isEnabled());
    QCOMPARE(kitsim_get_eeprom_byte(1, 60), std::uint8_t{0x60});
}

void TestPllPages::memoryFileThroughTheDialogs() {
    QTableView* grid = m_memory->Grid();
    // Byte 107 is set to A5 before the save and zeroed after it, so the open must bring A5 back.
    // 0xA5 has B7 set, so column 6 then shows 1.
    EditCell(grid, 108, 5, QStringLiteral("A5"), Qt::Key_Return);
    const QString path = QDir(m_files.path()).filePath(QStringLiteral("image.gua"));
    m_harness->Ui().QueueFileName(path);
    Press(m_memory->SaveButton());
    QCOMPARE(QFile(path).size(), qint64{1024});
    // The memory page remembers its folder under its own key, separate from the PLL page's key.
    QVERIFY(m_harness->Settings().contains(QStringLiteral("TS61510/WorkingDirEeprom")));
    EditCell(grid, 108, 5, QStringLiteral("00"), Qt::Key_Return);
    m_harness->Ui().QueueFileName(path);
    Press(m_memory->OpenButton());
    QCOMPARE(Cell(grid, 108, 5), QStringLiteral("0xA5"));
    QCOMPARE(Cell(grid, 108, 6), QStringLiteral("1"));
}

void TestPllPages::loopFilterShowsUnitsAndTheAchievedLoop() {
    // Before any calculation, C1's unit reads uF and the desired frequency is 100 MHz.
    QCOMPARE(m_filter->UnitLabel("C1")->text(), QStringLiteral("uF"));
    QCOMPARE(m_filter->Edit("Desired Frequency")->text(), QStringLiteral("100"));
    QCOMPARE(m_filter->List("Desired Frequency unit")->currentText(), QStringLiteral("MHz"));
    // Calculate fills in C1 and rescales its unit label to nF. It also reports the loop bandwidth
    // and phase margin the chosen parts achieve.
    Press(m_filter->Button("Calculate"));
    QCOMPARE(m_filter->Edit("C1")->text(), QStringLiteral("0.293055"));
    QCOMPARE(m_filter->UnitLabel("C1")->text(), QStringLiteral("nF"));
    QCOMPARE(m_filter->UnitLabel("R1")->text(), QStringLiteral("Kohm"));
    QCOMPARE(m_filter->AchievedLabel()->text(),
             QString::fromUtf8("Achieved: loop bandwidth 2.996 KHz, phase margin 35.3\u00B0"));

    QLineEdit* bandwidth = m_filter->Edit("Loop Bandwidth");
    bandwidth->selectAll();
    // selectAll before typing makes the field read exactly "0".
    QTest::keyClicks(bandwidth, QStringLiteral("0"));
    Press(m_filter->Button("Calculate"));
    QCOMPARE(m_harness->Ui().Messages().size(), std::size_t{1});
    // A zero loop bandwidth is refused with one Error message. The achieved text is cleared, while
    // C1 keeps the previous result.
    QCOMPARE(m_harness->Ui().Messages()[0].text, QStringLiteral("fn must be different than 0"));
    QCOMPARE(m_harness->Ui().Messages()[0].caption, QStringLiteral("Error"));
    QCOMPARE(m_filter->AchievedLabel()->text(), QString());
    QCOMPARE(m_filter->Edit("C1")->text(), QStringLiteral("0.293055"));
}

QTEST_MAIN(TestPllPages)
#include "tst_pll_pages.moc"
