// The Options dialog and the about box on a started sheet over the emulated kit: clock codes as the
// kit receives them, Cancel, the download-only option, the kit name in the EEPROM and the title,
// and what the about box shows with and without an answer from the kit.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/standard_pages.h"
#include "shell/about_dlg.h"
#include "shell/options_dlg.h"
#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"
#include "tests/support/emulated_kit.h"
#include "tools/ui/trace_dialog.h"

using ts8840::app::StandardPages;
using ts8840::link::MessageIcon;
using ts8840::shell::CAboutDlg;
using ts8840::shell::COptionsDlg;
using ts8840::shell::SheetHarness;
using ts8840::testing::OnEmulator;
using ts8840::testing::WhenModal;
using ts8840::tools::ShowTraceDialog;

namespace {

// Compared as a whole against the message list, so its wording and its single newline must match
// what the sheet shows when the kit stops answering after start-up.
const QString kCommunication = QStringLiteral(
    "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program");

// Reads the emulated kit's user area into a zeroed 64-byte buffer and keeps only as many bytes as
// kitsim reports, capped at 64; with a 4-byte area the result is 4 bytes long, so left(8) of it is
// just those 4.
QByteArray UserArea() {
    char area[64] = {};
    const std::uint32_t size = kitsim_user_area(reinterpret_cast<std::uint8_t*>(area), sizeof area);
    // The cap keeps a reported size above 64 from reading past the buffer.
    return QByteArray(area, static_cast<int>(size < sizeof area ? size : sizeof area));
}

// The kit stops answering from its next command on.
void SilenceKit() {
    // The limit is the count seen at the time of the call, so call this only after start-up has
    // finished; every command sent from then on goes unanswered.
    kitsim_set_stop_after(kitsim_commands_seen());
}

}  // namespace

// Each slot builds its own SheetHarness on the emulator; the kitsim settings a test changes
// (silence, user-area size, kit name, EEPROM faults) live in the emulator, not in the harness, so
// they must be reset around every test.
class TestOptions : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around every data row too, so each row of clockCode and setName
    // starts from a fresh emulator.
    void init() { kitsim_reset(); }
    void cleanup() { kitsim_reset(); }

    void clockChoices();
    void clockCode_data();
    void clockCode();
    void cancelKeepsTheChoicesOfTheLastOk();
    void optionsButtonOpensTheDialogWithItsChoices();
    void okWithASilentKitEndsTheProgram();
    void setName_data();
    void setName();
    void eepromFaultsEndTheProgramWithTheirMessage();
    void aboutShowsTheFirmwaresRecord();
    void aboutOpensWhenTheKitDoesNotAnswer();
};

// With the emulator at its defaults, the dialog filled from the sheet offers the six clocks in
// this order, has 5 MHz chosen and download-only off, and shows the kit name KT5120 in a field
// capped at 8 characters.
void TestOptions::clockChoices() {
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    COptionsDlg* options = harness.Sheet().OptionsDialog();
    // LoadFromSheet copies the sheet's kept choices into the widgets; every test calls it before
    // reading or changing them.
    options->LoadFromSheet();
    QStringList texts;
    for (int i = 0; i < options->ClockList()->count(); ++i) {
        texts << options->ClockList()->itemText(i);
    }
    QCOMPARE(texts, (QStringList{"50 KHz", "1 MHz", "2 MHz", "4 MHz", "5 MHz", "10 MHz"}));
    QCOMPARE(options->ClockList()->currentText(), QStringLiteral("5 MHz"));
    QCOMPARE(options->windowTitle(), QStringLiteral("Options"));
    QCOMPARE(options->DownloadOnlyBox()->text(),
             QStringLiteral("'Function Image Load' tab. When FI source is H-WIRE, only download the FI."));
    QVERIFY(!options->DownloadOnlyBox()->isChecked());
    QCOMPARE(options->SetNameButton()->text(), QStringLiteral("Set Name"));
    QCOMPARE(options->NameEdit()->maxLength(), 8);
    QCOMPARE(options->NameEdit()->text(), QStringLiteral("KT5120"));
}

// The code sent is the clock's own number (50 KHz counts as 0), not its place in the list: 4 MHz
// sits at index 3 but sends 4, and 10 MHz at index 5 sends 10.
void TestOptions::clockCode_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("code");
    QTest::newRow("50 KHz sends 0") << QStringLiteral("50 KHz") << 0;
    QTest::newRow("1 MHz sends 1") << QStringLiteral("1 MHz") << 1;
    QTest::newRow("2 MHz sends 2") << QStringLiteral("2 MHz") << 2;
    QTest::newRow("4 MHz sends 4, not its index 3") << QStringLiteral("4 MHz") << 4;
    QTest::newRow("5 MHz sends 5") << QStringLiteral("5 MHz") << 5;
    QTest::newRow("10 MHz sends 10") << QStringLiteral("10 MHz") << 10;
}

