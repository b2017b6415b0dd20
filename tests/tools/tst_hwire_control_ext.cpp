// The register-table pages on a started sheet over the emulated kit: loading a register-set file
// (with "Lock" after it, and a broken file), saving one, the type-change rule, the data limit, the
// "all" operations with their first pass, "Clear all", "Clear data" and a kit that stops answering.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"
#include "tests/support/emulated_kit.h"
#include "tools/ui/hwire_control_ext.h"
#include "tools/ui/tool_pages.h"

using ts8840::shell::SheetHarness;
using ts8840::testing::EmulatedKitSession;
using ts8840::testing::OnEmulator;
using ts8840::tools::CHWIREControlExt;

namespace {

// The communication message checked once the kit stops answering.
const QString kCommunication = QStringLiteral(
    "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program");

// List positions of the type list.
constexpr int k16Read = 0;
constexpr int k16Write = 1;
constexpr int k8Read = 2;
constexpr int k8Write = 3;

// Builds one block of a register-set file: "Register:" with the row number in three digits (1
// gives "001"), then description, address, type code, data and enable flag, each ending in CRLF.
// As the loading and saving tests show, the type code is the list position plus one (04 loads as
// k8Write, 03 as k8Read, a k16Read row saves as 01), and 00 means no type.
QByteArray Block(int row, const QByteArray& description, const QByteArray& address, const QByteArray& type,
                 const QByteArray& data, const QByteArray& enable) {
    return "Register:" + QByteArray::number(row).rightJustified(3, '0') + "\r\n" + description + "\r\n" +
           address + "\r\n" + type + "\r\n" + data + "\r\n" + enable + "\r\n";
}

// The given blocks come first, then empty blocks numbered on from blocks.size() + 1 up to 40, so a
// full file holds 40 blocks of six lines.
QByteArray Table(const QList<QByteArray>& blocks) {
    QByteArray text;
    for (const QByteArray& block : blocks) {
        text += block;
    }
    for (int r = static_cast<int>(blocks.size()) + 1; r <= 40; ++r) {
        text += Block(r, "", "", "00", "", "0");
    }
    return text;
}

// QVERIFY inside this void helper returns from the helper only, so a failed open records a failure
// while the calling test runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user picks a type in a row's list.
void ChooseType(CHWIREControlExt* page, int row, int position) {
    // setCurrentIndex emits the change signals as a user's choice would, and only when the
    // position differs, so choosing the current type again changes nothing.
    page->Type(row)->setCurrentIndex(position);
}

// A row as the user fills it in.
void FillRow(CHWIREControlExt* page, int row, const QString& address, int type, const QString& data,
             bool enabled) {
    // The type is chosen before the data is typed because a type change empties the data and sets
    // its length limit; the address is set directly, while the data goes through key events so
    // that limit applies.
    page->Address(row)->setText(address);
    ChooseType(page, row, type);
    if (!data.isEmpty()) {
        QTest::keyClicks(page->Data(row), data);
    }
    page->Enable(row)->setChecked(enabled);
}

}  // namespace

// init builds a fresh three-page sheet for every test (single-register page, then the two
// register-table pages) and m_page is the first table page; cleanup destroys it and resets the
// simulator. m_folder lives as long as the test object, so all tests share one temporary folder.
class TestHwireControlExt : public QObject {
    Q_OBJECT

private slots:
    void init() {
        kitsim_reset();
        m_harness = std::make_unique<SheetHarness>(
            OnEmulator(), ts8840::pagekit::SheetPageList{ts8840::tools::HwireControlPage(),
                                                         ts8840::tools::HwireControlExt1Page(),
                                                         ts8840::tools::HwireControlExt2Page()});
        QVERIFY(m_harness->StartAndWait());
        // The timeouts are scaled only after the sheet has started.
        kitsim_set_timeout_scale(0.01);
        m_page = qobject_cast<CHWIREControlExt*>(m_harness->Sheet().Page(1));
        QVERIFY(m_page != nullptr);
        // Start-up traffic is dropped so each frame comparison covers only the test's own
        // commands.
        EmulatedKitSession::ClearHostBytes();
    }
    void cleanup() {
        m_harness.reset();
        kitsim_reset();
    }

