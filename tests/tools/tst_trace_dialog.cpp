// The "Trace" dialog on a started sheet over the emulated kit: a page of preset records with its
// "NO DATA" row, the record texts, paging with wrap-around, the start-address messages, saving (also
// on Escape) and a kit that stops answering.
#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"
#include "tests/support/emulated_kit.h"
#include "tools/ui/trace_dialog.h"

using ts8840::shell::SheetHarness;
using ts8840::testing::EmulatedKitSession;
using ts8840::testing::OnEmulator;
using ts8840::tools::CTraceDialog;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Expected text when the kit stops answering; only kitFailureOnOpeningEndsTheProgram compares
// against it, and it must match the harness's recorded message exactly, newline included.
const QString kCommunication = QStringLiteral(
    "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program");

// Records 0..count-1 as the kit received them; the last one added is trace index 0.
void PresetRecords(int count) {
    // Each record's fields come from i. Even records are writes and odd ones reads, and address
    // and data equal i. With three records, trace index 0 is record 2: Write, address 0x02, data
    // 0x0002, timestamp 20. The save test expects exactly that.
    for (int i = 0; i < count; ++i) {
        KitsimTraceRecord record{};
        record.header = 1;
        record.read = static_cast<std::uint8_t>(i % 2);
        record.address = static_cast<std::uint8_t>(i);
        record.data = static_cast<std::uint16_t>(i);
        record.bytesPerAccess = 2;
        record.accessCount = 1;
        record.accessNumber = 1;
        record.timestampUs = static_cast<std::uint32_t>(i * 10);
        kitsim_add_trace_record(&record);
    }
}

// The frame of a trace read at index for 2048 records.
Bytes ReadFrame(std::uint32_t index) {
    // The index goes in as four big-endian bytes. The last two bytes, 0x08 0x00, are 2048
    // big-endian, which matches the 2048-row page the dialog shows.
    return {0x7E,
            0x1A,
            static_cast<std::uint8_t>(index >> 24),
            static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 8),
            static_cast<std::uint8_t>(index),
            0x08,
            0x00};
}

// Reads the display text straight from the model, so a check does not depend on how the view
// paints or elides the cell.
QString Cell(const CTraceDialog& dialog, int row, int column) {
    const QAbstractItemModel* model = dialog.List()->model();
    return model->data(model->index(row, column)).toString();
}

// Collects all eight columns, the count columnsTitlesAndWidths checks, so a whole row, including a
// NO DATA row's empty cells, compares in one step.
QStringList Row(const CTraceDialog& dialog, int row) {
    QStringList cells;
    for (int c = 0; c < 8; ++c) {
        cells << Cell(dialog, row, c);
    }
    return cells;
}

}  // namespace

class TestTraceDialog : public QObject {
    Q_OBJECT

private slots:
    // The emulator is reset before the harness starts. The trace is cleared and host bytes are
    // dropped only after the start, so each test begins with an empty trace. HostBytes then holds
    // only what the dialog sends.
    void init() {
        kitsim_reset();
        m_harness = std::make_unique<SheetHarness>(OnEmulator(), ts8840::pagekit::SheetPageList{});
        QVERIFY(m_harness->StartAndWait());
        kitsim_set_timeout_scale(0.01);
        kitsim_clear_trace();
        EmulatedKitSession::ClearHostBytes();
    }
    // The harness goes first, then the emulator is reset, so no sheet is still talking to it
    // during the reset.
    void cleanup() {
        m_harness.reset();
        kitsim_reset();
    }

    void columnsTitlesAndWidths();
    void hundredRecordsThenNoData();
    void recordTexts();
    void fullPageHasNoNoDataRow();
    void paging_data();
    void paging();
    void startAddressMessages_data();
    void startAddressMessages();
    void readJumpsToTheTypedIndex();
    void saveWritesHeaderAndLines();
    void escapeAlsoSaves();
    void unwritableSaveIsReported();
    void okCloses();
    void kitFailureOnOpeningEndsTheProgram();

private:
    // Opens the dialog and waits for its first page.
    std::unique_ptr<CTraceDialog> Open() {
        auto dialog = std::make_unique<CTraceDialog>(m_harness->Sheet(), &m_harness->Sheet());
        dialog->show();
        // An empty trace still shows one NO DATA row, so waiting for any row works with no
        // records. Up to 5000 ms are allowed. If nothing arrives, nullptr comes back and each
        // test's QVERIFY stops it.
        const bool read = QTest::qWaitFor([&] { return dialog->List()->model()->rowCount() > 0; }, 5000);
        return read ? std::move(dialog) : nullptr;
    }

