// The H-WIRE Control page on a started sheet over the emulated kit: its controls, the capitals and
// length limits of its fields, the validation order, 8- and 16-bit writes and reads on both headers
// as the kit sees them, the general reset, and a kit that stops answering.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <cstdint>
#include <vector>

#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"
#include "tests/support/emulated_kit.h"
#include "tools/ui/hwire_control.h"
#include "tools/ui/tool_pages.h"

using ts8840::link::MessageIcon;
using ts8840::shell::SheetHarness;
using ts8840::testing::EmulatedKitSession;
using ts8840::testing::OnEmulator;
using ts8840::tools::CHWIREControl;
using Bytes = std::vector<std::uint8_t>;

// Registers Bytes with Qt's meta-type system, which QTest::addColumn<Bytes> needs for the frame
// columns.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Clears the field, then types the text key by key, so the field's own capitals and length limit
// act on each character as they would for a user.
void Type(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
}

}  // namespace

// All tests share one sheet, built in initTestCase; init empties the recorded messages and the
// kit's received bytes, and cleanup puts the fields and choices back to the start-up state, so
// each row begins from what startsWithSixteenBitAndHeaderOne checks.
class TestHwireControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startsWithSixteenBitAndHeaderOne();
    void fieldsForceCapitalsAndLimitLength_data();
    void fieldsForceCapitalsAndLimitLength();
    void writeValidation_data();
    void writeValidation();
    void readValidation_data();
    void readValidation();
    void write_data();
    void write();
    void read_data();
    void read();
    void generalReset_data();
    void generalReset();
    void silentKitEndsTheProgram_data();
    void silentKitEndsTheProgram();

private:
    // qobject_cast gives null if page 0 is not a CHWIREControl, which initTestCase checks before
    // any test uses the result.
    CHWIREControl* Page() const { return qobject_cast<CHWIREControl*>(m_harness->Sheet().Page(0)); }

    std::unique_ptr<SheetHarness> m_harness;
};

// The simulator is reset before the sheet starts so the kit begins from its initial state; a
// failed start stops the whole run here.
void TestHwireControl::initTestCase() {
    kitsim_reset();
    m_harness = std::make_unique<SheetHarness>(
        OnEmulator(), ts8840::pagekit::SheetPageList{ts8840::tools::HwireControlPage()});
    QVERIFY(m_harness->StartAndWait());
    QVERIFY(Page() != nullptr);
}

void TestHwireControl::init() {
    m_harness->Ui().Clear();
    kitsim_clear_host_bytes();
}

void TestHwireControl::cleanup() {
    for (QLineEdit* field :
         {Page()->WriteAddress(), Page()->WriteData(), Page()->ReadAddress(), Page()->ReadData()}) {
        field->clear();
    }
    Page()->WriteSixteenBit()->setChecked(true);
    Page()->ReadSixteenBit()->setChecked(true);
    Page()->HeaderOne()->setChecked(true);
}

void TestHwireControl::cleanupTestCase() {
    m_harness.reset();
    kitsim_reset();
}

void TestHwireControl::startsWithSixteenBitAndHeaderOne() {
    CHWIREControl* page = Page();
    QCOMPARE(m_harness->Sheet().Tabs()->tabText(0), QStringLiteral("H-WIRE Control"));
    QVERIFY(page->WriteSixteenBit()->isChecked());
    QVERIFY(!page->WriteEightBit()->isChecked());
    QVERIFY(page->ReadSixteenBit()->isChecked());
    QVERIFY(page->HeaderOne()->isChecked());
    QCOMPARE(page->WriteEightBit()->text(), QStringLiteral("8-bit"));
    QCOMPARE(page->WriteSixteenBit()->text(), QStringLiteral("16-bit"));
    QCOMPARE(page->HeaderOne()->text(), QStringLiteral("H-WIRE Header 1"));
    QCOMPARE(page->HeaderTwo()->text(), QStringLiteral("H-WIRE Header 2"));
    // The header choices sit directly in a group box, whose title is reached through the first
    // radio button's parent.
    const auto* headers = qobject_cast<const QGroupBox*>(page->HeaderOne()->parentWidget());
    QVERIFY(headers != nullptr);
    QCOMPARE(headers->title(), QStringLiteral("Select Target Board"));
    QCOMPARE(page->WriteButton()->text(), QStringLiteral("Write"));
    QCOMPARE(page->ReadButton()->text(), QStringLiteral("Read"));
    QCOMPARE(page->ResetButton()->text(), QStringLiteral("Gen. Reset"));
    QVERIFY(page->ReadData()->isReadOnly());
    for (QLineEdit* field :
         {page->WriteAddress(), page->WriteData(), page->ReadAddress(), page->ReadData()}) {
        QVERIFY(field->text().isEmpty());
        QVERIFY(field->alignment() & Qt::AlignHCenter);
    }
    // The two width choices are independent of each other.
    page->WriteEightBit()->setChecked(true);
    QVERIFY(page->ReadSixteenBit()->isChecked());
}