// For 10 MHz: findText gives index 5, OK sends the three bytes 0x7E 0x18 0x0A, the emulator's bus
// clock becomes 10, and the dialog closes as accepted with no message.
void TestOptions::clockCode() {
    QFETCH(QString, choice);
    QFETCH(int, code);
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    COptionsDlg* options = harness.Sheet().OptionsDialog();
    options->LoadFromSheet();
    // Shown first, so that isVisible afterwards proves that OK closed it.
    options->show();
    options->ClockList()->setCurrentIndex(options->ClockList()->findText(choice));
    // Drops the bytes sent during start-up, so the comparison sees only what the OK click sends.
    kitsim_clear_host_bytes();

    QTest::mouseClick(options->OkButton(), Qt::LeftButton);
    QCOMPARE(kitsim_bus_clock(), code);
    const auto bytes = ts8840::testing::EmulatedKitSession::HostBytes();
    QCOMPARE(bytes, (std::vector<std::uint8_t>{0x7E, 0x18, static_cast<std::uint8_t>(code)}));
    QVERIFY(!options->isVisible());
    QCOMPARE(options->result(), int(QDialog::Accepted));
    QCOMPARE(harness.Ui().MessageTexts(), QStringList());
}

// The first OK keeps 4 MHz and download-only and runs the accepted handler once; the later edits
// to 10 MHz and unchecked are cancelled, so no byte goes out, the clock stays 4, the flag stays
// set, the handler count stays 1, and reloading shows the OK'd values again.
void TestOptions::cancelKeepsTheChoicesOfTheLastOk() {
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    int accepted = 0;
    // Counts the runs of the handler, so that only OK, never Cancel, is seen to run it.
    harness.Sheet().AddOptionsAcceptedHandler([&accepted] { ++accepted; });
    COptionsDlg* options = harness.Sheet().OptionsDialog();

    options->LoadFromSheet();
    options->show();
    options->ClockList()->setCurrentIndex(options->ClockList()->findText(QStringLiteral("4 MHz")));
    options->DownloadOnlyBox()->setChecked(true);
    QTest::mouseClick(options->OkButton(), Qt::LeftButton);
    QCOMPARE(kitsim_bus_clock(), 4);
    QVERIFY(harness.Sheet().DownloadOnly());
    QCOMPARE(accepted, 1);

    options->LoadFromSheet();
    options->show();
    QCOMPARE(options->ClockList()->currentText(), QStringLiteral("4 MHz"));
    QVERIFY(options->DownloadOnlyBox()->isChecked());
    options->ClockList()->setCurrentIndex(options->ClockList()->findText(QStringLiteral("10 MHz")));
    options->DownloadOnlyBox()->setChecked(false);
    kitsim_clear_host_bytes();
    QTest::mouseClick(options->CancelButton(), Qt::LeftButton);
    QVERIFY(!options->isVisible());
    // Called with no buffer only to learn how many bytes were recorded; zero means Cancel sent
    // nothing.
    QCOMPARE(kitsim_host_bytes(nullptr, 0), std::size_t{0});
    QCOMPARE(kitsim_bus_clock(), 4);
    QVERIFY(harness.Sheet().DownloadOnly());
    QCOMPARE(accepted, 1);

    // Reloading after Cancel must bring back the last OK's choices, not the cancelled edits.
    options->LoadFromSheet();
    QCOMPARE(options->ClockList()->currentText(), QStringLiteral("4 MHz"));
    QVERIFY(options->DownloadOnlyBox()->isChecked());
}