    void pagesStartEmptyAndOnlyTheFirstHasTheDelay();
    void pagesKeepTheirOwnRows();
    void loadingSetsLock();
    void brokenFileKeepsTheRowsReadAndReports();
    void missingFileIsReported();
    void savedTableHasTheRowsLines();
    void unwritableSaveIsReported();
    void descriptionsRoundTripByteForByte_data();
    void descriptionsRoundTripByteForByte();
    void typedDescriptionIsSavedAsUtf8();
    void typeChangeEmptiesTheData_data();
    void typeChangeEmptiesTheData();
    void dataLimitFollowsTheType();
    void loadedWideDataWritesTheLowByte();
    void enabledRowWithoutTypeStopsWriteAll();
    void invalidRowFocusesItsControl_data();
    void invalidRowFocusesItsControl();
    void readAllFillsOnlyTheReadRows();
    void clearAllAndClearData();
    void kitFailureEndsTheProgram();
    void stopEndsAPausedRunBetweenRows();

private:
    std::unique_ptr<SheetHarness> m_harness;
    CHWIREControlExt* m_page = nullptr;
    QTemporaryDir m_folder;
};

// Only the first table page has the delay field. Each of its 40 rows starts with no type (-1), an
// "X" button, editable data and enable off, with header one chosen.
void TestHwireControlExt::pagesStartEmptyAndOnlyTheFirstHasTheDelay() {
    auto* second = qobject_cast<CHWIREControlExt*>(m_harness->Sheet().Page(2));
    QVERIFY(second != nullptr);
    QVERIFY(m_page->DelayField() != nullptr);
    QVERIFY(second->DelayField() == nullptr);
    for (int r = 0; r < 40; ++r) {
        QCOMPARE(m_page->Type(r)->currentIndex(), -1);
        QCOMPARE(m_page->Update(r)->text(), QStringLiteral("X"));
        QVERIFY(!m_page->Data(r)->isReadOnly());
        QVERIFY(!m_page->Enable(r)->isChecked());
    }
    QVERIFY(m_page->HeaderOne()->isChecked());
    QCOMPARE(m_page->Type(0)->itemText(0), QStringLiteral("16 bit Rd"));
    QCOMPARE(m_page->Type(0)->itemText(3), QStringLiteral("8 bit Wr"));
    // The C++ text "Wr\\Rd all" is the caption Wr\Rd all.
    QCOMPARE(m_page->WriteReadAllButton()->text(), QStringLiteral("Wr\\Rd all"));
}

// Filling row 0 of the first page leaves row 0 of the second page empty, so each page holds its
// own rows.
void TestHwireControlExt::pagesKeepTheirOwnRows() {
    auto* second = qobject_cast<CHWIREControlExt*>(m_harness->Sheet().Page(2));
    FillRow(m_page, 0, QStringLiteral("1F"), k8Write, QStringLiteral("A5"), true);
    QCOMPARE(second->Address(0)->text(), QString());
    QCOMPARE(second->Type(0)->currentIndex(), -1);
}