// Worked rows: "a5f" in the write address shows "A5", upper-cased and cut to two characters;
// "abcde" in the data shows "ABCD". The last row shows letters outside hex are upper-cased and
// kept, so typing refuses only by length and hex is checked when a button is pressed.
void TestHwireControl::fieldsForceCapitalsAndLimitLength_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("write address: capitals, 2 characters") << "writeAddress"
                                                           << "a5f"
                                                           << "A5";
    QTest::newRow("write data: capitals, 4 characters") << "writeData"
                                                        << "abcde"
                                                        << "ABCD";
    QTest::newRow("read address: capitals, 2 characters") << "readAddress"
                                                          << "1fz"
                                                          << "1F";
    QTest::newRow("letters beyond f become capitals too") << "writeData"
                                                          << "xyz"
                                                          << "XYZ";
}

void TestHwireControl::fieldsForceCapitalsAndLimitLength() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // The field column holds an objectName, so each row finds its line edit by that name.
    auto* edit = Page()->findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    Type(edit, typed);
    QCOMPARE(edit->text(), shown);
}

// Rows follow the order of the checks: empty address, address not hex, empty data, data not hex.
// With both fields empty only the address message appears, so the first failing check ends the
// press.
void TestHwireControl::writeValidation_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty address") << ""
                                   << "12"
                                   << "Error - A null register address is not valid";
    QTest::newRow("address checked before data") << ""
                                                 << ""
                                                 << "Error - A null register address is not valid";
    QTest::newRow("address not hexadecimal") << "G1"
                                             << "12"
                                             << "Error - Register address must be hexadecimal";
    QTest::newRow("empty data") << "1F"
                                << ""
                                << "Error - Null register data is not valid";
    QTest::newRow("data not hexadecimal") << "1F"
                                          << "12Z"
                                          << "Error - Register data must be hexadecimal";
}

// A refused write shows exactly one message with caption Error, the stop icon and the page as
// owner, sends nothing to the kit, leaves both fields as typed and does not end the program.
void TestHwireControl::writeValidation() {
    QFETCH(QString, address);
    QFETCH(QString, data);
    QFETCH(QString, message);
    CHWIREControl* page = Page();
    Type(page->WriteAddress(), address);
    Type(page->WriteData(), data);
    // The read group is not consulted.
    Type(page->ReadAddress(), QStringLiteral("ZZ"));

    QTest::mouseClick(page->WriteButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList{message});
    QCOMPARE(m_harness->Ui().Messages().front().caption, QStringLiteral("Error"));
    QVERIFY(m_harness->Ui().Messages().front().icon == MessageIcon::Stop);
    QCOMPARE(m_harness->Ui().Messages().front().owner, page);
    // Zero here means the kit received no bytes for the refused press.
    QCOMPARE(kitsim_host_bytes(nullptr, 0), std::size_t{0});
    QCOMPARE(page->WriteAddress()->text(), address);
    QCOMPARE(page->WriteData()->text(), data);
    QVERIFY(!m_harness->Ui().QuitRequested());
}

// Reading checks only the address: empty first, then not hex.
void TestHwireControl::readValidation_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty address") << ""
                                   << "Error - A null register address is not valid";
    QTest::newRow("address not hexadecimal") << "X"
                                             << "Error - Register address must be hexadecimal";
}

void TestHwireControl::readValidation() {
    QFETCH(QString, address);
    QFETCH(QString, message);
    CHWIREControl* page = Page();
    Type(page->ReadAddress(), address);
    // The write group is not consulted.
    Type(page->WriteAddress(), QStringLiteral("ZZ"));
    Type(page->WriteData(), QStringLiteral("ZZZZ"));

    QTest::mouseClick(page->ReadButton(), Qt::LeftButton);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList{message});
    QCOMPARE(kitsim_host_bytes(nullptr, 0), std::size_t{0});
    // A refused read leaves the result field empty.
    QCOMPARE(page->ReadData()->text(), QString());
}