    std::unique_ptr<SheetHarness> m_harness;
    // One temporary folder serves every test's save files and lives as long as the test object.
    QTemporaryDir m_folder;
};

// Runs with no records; the start field shows the first index as five hex digits.
void TestTraceDialog::columnsTitlesAndWidths() {
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Trace"));
    const QStringList titles{"Trace Address", "Timestamp (us)",   "H-WIRE", "Device",
                             "Address",       "Bytes per Access", "Access", "Data"};
    const QList<int> widths{85, 85, 75, 50, 50, 100, 75, 60};
    QCOMPARE(dialog->List()->model()->columnCount(), 8);
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(dialog->List()->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        // At least the given width, and at least what the header's text needs in this font.
        QVERIFY(dialog->List()->columnWidth(c) >= widths[c]);
        QVERIFY(dialog->List()->columnWidth(c) >= dialog->List()->horizontalHeader()->sectionSizeHint(c));
    }
    // The last column takes what the dialog gives beyond that.
    QVERIFY(dialog->List()->horizontalHeader()->stretchLastSection());
    QCOMPARE(dialog->StartField()->text(), QStringLiteral("00000"));
    QCOMPARE(dialog->SaveButton()->text(), QStringLiteral("Save..."));
}

// Rows 0..99 hold the records (row 99 is 0x63) and row 100 (0x64) marks the end with NO DATA.
// Opening sends exactly one read at index 0.
void TestTraceDialog::hundredRecordsThenNoData() {
    PresetRecords(100);
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->List()->model()->rowCount(), 101);
    QCOMPARE(Cell(*dialog, 99, 0), QStringLiteral("0x00063"));
    QCOMPARE(Row(*dialog, 100), (QStringList{"0x00064", "NO DATA", "", "", "", "", "", ""}));
    QCOMPARE(EmulatedKitSession::HostBytes(), ReadFrame(0));
}

// Each field checks its own format. Header 2 shows as Device 2, the timestamp is padded to ten
// digits, the address takes two hex digits and data four, and access shows as "number of count".
void TestTraceDialog::recordTexts() {
    KitsimTraceRecord record{};
    record.header = 2;
    record.read = 0x01;
    record.address = 0x1F;
    record.data = 0xBEEF;
    record.bytesPerAccess = 2;
    record.accessCount = 4;
    record.accessNumber = 2;
    record.timestampUs = 123456;
    kitsim_add_trace_record(&record);
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    QCOMPARE(Row(*dialog, 0),
             (QStringList{"0x00000", "0000123456", "Read", "2", "0x1F", "2", "2 of 4", "0xBEEF"}));
    // Only the horizontal bits of the Device column's alignment are compared, so its vertical
    // alignment is free.
    QCOMPARE(dialog->List()
                     ->model()
                     ->data(dialog->List()->model()->index(0, 3), Qt::TextAlignmentRole)
                     .value<Qt::Alignment>() &
                 Qt::AlignHorizontal_Mask,
             Qt::Alignment(Qt::AlignLeft));
}

// 2053 records fill the first page exactly, so no NO DATA row appears there. Next reads from 0x800
// and gets the five left, 0x800..0x804, plus NO DATA at 0x805.
void TestTraceDialog::fullPageHasNoNoDataRow() {
    PresetRecords(2048 + 5);
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->List()->model()->rowCount(), 2048);
    QCOMPARE(Cell(*dialog, 2047, 0), QStringLiteral("0x007FF"));
    QTest::mouseClick(dialog->NextButton(), Qt::LeftButton);
    QCOMPARE(dialog->List()->model()->rowCount(), 6);
    QCOMPARE(Row(*dialog, 5), (QStringList{"0x00805", "NO DATA", "", "", "", "", "", ""}));
}