// The file gives row 0 type code 04 and row 1 code 03; after loading they show as 8-bit write
// ("W", data "1234" kept though longer than two digits) and 8-bit read ("R", read-only data). The
// open dialog is asked once with the title and the pipe-separated filter shown.
void TestHwireControlExt::loadingSetsLock() {
    const QString path = m_folder.filePath(QStringLiteral("bring-up.txt"));
    WriteFile(path, Table({Block(1, "PLL lock", "1F", "04", "1234", "1"),
                           Block(2, "status", "7E", "03", "", "0")}));
    m_harness->Ui().QueueFileName(path);
    QTest::mouseClick(m_page->OpenButton(), Qt::LeftButton);

    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    QCOMPARE(m_harness->Ui().OpenRequests().size(), std::size_t{1});
    QCOMPARE(m_harness->Ui().OpenRequests()[0].title, QStringLiteral("Select Config"));
    QCOMPARE(m_harness->Ui().OpenRequests()[0].filter,
             std::string("Text Files (*.txt)|*.txt|All files (*.*)|*.*||"));
    QCOMPARE(m_page->Description(0)->text(), QStringLiteral("PLL lock"));
    QCOMPARE(m_page->Address(0)->text(), QStringLiteral("1F"));
    QCOMPARE(m_page->Type(0)->currentIndex(), k8Write);
    QCOMPARE(m_page->Update(0)->text(), QStringLiteral("W"));
    QCOMPARE(m_page->Data(0)->text(), QStringLiteral("1234"));
    QVERIFY(m_page->Enable(0)->isChecked());
    QCOMPARE(m_page->Type(1)->currentIndex(), k8Read);
    QCOMPARE(m_page->Update(1)->text(), QStringLiteral("R"));
    QVERIFY(m_page->Data(1)->isReadOnly());

    // Loading turns Lock on: description, address and type are disabled in all 40 rows while data,
    // the row button and enable stay usable, and Clear all is disabled while Clear data and Write
    // all are not.
    QVERIFY(m_page->LockButton()->isChecked());
    for (int r = 0; r < 40; ++r) {
        QVERIFY(!m_page->Description(r)->isEnabled());
        QVERIFY(!m_page->Address(r)->isEnabled());
        QVERIFY(!m_page->Type(r)->isEnabled());
        QVERIFY(m_page->Data(r)->isEnabled());
        QVERIFY(m_page->Update(r)->isEnabled());
        QVERIFY(m_page->Enable(r)->isEnabled());
    }
    QVERIFY(!m_page->ClearAllButton()->isEnabled());
    QVERIFY(m_page->ClearDataButton()->isEnabled());
    QVERIFY(m_page->WriteAllButton()->isEnabled());

    // Clicking Lock again turns it off and enables the locked controls on every row, down to row
    // 39, and Clear all.
    QTest::mouseClick(m_page->LockButton(), Qt::LeftButton);
    QVERIFY(!m_page->LockButton()->isChecked());
    QVERIFY(m_page->Description(5)->isEnabled());
    QVERIFY(m_page->Type(39)->isEnabled());
    QVERIFY(m_page->ClearAllButton()->isEnabled());
}

// The file holds blocks 1, 2 and 4 only and ends far short of 40. The expectations show the rows
// from before cleared, the first two blocks kept in rows 0 and 1, rows 2 and 3 empty, the read
// error shown and Lock left off.
void TestHwireControlExt::brokenFileKeepsTheRowsReadAndReports() {
    FillRow(m_page, 10, QStringLiteral("10"), k16Write, QStringLiteral("1234"), true);
    const QString path = m_folder.filePath(QStringLiteral("broken.txt"));
    WriteFile(path, Block(1, "one", "01", "02", "0001", "1") + Block(2, "two", "02", "04", "02", "0") +
                        Block(4, "four", "04", "02", "0004", "1"));
    m_harness->Ui().QueueFileName(path);
    QTest::mouseClick(m_page->OpenButton(), Qt::LeftButton);

    QCOMPARE(m_harness->Ui().MessageTexts(),
             QStringList{QStringLiteral("Error - Unable to read config file")});
    QCOMPARE(m_harness->Ui().Messages()[0].caption, QStringLiteral("Error"));
    QCOMPARE(m_page->Description(0)->text(), QStringLiteral("one"));
    QCOMPARE(m_page->Description(1)->text(), QStringLiteral("two"));
    QCOMPARE(m_page->Description(2)->text(), QString());
    QCOMPARE(m_page->Description(3)->text(), QString());
    // The rows of the table before were cleared.
    QCOMPARE(m_page->Address(10)->text(), QString());
    QVERIFY(!m_page->LockButton()->isChecked());
    QVERIFY(m_page->Description(0)->isEnabled());
}