// Expected frames: an 8-bit write is 0x7E, 0x02, address, data byte, header; a 16-bit write is
// 0x7E, 0x03, address, high byte, low byte, header. Worked: "1234" at 8 bits sends only the low
// byte 0x34 with no message, "0" and "5" become address 0x00 and bytes 0x00 0x05, and 0x7E inside
// the payload is sent as it is.
void TestHwireControl::write_data() {
    QTest::addColumn<bool>("eightBit");
    QTest::addColumn<bool>("headerTwo");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("data");
    QTest::addColumn<Bytes>("frame");
    QTest::addColumn<int>("registerAddress");
    QTest::addColumn<int>("value");
    QTest::newRow("8-bit 1F A5 on header 1") << true << false << "1F"
                                             << "A5" << Bytes{0x7E, 0x02, 0x1F, 0xA5, 0x01} << 0x1F << 0xA5;
    QTest::newRow("8-bit sends the low byte of 1234 without complaint")
        << true << false << "10"
        << "1234" << Bytes{0x7E, 0x02, 0x10, 0x34, 0x01} << 0x10 << 0x34;
    QTest::newRow("16-bit 20 BEEF on header 2")
        << false << true << "20"
        << "BEEF" << Bytes{0x7E, 0x03, 0x20, 0xBE, 0xEF, 0x02} << 0x20 << 0xBEEF;
    QTest::newRow("16-bit address 0 is register 0")
        << false << false << "0"
        << "5" << Bytes{0x7E, 0x03, 0x00, 0x00, 0x05, 0x01} << 0x00 << 0x0005;
    QTest::newRow("lower-case typing is written as capitals")
        << false << false << "7e"
        << "7e7e" << Bytes{0x7E, 0x03, 0x7E, 0x7E, 0x7E, 0x01} << 0x7E << 0x7E7E;
}

void TestHwireControl::write() {
    QFETCH(bool, eightBit);
    QFETCH(bool, headerTwo);
    QFETCH(QString, address);
    QFETCH(QString, data);
    QFETCH(Bytes, frame);
    QFETCH(int, registerAddress);
    QFETCH(int, value);
    CHWIREControl* page = Page();
    (eightBit ? page->WriteEightBit() : page->WriteSixteenBit())->setChecked(true);
    (headerTwo ? page->HeaderTwo() : page->HeaderOne())->setChecked(true);
    Type(page->WriteAddress(), address);
    Type(page->WriteData(), data);

    QTest::mouseClick(page->WriteButton(), Qt::LeftButton);
    QCOMPARE(EmulatedKitSession::HostBytes(), frame);
    // After the exact frame, the simulated register on the chosen header (1 or 2) must hold the
    // written value.
    QCOMPARE(int(kitsim_get_register(headerTwo ? 2 : 1, registerAddress)), value);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    // Nothing on the page changes after a write.
    QCOMPARE(page->WriteAddress()->text(), address.toUpper());
    QCOMPARE(page->WriteData()->text(), data.toUpper());
}

// Read frames are 0x7E then 0x05 for 16 bits or 0x04 for 8 bits, then address and header. The
// answer shows as four capital digits at 16 bits (0xAB as "00AB") and two at 8 bits (5 as "05").
void TestHwireControl::read_data() {
    QTest::addColumn<bool>("eightBit");
    QTest::addColumn<bool>("headerTwo");
    QTest::addColumn<int>("registerAddress");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("address");
    QTest::addColumn<Bytes>("frame");
    QTest::addColumn<QString>("shown");
    QTest::newRow("16-bit 0x0005 shows 0005")
        << false << false << 0x31 << 0x0005 << "31" << Bytes{0x7E, 0x05, 0x31, 0x01} << "0005";
    QTest::newRow("16-bit 0xAB shows 00AB")
        << false << false << 0x31 << 0x00AB << "31" << Bytes{0x7E, 0x05, 0x31, 0x01} << "00AB";
    QTest::newRow("16-bit 0xBEEF on header 2 shows BEEF")
        << false << true << 0x02 << 0xBEEF << "2" << Bytes{0x7E, 0x05, 0x02, 0x02} << "BEEF";
    QTest::newRow("8-bit 0xFF shows FF")
        << true << false << 0x31 << 0x00FF << "31" << Bytes{0x7E, 0x04, 0x31, 0x01} << "FF";
    QTest::newRow("8-bit 5 shows 05")
        << true << true << 0x00 << 0x0005 << "0" << Bytes{0x7E, 0x04, 0x00, 0x02} << "05";
}