// Paging moves by 0x800. The last page starts at 0x1F800, so Next from there wraps to 0 and
// Previous from 0 wraps back. The shown text is always padded to five digits: "800" plus 0x800
// shows "01000".
void TestTraceDialog::paging_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("index");
    QTest::newRow("nextFromTheLastPageWrapsToZero")
        << QStringLiteral("1F800") << true << QStringLiteral("00000") << 0;
    QTest::newRow("previousFromZeroWrapsToTheLastPage")
        << QStringLiteral("00000") << false << QStringLiteral("1F800") << 0x1F800;
    QTest::newRow("nextFromAShortText") << QStringLiteral("800") << true << QStringLiteral("01000") << 0x1000;
    QTest::newRow("previousFromTheMiddle")
        << QStringLiteral("10000") << false << QStringLiteral("0F800") << 0xF800;
}

void TestTraceDialog::paging() {
    QFETCH(QString, typed);
    QFETCH(bool, next);
    QFETCH(QString, shown);
    QFETCH(int, index);
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    // Drops the opening read so only the paging read is compared.
    EmulatedKitSession::ClearHostBytes();
    dialog->StartField()->clear();
    QTest::keyClicks(dialog->StartField(), typed);
    QTest::mouseClick(next ? dialog->NextButton() : dialog->PreviousButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    QCOMPARE(dialog->StartField()->text(), shown);
    QCOMPARE(dialog->StartIndex(), static_cast<std::uint32_t>(index));
    QCOMPARE(EmulatedKitSession::HostBytes(), ReadFrame(static_cast<std::uint32_t>(index)));
    QCOMPARE(Cell(*dialog, 0, 0),
             QStringLiteral("0x%1").arg(index, 5, 16, QLatin1Char('0')).toUpper().replace("0X", "0x"));
    QCOMPARE(Cell(*dialog, 0, 1), QStringLiteral("NO DATA"));
}

void TestTraceDialog::startAddressMessages_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("firstIndexBeyond")
        << QStringLiteral("20000")
        << QStringLiteral("Error - Trace start address must be 0x00000 to 0x20000");
    QTest::newRow("notHexadecimal") << QStringLiteral("1g")
                                    << QStringLiteral("Error - Register address must be hexadecimal");
}

// Read, Next and Previous each report the same error once and send nothing. The field keeps the
// typed text uppercased, and the three-record page with its NO DATA row (four rows) stays.
void TestTraceDialog::startAddressMessages() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    PresetRecords(3);
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    EmulatedKitSession::ClearHostBytes();
    dialog->StartField()->clear();
    QTest::keyClicks(dialog->StartField(), typed);
    for (QPushButton* button : {dialog->ReadButton(), dialog->NextButton(), dialog->PreviousButton()}) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(m_harness->Ui().MessageTexts(), (QStringList{message, message, message}));
    QCOMPARE(m_harness->Ui().Messages()[0].caption, QStringLiteral("Error"));
    QVERIFY(EmulatedKitSession::HostBytes().empty());
    QCOMPARE(dialog->StartField()->text(), typed.toUpper());
    QCOMPARE(dialog->List()->model()->rowCount(), 4);
}

// Return reads at the typed index without padding the field, unlike paging. Ten records from index
// 7 give rows 7, 8 and 9 plus NO DATA, and the dialog stays open.
void TestTraceDialog::readJumpsToTheTypedIndex() {
    PresetRecords(10);
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    dialog->StartField()->clear();
    QTest::keyClicks(dialog->StartField(), QStringLiteral("7"));
    QTest::keyClick(dialog->StartField(), Qt::Key_Return);
    QCOMPARE(dialog->StartIndex(), std::uint32_t{7});
    QCOMPARE(dialog->StartField()->text(), QStringLiteral("7"));
    QCOMPARE(dialog->List()->model()->rowCount(), 4);
    QCOMPARE(Cell(*dialog, 0, 0), QStringLiteral("0x00007"));
    QCOMPARE(Cell(*dialog, 3, 1), QStringLiteral("NO DATA"));
    QVERIFY(dialog->isVisible());
}