void TestHwireControlExt::missingFileIsReported() {
    FillRow(m_page, 0, QStringLiteral("1F"), k8Write, QStringLiteral("A5"), true);
    m_harness->Ui().QueueFileName(m_folder.filePath(QStringLiteral("none.txt")));
    QTest::mouseClick(m_page->OpenButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(),
             QStringList{QStringLiteral("Error - Unable to open config file")});
    // Unlike an unreadable file, a file that cannot be opened leaves the rows as they were.
    QCOMPARE(m_page->Address(0)->text(), QStringLiteral("1F"));
    // Cancelling the dialog does nothing.
    QTest::mouseClick(m_page->OpenButton(), Qt::LeftButton);
    // No file name is queued for the second click, so the dialog comes back empty and no second
    // message is added.
    QCOMPARE(m_harness->Ui().Messages().size(), std::size_t{1});
}

// Row 0 is an enabled 8-bit write with a description and row 39 a 16-bit read left off; the file
// is first filled with "old" to show that saving replaces it.
void TestHwireControlExt::savedTableHasTheRowsLines() {
    m_page->Description(0)->setText(QStringLiteral("PLL lock"));
    FillRow(m_page, 0, QStringLiteral("1F"), k8Write, QStringLiteral("A5"), true);
    FillRow(m_page, 39, QStringLiteral("7E"), k16Read, QString(), false);
    const QString path = m_folder.filePath(QStringLiteral("saved.txt"));
    WriteFile(path, "old");
    m_harness->Ui().QueueFileName(path);
    QTest::mouseClick(m_page->SaveButton(), Qt::LeftButton);

    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    QCOMPARE(m_harness->Ui().SaveRequests()[0].title, QStringLiteral("Save Config"));
    QVERIFY(m_harness->Ui().SaveRequests()[0].overwritePrompt);
    const QByteArray saved = ReadFile(path);
    // Worked: k8Write saves as type 04, an empty row as blank lines with type 00 and enable 0, and
    // k16Read on the last row as 01. Forty blocks of six lines give 240 CRLF.
    QVERIFY(saved.startsWith(
        "Register:001\r\nPLL lock\r\n1F\r\n04\r\nA5\r\n1\r\nRegister:002\r\n\r\n\r\n00\r\n\r\n0\r\n"));
    QVERIFY(saved.endsWith("Register:040\r\n\r\n7E\r\n01\r\n\r\n0\r\n"));
    QCOMPARE(saved.count("\r\n"), 240);
}

void TestHwireControlExt::unwritableSaveIsReported() {
    // The folder in the path does not exist, so the file cannot be created and the save error is
    // shown.
    m_harness->Ui().QueueFileName(m_folder.filePath(QStringLiteral("missing/saved.txt")));
    QTest::mouseClick(m_page->SaveButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(),
             QStringList{QStringLiteral("Error - Unable to save config file")});
}

// Rows: a description in single-byte characters, the same text in UTF-8, and a UTF-8 sequence cut
// short. Valid UTF-8 is shown decoded, and otherwise each byte becomes the character with its own
// code, 0xE2 as U+00E2.
void TestHwireControlExt::descriptionsRoundTripByteForByte_data() {
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("shown");
    // Literals are split after each \x escape because a hex escape takes every following hex
    // digit: "\xB0C" would be one escape.
    QTest::newRow("8-bit code page") << QByteArray(
                                            "25\xB0"
                                            "C \xB5"
                                            "A")
                                     << QStringLiteral("25°C µA");
    QTest::newRow("UTF-8") << QByteArray(
                                  "25\xC2\xB0"
                                  "C \xC2\xB5"
                                  "A")
                           << QStringLiteral("25°C µA");
    QTest::newRow("cut UTF-8 sequence") << QByteArray("ab\xE2\x82") << QStringLiteral("ab\u00E2\u0082");
}