// The Options button opens the dialog modally, so the click returns only once the dialog closes;
// the check-and-OK steps are set up beforehand with WhenModal and run once the dialog is up.
void TestOptions::optionsButtonOpensTheDialogWithItsChoices() {
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    QString shownClock;
    bool modal = false;
    WhenModal<COptionsDlg>([&](COptionsDlg* options) {
        shownClock = options->ClockList()->currentText();
        modal = options->isModal();
        // Index 0 is 50 KHz, whose code 0 is what the bus clock shows after the click.
        options->ClockList()->setCurrentIndex(0);
        QTest::mouseClick(options->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(harness.Sheet().OptionsButton(), Qt::LeftButton);
    QCOMPARE(shownClock, QStringLiteral("5 MHz"));
    QVERIFY(modal);
    QCOMPARE(kitsim_bus_clock(), 0);
}

// When OK's command gets no answer the sheet shows the communication error with caption Error and
// the stop icon and asks to quit with code 2; the harness only records the quit, so the test can
// still inspect the dialog afterwards.
void TestOptions::okWithASilentKitEndsTheProgram() {
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    COptionsDlg* options = harness.Sheet().OptionsDialog();
    options->LoadFromSheet();
    options->show();
    options->DownloadOnlyBox()->setChecked(true);
    // Silenced after the box is ticked and just before the click, so only the command sent by OK
    // goes unanswered.
    SilenceKit();

    QTest::mouseClick(options->OkButton(), Qt::LeftButton);
    QCOMPARE(harness.Ui().MessageTexts(), QStringList{kCommunication});
    QCOMPARE(harness.Ui().Messages().front().caption, QStringLiteral("Error"));
    QVERIFY(harness.Ui().Messages().front().icon == MessageIcon::Stop);
    QCOMPARE(harness.Ui().QuitCodes(), std::vector<int>{2});
    // The dialog stays open until the program ends; nothing was kept.
    QVERIFY(options->isVisible());
    QVERIFY(!harness.Sheet().DownloadOnly());
    // ClockChoice gives the list index: the default 5 MHz sits at index 4, while its code on the
    // wire would be 5.
    QCOMPARE(options->ClockChoice(), 4);
}

// Each row sets the user-area size and the kit name before start-up, types a name, and gives the
// expected first 8 bytes of the user area, the kit's name, and the sheet's title.
void TestOptions::setName_data() {
    QTest::addColumn<int>("userAreaSize");
    QTest::addColumn<QString>("startName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("area");  // the first 8 bytes of the user area; null: unchanged
    QTest::addColumn<QString>("kitName");
    QTest::addColumn<QString>("title");
    const QString plain = QStringLiteral("Target Device Setup and Operation");
    // The named title is the plain one, twelve spaces, "KT5120 Name:" and the name; a row whose
    // kit name ends up empty expects the plain title instead.
    const QString named = plain + QStringLiteral("            KT5120 Name:");
    QTest::newRow("empty name stores 8 zero bytes and leaves the title without a name")
        << 64 << "BENCH1"
        << "" << QByteArray(8, '\0') << "" << plain;
    QTest::newRow("8-character name is stored")
        << 64 << "BENCH1"
        << "ABCDEFGH" << QByteArray("ABCDEFGH") << "ABCDEFGH" << named + "ABCDEFGH";
    QTest::newRow("short name is padded with zeros")
        << 64 << ""
        << "Lab 3" << QByteArray("Lab 3\0\0\0", 8) << "Lab 3" << named + "Lab 3";
    QTest::newRow("ninth character cannot be typed")
        << 64 << ""
        << "ABCDEFGHI" << QByteArray("ABCDEFGH") << "ABCDEFGH" << named + "ABCDEFGH";
    // The null QByteArray makes setName compare against the bytes read before the click; the
    // 4-byte area is left as it was, the name stays KT, and no message is shown.
    QTest::newRow("4-byte user area writes nothing and says nothing")
        << 4 << "KT"
        << "NEWNAME" << QByteArray() << "KT" << named + "KT";
}

void TestOptions::setName() {
    QFETCH(int, userAreaSize);
    QFETCH(QString, startName);
    QFETCH(QString, typed);
    QFETCH(QByteArray, area);
    QFETCH(QString, kitName);
    QFETCH(QString, title);
    // Both must be set before the harness starts, since the sheet reads the kit name from the
    // EEPROM at start-up.
    kitsim_set_user_area_size(static_cast<std::uint32_t>(userAreaSize));
    kitsim_set_kit_name(startName.toLatin1().constData());
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    // Taken after start-up and before Set Name, as the reference for the row that expects no
    // write.
    const QByteArray before = UserArea();
    COptionsDlg* options = harness.Sheet().OptionsDialog();
    options->LoadFromSheet();
    options->show();
    QCOMPARE(options->NameEdit()->text(), startName);

    options->NameEdit()->clear();
    // Typing, not setText, lets the field's 8-character limit drop the ninth key in the
    // "ABCDEFGHI" row.
    QTest::keyClicks(options->NameEdit(), typed);
    QTest::mouseClick(options->SetNameButton(), Qt::LeftButton);

    // Only the first 8 bytes are compared; the name occupies at most those, padded with zeros.
    QCOMPARE(UserArea().left(8), area.isNull() ? before.left(8) : area);
    QCOMPARE(QString::fromLatin1(harness.Kit().KitName()), kitName);
    QCOMPARE(harness.Sheet().windowTitle(), title);
    QCOMPARE(harness.Ui().MessageTexts(), QStringList());
    QVERIFY(!harness.Ui().QuitRequested());
    // Set Name writes at once and leaves the dialog open.
    QVERIFY(options->isVisible());
}

// A user area that cannot be written ("Set Name"), and an EEPROM that cannot be read at start-up: each
// shows its message and ends the program.
void TestOptions::eepromFaultsEndTheProgramWithTheirMessage() {
    {
        kitsim_set_kit_name("BENCH1");
        SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
        QVERIFY(harness.StartAndWait());
        COptionsDlg* options = harness.Sheet().OptionsDialog();
        options->LoadFromSheet();
        options->show();
        // The fault is set only after start-up, so the start-up read succeeds and only Set Name's
        // write fails.
        kitsim_set_eeprom_faults(0, 1);
        options->NameEdit()->clear();
        QTest::keyClicks(options->NameEdit(), QStringLiteral("LAB2"));
        QTest::mouseClick(options->SetNameButton(), Qt::LeftButton);
        QCOMPARE(harness.Ui().MessageTexts(), QStringList{QStringLiteral("Error - Writting FTDIs EEPROM")});
        QVERIFY(harness.Ui().QuitRequested());
        // The failed write leaves the kit's name as it was.
        QCOMPARE(QString::fromLatin1(harness.Kit().KitName()), QStringLiteral("BENCH1"));
    }
    // The first harness is gone, but its fault setting lives in the emulator, so it is cleared
    // before the second case.
    kitsim_reset();
    kitsim_set_eeprom_faults(1, 0);
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    // Start, not StartAndWait, because start-up is expected to fail; the quit request may come
    // later, so it is awaited for up to 10 seconds.
    QVERIFY(harness.Start());
    QVERIFY(QTest::qWaitFor([&] { return harness.Ui().QuitRequested(); }, 10000));
    QVERIFY(harness.Ui().MessageTexts().contains(QStringLiteral("Error - Reading FTDIs EEPROM")));
}

void TestOptions::aboutShowsTheFirmwaresRecord() {
    // A firmware that reports itself as version 1.7.
    QTemporaryDir firmwareFolder;
    // Runs the build's firmware-making tool to write a firmware file reporting 1.7 into the
    // temporary folder, which then becomes the firmware folder; exit code 0 means the file was
    // made.
    QCOMPARE(QProcess::execute(QStringLiteral(TS8840_MAKE_FIRMWARE),
                               {QStringLiteral("--version"), QStringLiteral("1.7"),
                                firmwareFolder.filePath(QStringLiteral("KF337042.hye"))}),
             0);
    SheetHarness harness(OnEmulator(firmwareFolder.path()), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    auto& sheet = harness.Sheet();
    // F1 is the About action's shortcut, delivered only while the sheet is the active window, so
    // the test waits until it is.
    sheet.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &sheet);

    QStringList shown;
    QString title;
    WhenModal<CAboutDlg>([&](CAboutDlg* about) {
        title = about->windowTitle();
        for (QLabel* label : {about->VersionText(), about->FirmwareText(), about->CommandBufferText(),
                              about->DataBufferText(), about->FileBufferText()}) {
            shown << label->text();
        }
        about->accept();
    });
    QTest::keyClick(&sheet, Qt::Key_F1);
    QCOMPARE(title, QStringLiteral("About TS8840"));
    // The program line and the buffer sizes come from the program and the kit; only the KF3370
    // line reflects the made firmware's 1.7.
    QCOMPARE(shown,
             (QStringList{"TS8840 Version 4.2", "KF3370 Version 1.7", "Command Buffer Size: 4096 commands",
                          "Data Buffer Size: 16384 words", "File Buffer Size: 4096 words"}));
    QCOMPARE(harness.Ui().MessageTexts(), QStringList());
}

void TestOptions::aboutOpensWhenTheKitDoesNotAnswer() {
    SheetHarness harness(OnEmulator(), StandardPages(), ShowTraceDialog);
    QVERIFY(harness.StartAndWait());
    SilenceKit();
    // Built directly after silencing, so whatever the dialog asks the kit while it is constructed
    // goes unanswered.
    CAboutDlg about(harness.Kit(), &harness.Sheet());
    QVERIFY(!about.HasKitInfo());
    QCOMPARE(about.windowTitle(), QStringLiteral("About TS8840"));
    QCOMPARE(about.VersionText()->text(), QStringLiteral("TS8840 Version 4.2"));
    QCOMPARE(about.FirmwareText()->text(), QStringLiteral("KF3370 Version not available"));
    QCOMPARE(about.CommandBufferText()->text(), QString());
    QCOMPARE(about.DataBufferText()->text(), QString());
    QCOMPARE(about.FileBufferText()->text(), QString());
    // The about box does not judge the kit: no message, no end of the program.
    QCOMPARE(harness.Ui().MessageTexts(), QStringList());
    QVERIFY(!harness.Ui().QuitRequested());
}

// QTEST_MAIN makes the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