// The queued name answers the harness's save prompt. The file names only the basename and uses
// CRLF lines. Records appear from index 0, Read is padded to five characters, and access numbers
// to three.
void TestTraceDialog::saveWritesHeaderAndLines() {
    PresetRecords(3);
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    const QString path = m_folder.filePath(QStringLiteral("run 1.txt"));
    m_harness->Ui().QueueFileName(path);
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    QCOMPARE(m_harness->Ui().SaveRequests()[0].title, QStringLiteral("Save Trace"));
    QCOMPARE(m_harness->Ui().SaveRequests()[0].filter,
             std::string("Text Files (*.txt)|*.txt|All files (*.*)|*.*||"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    const QRegularExpression expected(QStringLiteral(
        "^Note: Ordered from last H-WIRE access to first H-WIRE access\r\n\r\n"
        "Trace File: run 1\\.txt\r\n"
        "File created: \\d{1,2}/\\d{1,2}/\\d{4} - \\d\\d:\\d\\d:\\d\\d\r\n\r\n"
        "Trace Address 0x00000 Timestamp 0000000020 Device 1 Operation Write Address 0x02 Bytes per Access 2 "
        "Access   1 of   1 Data 0x0002\r\n"
        "Trace Address 0x00001 Timestamp 0000000010 Device 1 Operation  Read Address 0x01 Bytes per Access 2 "
        "Access   1 of   1 Data 0x0001\r\n"
        "Trace Address 0x00002 Timestamp 0000000000 Device 1 Operation Write Address 0x00 Bytes per Access 2 "
        "Access   1 of   1 Data 0x0000\r\n$"));
    // On failure the file's text is shown so the difference can be seen.
    QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
    QVERIFY(dialog->isVisible());
}

// Escape on the list starts a save instead of closing the dialog.
void TestTraceDialog::escapeAlsoSaves() {
    PresetRecords(1);
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    const QString path = m_folder.filePath(QStringLiteral("escape.txt"));
    m_harness->Ui().QueueFileName(path);
    QTest::keyClick(dialog->List(), Qt::Key_Escape);
    QCOMPARE(m_harness->Ui().SaveRequests().size(), std::size_t{1});
    QVERIFY(QFile::exists(path));
    QVERIFY(dialog->isVisible());
    // Cancelling the save dialog leaves everything as it was.
    QTest::keyClick(dialog->List(), Qt::Key_Escape);
    // The second Escape has no queued name; it still counts as a request but writes nothing and
    // reports nothing.
    QCOMPARE(m_harness->Ui().SaveRequests().size(), std::size_t{2});
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    QVERIFY(dialog->isVisible());
}

// A subfolder that does not exist makes the save fail. Unlike a kit failure, this is reported
// without asking the program to quit.
void TestTraceDialog::unwritableSaveIsReported() {
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    m_harness->Ui().QueueFileName(m_folder.filePath(QStringLiteral("missing/trace.txt")));
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList{QStringLiteral("Error - Unable to save results")});
    QVERIFY(!m_harness->Ui().QuitRequested());
}

// OK accepts the dialog without asking for a file.
void TestTraceDialog::okCloses() {
    auto dialog = Open();
    QVERIFY(dialog != nullptr);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_harness->Ui().SaveRequests().empty());
}

// The kit stops answering from the dialog's first command. A dialog on the stack is used because
// Open would wait the full five seconds for rows that never come. QTRY_COMPARE polls because the
// failure is reported after show returns. The table stays empty.
void TestTraceDialog::kitFailureOnOpeningEndsTheProgram() {
    PresetRecords(5);
    kitsim_set_stop_after(kitsim_commands_seen());
    CTraceDialog dialog(m_harness->Sheet(), &m_harness->Sheet());
    dialog.show();
    QTRY_COMPARE(m_harness->Ui().MessageTexts(), QStringList{kCommunication});
    QVERIFY(m_harness->Ui().QuitRequested());
    QCOMPARE(dialog.List()->model()->rowCount(), 0);
}

// Builds a QApplication main, which the widgets under test need.
QTEST_MAIN(TestTraceDialog)
#include "tst_trace_dialog.moc"