// Load, then save without edits: the saved bytes must equal the loaded file exactly, so each
// description goes back in the form it was read.
void TestHwireControlExt::descriptionsRoundTripByteForByte() {
    QFETCH(QByteArray, description);
    QFETCH(QString, shown);
    const QString path = m_folder.filePath(QStringLiteral("windows.txt"));
    const QByteArray file =
        Table({Block(1, description, "1F", "04", "A5", "1"), Block(2, "plain", "20", "03", "", "0")});
    WriteFile(path, file);
    m_harness->Ui().QueueFileName(path);
    QTest::mouseClick(m_page->OpenButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    QCOMPARE(m_page->Description(0)->text(), shown);

    const QString savedPath = m_folder.filePath(QStringLiteral("saved.txt"));
    m_harness->Ui().QueueFileName(savedPath);
    QTest::mouseClick(m_page->SaveButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    QCOMPARE(ReadFile(savedPath), file);
}

// Loading turns Lock on, which disables the description, so Lock is clicked before the new text is
// set. The edited description is saved as UTF-8 (0xC2 0xB0 for the degree sign) although the file
// it came from used a single byte.
void TestHwireControlExt::typedDescriptionIsSavedAsUtf8() {
    const QString path = m_folder.filePath(QStringLiteral("windows.txt"));
    WriteFile(path, Table({Block(1,
                                 "25\xB0"
                                 "C",
                                 "1F", "04", "A5", "1")}));
    m_harness->Ui().QueueFileName(path);
    QTest::mouseClick(m_page->OpenButton(), Qt::LeftButton);
    QTest::mouseClick(m_page->LockButton(), Qt::LeftButton);
    m_page->Description(0)->setText(QStringLiteral("30°C"));
    const QString savedPath = m_folder.filePath(QStringLiteral("saved.txt"));
    m_harness->Ui().QueueFileName(savedPath);
    QTest::mouseClick(m_page->SaveButton(), Qt::LeftButton);
    QVERIFY(
        ReadFile(savedPath).startsWith("Register:001\r\n30\xC2\xB0"
                                       "C\r\n1F\r\n"));
}

// Every row expects the data emptied after the type change; the caption and read-only state follow
// the new type, even when a write stays a write or a read stays a read.
void TestHwireControlExt::typeChangeEmptiesTheData_data() {
    QTest::addColumn<bool>("afterRead");
    QTest::addColumn<int>("newType");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("typedDataToARead") << false << k16Read << QStringLiteral("R") << true;
    QTest::newRow("typedDataToAnotherWrite") << false << k16Write << QStringLiteral("W") << false;
    QTest::newRow("readValueToAWrite") << true << k8Write << QStringLiteral("W") << false;
    QTest::newRow("readValueToAnotherRead") << true << k8Read << QStringLiteral("R") << true;
}

void TestHwireControlExt::typeChangeEmptiesTheData() {
    QFETCH(bool, afterRead);
    QFETCH(int, newType);
    QFETCH(QString, caption);
    QFETCH(bool, readOnly);
    // Read case: register 0x20 on header one holds 5 and the row button reads it, shown as "0005".
    // Typed case: "a5" shows as "A5".
    if (afterRead) {
        kitsim_set_register(1, 0x20, 0x0005);
        FillRow(m_page, 4, QStringLiteral("20"), k16Read, QString(), false);
        QTest::mouseClick(m_page->Update(4), Qt::LeftButton);
        QCOMPARE(m_page->Data(4)->text(), QStringLiteral("0005"));
    } else {
        FillRow(m_page, 4, QStringLiteral("20"), k8Write, QStringLiteral("a5"), false);
        QCOMPARE(m_page->Data(4)->text(), QStringLiteral("A5"));
    }
    ChooseType(m_page, 4, newType);
    QCOMPARE(m_page->Data(4)->text(), QString());
    QCOMPARE(m_page->Update(4)->text(), caption);
    QCOMPARE(m_page->Data(4)->isReadOnly(), readOnly);
}

// With no type the data takes four characters. Each type choice empties the field, so each
// keyClicks starts from empty: the 8-bit write keeps two of "123", the 16-bit write four of
// "12345".
void TestHwireControlExt::dataLimitFollowsTheType() {
    QTest::keyClicks(m_page->Data(0), QStringLiteral("12345"));
    QCOMPARE(m_page->Data(0)->text(), QStringLiteral("1234"));
    ChooseType(m_page, 0, k8Write);
    QTest::keyClicks(m_page->Data(0), QStringLiteral("123"));
    QCOMPARE(m_page->Data(0)->text(), QStringLiteral("12"));
    ChooseType(m_page, 0, k16Write);
    QTest::keyClicks(m_page->Data(0), QStringLiteral("12345"));
    QCOMPARE(m_page->Data(0)->text(), QStringLiteral("1234"));
}

void TestHwireControlExt::loadedWideDataWritesTheLowByte() {
    const QString path = m_folder.filePath(QStringLiteral("wide.txt"));
    WriteFile(path, Table({Block(1, "wide", "1F", "04", "1234", "1")}));
    m_harness->Ui().QueueFileName(path);
    QTest::mouseClick(m_page->OpenButton(), Qt::LeftButton);
    QCOMPARE(m_page->Data(0)->text(), QStringLiteral("1234"));
    // The 8-bit limit refuses growth, yet the loaded text can shrink.
    QTest::keyClick(m_page->Data(0), Qt::Key_End);
    QTest::keyClicks(m_page->Data(0), QStringLiteral("5"));
    QCOMPARE(m_page->Data(0)->text(), QStringLiteral("1234"));
    // The row button writes with the 8-bit frame, sending only the low byte 0x34 of 0x1234 with no
    // message.
    QTest::mouseClick(m_page->Update(0), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    QCOMPARE(EmulatedKitSession::HostBytes(), (std::vector<std::uint8_t>{0x7E, 0x02, 0x1F, 0x34, 0x01}));
    QTest::keyClick(m_page->Data(0), Qt::Key_Backspace);
    QCOMPARE(m_page->Data(0)->text(), QStringLiteral("123"));
}

// Rows 0 and 1 are valid enabled writes and row 2 is enabled with no type. Register 0x1F stays 0,
// so the rows are checked before any is sent, and focus goes to row 2's type list.
void TestHwireControlExt::enabledRowWithoutTypeStopsWriteAll() {
    FillRow(m_page, 0, QStringLiteral("1F"), k8Write, QStringLiteral("A5"), true);
    FillRow(m_page, 1, QStringLiteral("10"), k16Write, QStringLiteral("BEEF"), true);
    m_page->Address(2)->setText(QStringLiteral("11"));
    m_page->Enable(2)->setChecked(true);
    QTest::mouseClick(m_page->WriteAllButton(), Qt::LeftButton);

    QCOMPARE(m_harness->Ui().MessageTexts(),
             QStringList{QStringLiteral("Error - Select H-WIRE register type")});
    QCOMPARE(m_harness->Ui().Messages()[0].icon, ts8840::link::MessageIcon::Stop);
    QVERIFY(EmulatedKitSession::HostBytes().empty());
    QCOMPARE(kitsim_get_register(1, 0x1F), std::uint16_t{0});
    QCOMPARE(m_page->window()->focusWidget(), static_cast<QWidget*>(m_page->Type(2)));
}

// Address faults put focus on the address field, data faults on the data field.
void TestHwireControlExt::invalidRowFocusesItsControl_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("onData");
    QTest::newRow("emptyAddress") << QString() << QStringLiteral("1")
                                  << QStringLiteral("Error - A null register address is not valid") << false;
    QTest::newRow("addressNotHex") << QStringLiteral("1G") << QStringLiteral("1")
                                   << QStringLiteral("Error - Register address must be hexadecimal") << false;
    QTest::newRow("emptyData") << QStringLiteral("1F") << QString()
                               << QStringLiteral("Error - Null register data is not valid") << true;
    QTest::newRow("dataNotHex") << QStringLiteral("1F") << QStringLiteral("X")
                                << QStringLiteral("Error - Register data must be hexadecimal") << true;
}

// Row 0 is valid and row 25 is not; nothing is sent, not even row 0, and focus lands on the faulty
// control. The row's button is then pressed with enable off, so its check does not depend on
// enable; the message list grows to two because it is not cleared between presses.
void TestHwireControlExt::invalidRowFocusesItsControl() {
    QFETCH(QString, address);
    QFETCH(QString, data);
    QFETCH(QString, message);
    QFETCH(bool, onData);
    FillRow(m_page, 0, QStringLiteral("01"), k8Write, QStringLiteral("01"), true);
    FillRow(m_page, 25, address, k8Write, data, true);
    QTest::mouseClick(m_page->WriteReadAllButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList{message});
    QVERIFY(EmulatedKitSession::HostBytes().empty());
    QWidget* expected = onData ? static_cast<QWidget*>(m_page->Data(25)) : m_page->Address(25);
    QCOMPARE(m_page->window()->focusWidget(), expected);
    // The row's own button shows the same message.
    m_page->Enable(25)->setChecked(false);
    QTest::mouseClick(m_page->Update(25), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), (QStringList{message, message}));
    QVERIFY(EmulatedKitSession::HostBytes().empty());
}

// Header two holds 0x1234 at 0x30 and 0x00FF at 0x31. Read all reads only enabled read rows, in
// row order: two frames go out, the write row keeps AA and its register stays 0, the disabled read
// row stays empty, and the 8-bit answer shows as "FF". A wait-cursor depth of 0 means each wait
// cursor set during the run was removed.
void TestHwireControlExt::readAllFillsOnlyTheReadRows() {
    kitsim_set_register(2, 0x30, 0x1234);
    kitsim_set_register(2, 0x31, 0x00FF);
    m_page->HeaderTwo()->setChecked(true);
    FillRow(m_page, 0, QStringLiteral("40"), k8Write, QStringLiteral("AA"), true);
    FillRow(m_page, 1, QStringLiteral("30"), k16Read, QString(), true);
    FillRow(m_page, 2, QStringLiteral("31"), k8Read, QString(), true);
    FillRow(m_page, 3, QStringLiteral("31"), k8Read, QString(), false);
    QTest::mouseClick(m_page->ReadAllButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    QCOMPARE(m_page->Data(1)->text(), QStringLiteral("1234"));
    QCOMPARE(m_page->Data(2)->text(), QStringLiteral("FF"));
    QCOMPARE(m_page->Data(3)->text(), QString());
    QCOMPARE(m_page->Data(0)->text(), QStringLiteral("AA"));
    QCOMPARE(kitsim_get_register(2, 0x40), std::uint16_t{0});
    QCOMPARE(EmulatedKitSession::HostBytes(),
             (std::vector<std::uint8_t>{0x7E, 0x05, 0x30, 0x02, 0x7E, 0x04, 0x31, 0x02}));
    QCOMPARE(m_harness->Ui().WaitCursorDepth(), 0);
}

// Clear data empties the data of write and read rows alike but keeps addresses and types. Clear
// all then returns every control checked here to its start state, including the four-character
// data limit of a row with no type.
void TestHwireControlExt::clearAllAndClearData() {
    m_page->Description(0)->setText(QStringLiteral("x"));
    FillRow(m_page, 0, QStringLiteral("1F"), k8Write, QStringLiteral("A5"), true);
    FillRow(m_page, 30, QStringLiteral("20"), k16Read, QString(), true);
    m_page->Data(30)->setText(QStringLiteral("0005"));

    QTest::mouseClick(m_page->ClearDataButton(), Qt::LeftButton);
    QCOMPARE(m_page->Data(0)->text(), QString());
    QCOMPARE(m_page->Data(30)->text(), QString());
    QCOMPARE(m_page->Address(0)->text(), QStringLiteral("1F"));
    QCOMPARE(m_page->Type(30)->currentIndex(), k16Read);

    QTest::mouseClick(m_page->ClearAllButton(), Qt::LeftButton);
    QCOMPARE(m_page->Description(0)->text(), QString());
    QCOMPARE(m_page->Address(0)->text(), QString());
    QCOMPARE(m_page->Type(30)->currentIndex(), -1);
    QCOMPARE(m_page->Update(30)->text(), QStringLiteral("X"));
    QVERIFY(!m_page->Data(30)->isReadOnly());
    QVERIFY(!m_page->Enable(0)->isChecked());
    QTest::keyClicks(m_page->Data(30), QStringLiteral("12345"));
    QCOMPARE(m_page->Data(30)->text(), QStringLiteral("1234"));
}

// The kit stops answering before Write all sends anything; the communication message is shown and
// a quit is requested.
void TestHwireControlExt::kitFailureEndsTheProgram() {
    FillRow(m_page, 0, QStringLiteral("1F"), k8Write, QStringLiteral("A5"), true);
    kitsim_set_stop_after(kitsim_commands_seen());
    QTest::mouseClick(m_page->WriteAllButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList{kCommunication});
    QVERIFY(m_harness->Ui().QuitRequested());
}

// Rows 0 to 2 write 0x11, 0x12 and 0x13 to 0x40, 0x41 and 0x42 on header one.
void TestHwireControlExt::stopEndsAPausedRunBetweenRows() {
    for (int row = 0; row < 3; ++row) {
        FillRow(m_page, row, QStringLiteral("4%1").arg(row), k8Write, QStringLiteral("1%1").arg(row + 1),
                true);
    }
    // The longest pause the field takes: only "Stop" can end it in the time of a test.
    m_page->DelayField()->setText(QStringLiteral("99999"));
    // The run goes on after click returns: it is active with Stop shown, Write all, the row
    // buttons and the tab bar disabled, and QTRY_COMPARE waits for row 0's write, which comes
    // before the first pause.
    m_page->WriteAllButton()->click();
    QVERIFY(m_page->RunActive());
    QVERIFY(!m_page->StopButton()->isHidden());
    QVERIFY(!m_page->WriteAllButton()->isEnabled());
    QVERIFY(!m_page->Update(2)->isEnabled());
    QVERIFY(!m_harness->Sheet().Tabs()->tabBar()->isEnabled());
    QTRY_COMPARE(kitsim_get_register(1, 0x40), std::uint16_t{0x11});

    // Stop must end the run within 10 s, before row 1 is written, with no message; the status text
    // counts rows from one, so index 0 is "row 1".
    m_page->StopButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->RunActive(), 10000);
    QCOMPARE(kitsim_get_register(1, 0x41), std::uint16_t{0});
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    QCOMPARE(m_harness->Sheet().StatusBar()->currentMessage(), QStringLiteral("Stopped after row 1"));
    QVERIFY(m_page->StopButton()->isHidden());
    QVERIFY(m_page->WriteAllButton()->isEnabled());
    QVERIFY(m_harness->Sheet().Tabs()->tabBar()->isEnabled());

    // The next command works.
    m_page->Update(2)->click();
    // The row button's write has finished when click returns, so 0x42 already holds 0x13.
    QCOMPARE(kitsim_get_register(1, 0x42), std::uint16_t{0x13});
}

QTEST_MAIN(TestHwireControlExt)
#include "tst_hwire_control_ext.moc"