void TestHwireControl::read() {
    QFETCH(bool, eightBit);
    QFETCH(bool, headerTwo);
    QFETCH(int, registerAddress);
    QFETCH(int, value);
    QFETCH(QString, address);
    QFETCH(Bytes, frame);
    QFETCH(QString, shown);
    // The register is set on the chosen header first, so the shown text comes from a known answer.
    kitsim_set_register(headerTwo ? 2 : 1, registerAddress, static_cast<std::uint16_t>(value));
    CHWIREControl* page = Page();
    (eightBit ? page->ReadEightBit() : page->ReadSixteenBit())->setChecked(true);
    (headerTwo ? page->HeaderTwo() : page->HeaderOne())->setChecked(true);
    Type(page->ReadAddress(), address);

    QTest::mouseClick(page->ReadButton(), Qt::LeftButton);
    QCOMPARE(EmulatedKitSession::HostBytes(), frame);
    QCOMPARE(page->ReadData()->text(), shown);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
}

// A general reset is the three bytes 0x7E, 0x01 and the header number.
void TestHwireControl::generalReset_data() {
    QTest::addColumn<bool>("headerTwo");
    QTest::addColumn<Bytes>("frame");
    QTest::newRow("header 1") << false << Bytes{0x7E, 0x01, 0x01};
    QTest::newRow("header 2") << true << Bytes{0x7E, 0x01, 0x02};
}

void TestHwireControl::generalReset() {
    QFETCH(bool, headerTwo);
    QFETCH(Bytes, frame);
    CHWIREControl* page = Page();
    (headerTwo ? page->HeaderTwo() : page->HeaderOne())->setChecked(true);
    // The fields are not consulted.
    Type(page->WriteAddress(), QStringLiteral("ZZ"));
    Type(page->ReadAddress(), QString());

    QTest::mouseClick(page->ResetButton(), Qt::LeftButton);
    QCOMPARE(EmulatedKitSession::HostBytes(), frame);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
}

void TestHwireControl::silentKitEndsTheProgram_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("write") << "write";
    QTest::newRow("read") << "read";
    QTest::newRow("general reset") << "reset";
}

void TestHwireControl::silentKitEndsTheProgram() {
    QFETCH(QString, button);
    // A sheet of its own: this kit stops answering for good.
    m_harness.reset();
    kitsim_reset();
    SheetHarness harness(OnEmulator(), {ts8840::tools::HwireControlPage()});
    QVERIFY(harness.StartAndWait());
    auto* page = qobject_cast<CHWIREControl*>(harness.Sheet().Page(0));
    Type(page->WriteAddress(), QStringLiteral("1F"));
    Type(page->WriteData(), QStringLiteral("A5"));
    Type(page->ReadAddress(), QStringLiteral("1F"));
    // The kit stops answering after the commands already seen, so the command sent by the press
    // gets no reply.
    kitsim_set_stop_after(kitsim_commands_seen());
    // The callback runs as the message is recorded and stores whether a quit had been requested by
    // then.
    bool quitBeforeMessage = false;
    harness.Ui().OnMessage(
        [&](const ts8840::pagekit::RecordedMessage&) { quitBeforeMessage = harness.Ui().QuitRequested(); });

    // Any name other than write or read presses the general reset.
    QPushButton* pressed = button == "write"  ? page->WriteButton()
                           : button == "read" ? page->ReadButton()
                                              : page->ResetButton();
    QTest::mouseClick(pressed, Qt::LeftButton);
    // All three buttons give the same message, with a line break between its two sentences.
    QCOMPARE(harness.Ui().MessageTexts(),
             QStringList{
                 "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program"});
    QCOMPARE(harness.Ui().Messages().front().caption, QStringLiteral("Error"));
    QVERIFY(harness.Ui().Messages().front().icon == MessageIcon::Stop);
    // The message first, then the end of the program.
    QVERIFY(!quitBeforeMessage);
    // Exactly one quit is requested, with code 2, and the read result field stays empty.
    QCOMPARE(harness.Ui().QuitCodes(), std::vector<int>{2});
    QCOMPARE(page->ReadData()->text(), QString());

    // The next rows and tests get a kit that answers.
    kitsim_reset();
    // cleanup runs after every row and reaches m_harness through Page(), so the shared sheet must
    // exist again before this returns.
    m_harness = std::make_unique<SheetHarness>(
        OnEmulator(), ts8840::pagekit::SheetPageList{ts8840::tools::HwireControlPage()});
    QVERIFY(m_harness->StartAndWait());
}

QTEST_MAIN(TestHwireControl)
#include "tst_hwire_control.moc"
