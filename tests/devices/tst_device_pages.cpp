// The QX210/QX215 pages in the window over the emulated kit: what a fresh page shows, the bytes its write
// buttons send, "Auto Write" (one register per change, nothing when off), the checks of the attenuation
// edit, the model and the controls in step, and a kit that stops answering in the middle of a reset.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "devices/ui/device_choices.h"
#include "devices/ui/device_page.h"
#include "devices/ui/qx210_pages.h"
#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"
#include "tests/support/emulated_kit.h"

using ts8840::devices::ui::C210Page01;
using ts8840::devices::ui::C210Page02;
using ts8840::devices::ui::CDevicePage;
using ts8840::link::MessageIcon;
using ts8840::shell::SheetHarness;
using ts8840::testing::EmulatedKitSession;
using ts8840::testing::OnEmulator;
using Bytes = std::vector<std::uint8_t>;
// What the user does on the two pages before the row's check.
using UserSteps = std::function<void(CDevicePage& page1, CDevicePage& page2)>;

// The two type declarations let the data tables below carry byte strings and step lambdas through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(UserSteps)

namespace {

// The frame of an 8-bit register write on header 1.
Bytes Write8(std::uint8_t address, std::uint8_t value) {
    // Each frame is five bytes: the checks below read the register address at offset 2 and the
    // value at offset 3.
    return {0x7E, 0x02, address, value, 0x01};
}

// Frames are joined in the order given, so a row's expected bytes also fix the order of the
// writes; an empty list gives no bytes.
Bytes Frames(std::initializer_list<Bytes> frames) {
    Bytes all;
    for (const Bytes& frame : frames) {
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

// Replaces a field's text as the user does: select all, delete, type.
void Type(QLineEdit* edit, const QString& text) {
    // A failed QVERIFY here returns from this helper only, but the test function is already marked
    // as failed.
    QVERIFY(edit != nullptr);
    // Ctrl+A selects the whole text and Backspace removes it. keyClicks then types one key at a
    // time, so the field's filtering sees each character as it would from a user. An empty text
    // types nothing and leaves the field empty.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The keyboard focus leaves the field for another control of the page.
void Leave(QLineEdit* edit) {
    // The event goes straight to the field, so its leaving checks run without focus passing to
    // another widget.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

// Chooses a list's item with the arrow keys, one step at a time, as a user does.
void Choose(QComboBox* list, int item) {
    QVERIFY(list != nullptr);
    // Each arrow key moves one item, so a change of several items passes through every item in
    // between.
    while (list->currentIndex() < item) {
        QTest::keyClick(list, Qt::Key_Down);
    }
    while (list->currentIndex() > item) {
        QTest::keyClick(list, Qt::Key_Up);
    }
}

// click() toggles the box and emits clicked, as a mouse click does.
void Click(QCheckBox* box) {
    QVERIFY(box != nullptr);
    box->click();
}

// The mouse click lands on the button's centre, sending a press and then a release.
void Press(QPushButton* button) {
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

// Each page is built once in initTestCase and reused. init puts both pages back to their defaults
// before every test function and data row.
class TestDevicePages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void freshPagesShowTheirDefaults();
    void pagesAreTidyForms();
    void writeButtonsSendTheComposedBytes_data();
    void writeButtonsSendTheComposedBytes();
    void autoWrite_data();
    void autoWrite();
    void attenuationChecks_data();
    void attenuationChecks();
    void failingCheckSendsNothing_data();
    void failingCheckSendsNothing();
    void typingRules_data();
    void typingRules();
    void registerValuesReachTheControls();
    void readButtonsShowTheRegister();
    void theEmulatedChipLocks();
    void kitFailureInTheHardwareReset();

private:
    // The pages are valid only between initTestCase and cleanupTestCase.
    CDevicePage& Page1() const { return *m_page1; }
    CDevicePage& Page2() const { return *m_page2; }

    // The harness must outlive the pages, and cleanupTestCase releases them in that order.
    std::unique_ptr<SheetHarness> m_harness;
    std::unique_ptr<CDevicePage> m_page1;
    std::unique_ptr<CDevicePage> m_page2;
};

// The emulator is reset before the harness starts, so no registers or bytes are left from an
// earlier run.
void TestDevicePages::initTestCase() {
    kitsim_reset();
    m_harness = std::make_unique<SheetHarness>(OnEmulator(), ts8840::pagekit::SheetPageList{});
    QVERIFY(m_harness->StartAndWait());
    // The "qx210" device gives two tabs. qobject_cast yields null for a page of another type, and
    // the QVERIFY after the casts catches that.
    auto tabs = ts8840::devices::ui::MakeDevicePages(m_harness->Sheet(), "qx210");
    QCOMPARE(tabs.size(), std::size_t{2});
    // The unique_ptrs take ownership of the pages from the tab list.
    m_page1.reset(qobject_cast<C210Page01*>(tabs[0].page));
    m_page2.reset(qobject_cast<C210Page02*>(tabs[1].page));
    QVERIFY(m_page1 && m_page2);
    // The tab titles contain one backslash, written as a doubled one in the literal.
    QCOMPARE(tabs[0].title, QStringLiteral("QX210\\QX215 (1)"));
    QCOMPARE(tabs[1].title, QStringLiteral("QX210\\QX215 (2)"));
    // The pages are shown so that layout geometry, grabs and key events behave as they do on
    // screen.
    m_page1->show();
    m_page2->show();
}

void TestDevicePages::init() {
    // Auto write is turned off before the defaults are restored. Rows that need auto write turn it
    // on themselves.
    for (CDevicePage* page : {m_page1.get(), m_page2.get()}) {
        page->SetAutoWrite(false);
        page->Model().RestoreDefaults();
    }
    // The harness's record and the emulator's log of host bytes are cleared, so each row compares
    // only its own traffic.
    m_harness->Ui().Clear();
    kitsim_clear_host_bytes();
}

// The pages go before the harness that made them, and the emulator is reset last.
void TestDevicePages::cleanupTestCase() {
    m_page1.reset();
    m_page2.reset();
    m_harness.reset();
    kitsim_reset();
}

// The defaults agree with each other: 19.2 MHz over 100 kHz gives M 192, and 180 MHz over 100 kHz
// gives N 1800.
void TestDevicePages::freshPagesShowTheirDefaults() {
    const CDevicePage& page = Page1();
    QCOMPARE(page.Edit("M=")->text(), QStringLiteral("192"));
    QCOMPARE(page.Edit("N=")->text(), QStringLiteral("1800"));
    QCOMPARE(page.Edit("Required Frequency:")->text(), QStringLiteral("180"));
    QCOMPARE(page.Edit("Comparison Frequency:")->text(), QStringLiteral("100"));
    QCOMPARE(page.Edit("Reference Frequency:")->text(), QStringLiteral("19.2"));
    // Every read-back display starts at "00" and cannot be typed into.
    for (const char* display : {"General Ctrl Reg ($E1)", "Rx Control Reg ($E2)", "Rx Mode Reg ($E3)",
                                "Tx Control Reg ($E4)", "Tx Mode Reg ($E5)", "Tx Gain Reg ($E6)",
                                "PLL M Div ($D0)", "PLL M Div ($D1)", "PLL N Div ($D2)", "PLL N Div ($D3)"}) {
        QVERIFY2(page.Edit(display) != nullptr, display);
        QCOMPARE(page.Edit(display)->text(), QStringLiteral("00"));
        QVERIFY(page.Edit(display)->isReadOnly());
    }
    // The lock digit starts at 0, and the raw address and value fields start empty.
    QCOMPARE(page.Edit("N PLL Lock Status:")->text(), QStringLiteral("0"));
    QCOMPARE(page.Edit("Reg Address 0x")->text(), QString());
    QCOMPARE(page.Edit("Reg Value 0x")->text(), QString());
    QVERIFY(page.Edit("M=")->isReadOnly());
    QVERIFY(page.Edit("N=")->isReadOnly());
    for (const char* box : {"Bias Generator", "VCO Buffer", "VCO NR Amp", "PLL", "Charge Pump"}) {
        QVERIFY2(page.CheckBox(box) != nullptr && !page.CheckBox(box)->isChecked(), box);
    }
    for (const char* list : {"IF Control:", "Rx Output Mode Ctrl:", "NR Magnitude:"}) {
        QVERIFY2(page.List(list) != nullptr, list);
        QCOMPARE(page.List(list)->currentIndex(), 0);
    }
    // Item 0 of the output mode list is the IQ mode.
    QCOMPARE(page.List("Rx Output Mode Ctrl:")->currentText(), QStringLiteral("IQ Mode"));

    const CDevicePage& second = Page2();
    // The slider has 8 steps of 6 dB each: 3 steps show 18 dB, and the end of the slider shows 48
    // dB.
    QCOMPARE(second.Slider("VGA Atten.")->value(), 0);
    QCOMPARE(second.Slider("VGA Atten.")->maximum(), 8);
    QCOMPARE(second.Edit("VGA Atten. dB")->text(), QStringLiteral("0"));
    QCOMPARE(second.List("RF LO Divider:")->currentText(), QStringLiteral("/2"));
    QCOMPARE(second.List("I/Q Input Gain Ctrl:")->currentText(), QStringLiteral("0dB"));
}

void TestDevicePages::pagesAreTidyForms() {
    // The captions are collected in the order Groups() gives, so the lists below check both the
    // titles' exact text and their order.
    auto captions = [](const CDevicePage& page) {
        QStringList titles;
        for (const QGroupBox* group : page.Groups()) {
            titles << group->title();
        }
        return titles;
    };
    QCOMPARE(captions(Page1()), (QStringList{"General Ctrl Reg ($11)", "PLL M and N Dividers ($20-$23)",
                                             "M and N Divider Ratios", "Read Regs ($E1-$E6, $D0-$D3)",
                                             "Write Regs", "Reset funtions"}));
    QCOMPARE(captions(Page2()), (QStringList{"Rx Control ($12)", "Rx Mode ($13)", "Tx Control ($14)",
                                             "Tx Mode ($15)", "Tx Gain ($16)"}));
    // Each control sits in its group; each read button in the row of its display.
    QVERIFY(Page1().Groups()[0]->isAncestorOf(Page1().List("NR Magnitude:")));
    QVERIFY(Page1().Groups()[0]->isAncestorOf(Page1().Button("Write Gen Ctrl Reg")));
    QVERIFY(Page1().Groups()[4]->isAncestorOf(Page1().Edit("Reg Value 0x")));
    const std::vector<std::pair<const char*, const char*>> reads{
        {"Read $E1", "General Ctrl Reg ($E1)"},
        {"Read $D3", "PLL N Div ($D3)"},
        {"Read N PLL Lock Status", "N PLL Lock Status:"}};
    for (const auto& [read, display] : reads) {
        const QPushButton* button = Page1().Button(read);
        const QLineEdit* edit = Page1().Edit(display);
        QVERIFY(button != nullptr && edit != nullptr);
        QVERIFY(Page1().Groups()[3]->isAncestorOf(button));
        // The vertical centres of the button and its display are taken in page coordinates. A gap
        // of up to 2 pixels counts as the same row, and the button must lie to the right of its
        // display.
        const int buttonMiddle = button->mapTo(&Page1(), button->rect().center()).y();
        const int editMiddle = edit->mapTo(&Page1(), edit->rect().center()).y();
        QVERIFY2(std::abs(buttonMiddle - editMiddle) <= 2, read);
        QVERIFY(button->mapTo(&Page1(), QPoint()).x() > edit->mapTo(&Page1(), QPoint()).x());
    }
    // The groups are laid out in columns in their order: a later group is never above and to the left
    // of an earlier one.
    for (const CDevicePage* page : {&Page1(), &Page2()}) {
        // Example: groups at (10,10) and then (10,200) share a column and pass. A group at (5,300)
        // after a group at (10,10) fails.
        const auto& groups = page->Groups();
        for (std::size_t g = 1; g < groups.size(); ++g) {
            const QPoint before = groups[g - 1]->geometry().topLeft();
            const QPoint after = groups[g]->geometry().topLeft();
            QVERIFY(after.x() > before.x() || (after.x() == before.x() && after.y() > before.y()));
        }
    }
    // Pictures of the pages, for a look.
    QVERIFY(QDir().mkpath(QStringLiteral(TS8840_ARTIFACT_DIR)));
    QVERIFY(Page1().grab().save(QStringLiteral(TS8840_ARTIFACT_DIR "/qx210_page1.png")));
    QVERIFY(Page2().grab().save(QStringLiteral(TS8840_ARTIFACT_DIR "/qx210_page2.png")));
}

// Each row gives the user's steps, the page that holds the button, the button's text and the exact
// bytes expected after the press.
void TestDevicePages::writeButtonsSendTheComposedBytes_data() {
    QTest::addColumn<UserSteps>("steps");
    QTest::addColumn<bool>("secondPage");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Bytes>("frames");

    // Rows with no steps check what the defaults compose to.
    const UserSteps none = [](CDevicePage&, CDevicePage&) {};
    QTest::newRow("$11 as it starts") << none << false << "Write Gen Ctrl Reg" << Write8(0x11, 0x00);
    // With the bias generator, list item 2 and the VCO NR amp, $11 composes to 0xB1.
    QTest::newRow("$11 bias, Q channel (code 11), VCO NR amp")
        << UserSteps([](CDevicePage& page, CDevicePage&) {
               Click(page.CheckBox("Bias Generator"));
               Choose(page.List("Rx Output Mode Ctrl:"), 2);
               Click(page.CheckBox("VCO NR Amp"));
           })
        << false << "Write Gen Ctrl Reg" << Write8(0x11, 0xB1);
    QTest::newRow("$11 IF>75MHz, NR minimum, VCO buffer") << UserSteps([](CDevicePage& page, CDevicePage&) {
        Choose(page.List("IF Control:"), 1);
        Choose(page.List("NR Magnitude:"), 3);
        Click(page.CheckBox("VCO Buffer"));
    }) << false << "Write Gen Ctrl Reg" << Write8(0x11, 0x4E);
    // The button writes $20 to $23 in ascending order. M 192 = 0x00C0 gives $20 0xC0 and $21 0x00.
    // N 1800 = 0x0708 gives $22 0x08 and $23 0x07.
    QTest::newRow("$20-$23 as they start, ascending")
        << none << false << "Write PLL M and N Div Reg"
        << Frames({Write8(0x20, 0xC0), Write8(0x21, 0x00), Write8(0x22, 0x08), Write8(0x23, 0x07)});
    // The PLL box alone gives 0x80 in $21 (see the autoWrite rows), so the charge pump adds 0x20,
    // for 0xA0.
    QTest::newRow("$21 with PLL and charge pump")
        << UserSteps([](CDevicePage& page, CDevicePage&) {
               Click(page.CheckBox("PLL"));
               Click(page.CheckBox("Charge Pump"));
           })
        << false << "Write PLL M and N Div Reg"
        << Frames({Write8(0x20, 0xC0), Write8(0x21, 0xA0), Write8(0x22, 0x08), Write8(0x23, 0x07)});
    // 19.2 MHz / 25 kHz gives M 768 = 0x0300, and 450 MHz / 25 kHz gives N 18000 = 0x4650. The
    // four registers take these values low byte first.
    QTest::newRow("M 768 and N 18000 from 19.2 MHz, 25 KHz, 450 MHz")
        << UserSteps([](CDevicePage& page, CDevicePage&) {
               Type(page.Edit("Comparison Frequency:"), QStringLiteral("25"));
               Type(page.Edit("Required Frequency:"), QStringLiteral("450"));
               Press(page.Button("Calculate M and N"));
               QCOMPARE(page.Edit("M=")->text(), QStringLiteral("768"));
               QCOMPARE(page.Edit("N=")->text(), QStringLiteral("18000"));
           })
        << false << "Write PLL M and N Div Reg"
        << Frames({Write8(0x20, 0x00), Write8(0x21, 0x03), Write8(0x22, 0x50), Write8(0x23, 0x46)});
    // Lower-case hexadecimal is typed and accepted; typingRules shows it turned to capitals.
    QTest::newRow("raw write of 1F = A5") << UserSteps([](CDevicePage& page, CDevicePage&) {
        Type(page.Edit("Reg Address 0x"), QStringLiteral("1f"));
        Type(page.Edit("Reg Value 0x"), QStringLiteral("a5"));
    }) << false << "Write Register" << Write8(0x1F, 0xA5);
    // All six boxes together with divider item 2 compose $12 to 0xFD.
    QTest::newRow("$12 all boxes, RF LO divider /4") << UserSteps([](CDevicePage&, CDevicePage& page) {
        for (const char* box :
             {"Rx 1st Mixer", "IF Amp / VGA Stage, IQ Mixers, Baseband Filters",
              "Baseband Differential Amplifiers", "SLI Amplifier", "LNA Control Signal", "VBIAS"}) {
            Click(page.CheckBox(box));
        }
        Choose(page.List("RF LO Divider:"), 2);
    }) << true << "Write Rx Ctrl Reg" << Write8(0x12, 0xFD);
    // Routing 3 gives 0xC0 and filter item 1 gives 0x20 (see autoWrite). 12 dB is 2 steps, so the
    // total is 0xE2.
    QTest::newRow("$13 routing 3, 1MHz, 12 dB typed") << UserSteps([](CDevicePage&, CDevicePage& page) {
        Choose(page.List("Mix and IF Amp Routing:"), 3);
        Choose(page.List("IQ Filter BW:"), 1);
        Type(page.Edit("VGA Atten. dB"), QStringLiteral("12"));
    }) << true << "Write Rx Mode Reg" << Write8(0x13, 0xE2);
    // End moves the slider to step 8 (48 dB). With calibration on, $13 composes to 0x18.
    QTest::newRow("$13 calibration, slider to the end (48 dB)")
        << UserSteps([](CDevicePage&, CDevicePage& page) {
               Click(page.CheckBox("Calibration Mode"));
               QTest::keyClick(page.Slider("VGA Atten."), Qt::Key_End);
               QCOMPARE(page.Edit("VGA Atten. dB")->text(), QStringLiteral("48"));
           })
        << true << "Write Rx Mode Reg" << Write8(0x13, 0x18);
    QTest::newRow("$14 every field set") << UserSteps([](CDevicePage&, CDevicePage& page) {
        Click(page.CheckBox("Image-reject Up-converter"));
        Click(page.CheckBox("IQ Modulator, Filters and IQ Input Circuitry"));
        Choose(page.List("LO Circuits Operating Mode:"), 1);
        Choose(page.List("I/Q Mod Output to:"), 1);
    }) << true << "Write Tx Ctrl Reg" << Write8(0x14, 0x53);
    QTest::newRow("$15 120MHz, Flo + Fif, /4, /2") << UserSteps([](CDevicePage&, CDevicePage& page) {
        Choose(page.List("Tx IF Filter:"), 3);
        Choose(page.List("Image-reject Up-converter Mix:"), 1);
        Choose(page.List("RF LO Div Mode:"), 1);
        Choose(page.List("IF LO Div Mode:"), 1);
    }) << true << "Write Tx Mode Reg" << Write8(0x15, 0x37);
    QTest::newRow("$16 +6dB") << UserSteps([](CDevicePage&, CDevicePage& page) {
        Choose(page.List("I/Q Input Gain Ctrl:"), 2);
    }) << true << "Write Tx Gain Reg"
                              << Write8(0x16, 0x80);
}

// Auto write is off after init, so the steps alone must send nothing. Only the press may produce
// the frames.
void TestDevicePages::writeButtonsSendTheComposedBytes() {
    QFETCH(UserSteps, steps);
    QFETCH(bool, secondPage);
    QFETCH(QString, button);
    QFETCH(Bytes, frames);
    steps(Page1(), Page2());
    QCOMPARE(EmulatedKitSession::HostBytes(), Bytes{});

    Press((secondPage ? Page2() : Page1()).Button(button.toStdString()));
    QCOMPARE(EmulatedKitSession::HostBytes(), frames);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
    // The chip holds what was sent.
    const std::size_t last = frames.size() - 5;
    QCOMPARE(int(kitsim_get_register(1, frames[last + 2])), int(frames[last + 3]));
    // A wait cursor was shown at least once, and every begin was matched by an end.
    QVERIFY(m_harness->Ui().WaitCursorCount() > 0);
    QCOMPARE(m_harness->Ui().WaitCursorDepth(), 0);
}

// Each row gives the user's steps, the auto write setting for both pages and the exact bytes
// expected straight after the steps.
void TestDevicePages::autoWrite_data() {
    QTest::addColumn<UserSteps>("steps");
    QTest::addColumn<bool>("autoWrite");
    QTest::addColumn<Bytes>("frames");

    const UserSteps clickBox = [](CDevicePage&, CDevicePage& page) { Click(page.CheckBox("Rx 1st Mixer")); };
    const UserSteps chooseItem = [](CDevicePage&, CDevicePage& page) {
        Choose(page.List("IQ Filter BW:"), 1);
    };
    const UserSteps sliderKey = [](CDevicePage&, CDevicePage& page) {
        QTest::keyClick(page.Slider("VGA Atten."), Qt::Key_Right);
    };
    // While the slider is held down the edit follows it, but nothing is sent. The write of 0x03
    // comes only when the slider is released.
    const UserSteps sliderDrag = [](CDevicePage&, CDevicePage& page) {
        QSlider* slider = page.Slider("VGA Atten.");
        slider->setSliderDown(true);
        slider->setSliderPosition(3);
        // While it moves the edit follows and nothing is sent.
        QCOMPARE(page.Edit("VGA Atten. dB")->text(), QStringLiteral("18"));
        QCOMPARE(EmulatedKitSession::HostBytes(), Bytes{});
        slider->setSliderDown(false);
    };
    // The PLL box writes only $21 as 0x80 (M's high bits are 0 for 192), not the whole $20 to $23
    // group. The list on page 2 then writes $15 on its own.
    const UserSteps twoChanges = [](CDevicePage& page1, CDevicePage& page2) {
        Click(page1.CheckBox("PLL"));
        Choose(page2.List("Tx IF Filter:"), 1);
    };

    QTest::newRow("box clicked writes its register") << clickBox << true << Write8(0x12, 0x80);
    QTest::newRow("box clicked, auto write off") << clickBox << false << Bytes{};
    QTest::newRow("list chosen writes its register") << chooseItem << true << Write8(0x13, 0x20);
    QTest::newRow("list chosen, auto write off") << chooseItem << false << Bytes{};
    QTest::newRow("slider step by key writes its register") << sliderKey << true << Write8(0x13, 0x01);
    QTest::newRow("slider step by key, auto write off") << sliderKey << false << Bytes{};
    QTest::newRow("slider dragged writes once released") << sliderDrag << true << Write8(0x13, 0x03);
    QTest::newRow("slider dragged, auto write off") << sliderDrag << false << Bytes{};
    QTest::newRow("a divider box writes $21 alone, each page its own change")
        << twoChanges << true << Frames({Write8(0x21, 0x80), Write8(0x15, 0x10)});
    QTest::newRow("typing into an edit writes nothing")
        << UserSteps([](CDevicePage&, CDevicePage& page) { Type(page.Edit("VGA Atten. dB"), "12"); }) << true
        << Bytes{};
    // activated(0) is emitted with item 0 already chosen, which is a choice that changes nothing,
    // so no write follows.
    QTest::newRow("choosing the item shown writes nothing")
        << UserSteps([](CDevicePage&, CDevicePage& page) { emit page.List("Tx IF Filter:")->activated(0); })
        << true << Bytes{};
}

void TestDevicePages::autoWrite() {
    QFETCH(UserSteps, steps);
    QFETCH(bool, autoWrite);
    QFETCH(Bytes, frames);
    Page1().SetAutoWrite(autoWrite);
    Page2().SetAutoWrite(autoWrite);
    // Reading the setting back confirms that SetAutoWrite took effect before the steps run.
    QCOMPARE(Page2().AutoWrite(), autoWrite);

    steps(Page1(), Page2());
    QCOMPARE(EmulatedKitSession::HostBytes(), frames);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
}

// Each row gives the typed text, the slider step expected while typing, whether Enter commits the
// text, and the messages expected once it is committed.
void TestDevicePages::attenuationChecks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("enter");  // committed with Enter instead of leaving the field
    QTest::addColumn<QStringList>("messages");
    const QStringList refused{"Error - Invalid VGA Atten. Value"};
    // While typing, 50 moves the slider to its end at 8. The value is refused only when the field
    // is left.
    QTest::newRow("50 moves the slider to its end and is refused") << "50" << 8 << false << refused;
    QTest::newRow("12 is 2 steps") << "12" << 2 << false << QStringList();
    // 13 leaves the slider at step 2, as 12 does, but it is refused when committed because it is
    // not a multiple of 6.
    QTest::newRow("13 is no whole step") << "13" << 2 << false << refused;
    QTest::newRow("13 committed with Enter") << "13" << 2 << true << refused;
    QTest::newRow("12 committed with Enter") << "12" << 2 << true << QStringList();
    QTest::newRow("48 is the most") << "48" << 8 << false << QStringList();
    QTest::newRow("empty is 0 dB") << "" << 0 << false << QStringList();
    // The letter is not taken, so the field holds "12", a valid 2 steps.
    QTest::newRow("letters are not taken") << "1a2" << 2 << false << QStringList();
}

void TestDevicePages::attenuationChecks() {
    QFETCH(QString, typed);
    QFETCH(int, position);
    QFETCH(bool, enter);
    QFETCH(QStringList, messages);
    QLineEdit* edit = Page2().Edit("VGA Atten. dB");
    Type(edit, typed);
    // While typing, the slider follows and no message appears. The check runs only on Enter or on
    // leaving the field.
    QCOMPARE(Page2().Slider("VGA Atten.")->value(), position);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());

    if (enter) {
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        Leave(edit);
    }
    QCOMPARE(m_harness->Ui().MessageTexts(), messages);
    // A refusal is shown with the stop icon and the "TS8840" caption, and it is owned by page 2.
    if (!messages.isEmpty()) {
        const auto& message = m_harness->Ui().Messages().front();
        QCOMPARE(message.caption, QStringLiteral("TS8840"));
        QVERIFY(message.icon == MessageIcon::Stop);
        QCOMPARE(message.owner, &Page2());
    }
    // The text stays as typed (digits only), and leaving a field sends nothing.
    QCOMPARE(edit->text(), typed == "1a2" ? QStringLiteral("12") : typed);
    QCOMPARE(EmulatedKitSession::HostBytes(), Bytes{});
    QVERIFY(!m_harness->Ui().QuitRequested());
}

// Each row reaches the composition of $13 with an attenuation it cannot accept: the button, Write
// All, or an auto write of another field in $13.
void TestDevicePages::failingCheckSendsNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("autoWrite");
    QTest::addColumn<UserSteps>("steps");
    QTest::newRow("Write Rx Mode Reg with 7 dB")
        << "7" << false
        << UserSteps([](CDevicePage&, CDevicePage& page) { Press(page.Button("Write Rx Mode Reg")); });
    QTest::newRow("Write All with 50 dB stops at $13")
        << "50" << false << UserSteps([](CDevicePage&, CDevicePage& page) { page.WriteAll(); });
    QTest::newRow("auto write of a box in $13 with 13 dB")
        << "13" << true
        << UserSteps([](CDevicePage&, CDevicePage& page) { Click(page.CheckBox("Calibration Mode")); });
}

// The log is cleared after typing, so only the bytes sent by the step are compared.
void TestDevicePages::failingCheckSendsNothing() {
    QFETCH(QString, typed);
    QFETCH(bool, autoWrite);
    QFETCH(UserSteps, steps);
    Page2().SetAutoWrite(autoWrite);
    Type(Page2().Edit("VGA Atten. dB"), typed);
    kitsim_clear_host_bytes();

    steps(Page1(), Page2());
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList{"Error - Invalid Rx Mode Register Value"});
    QCOMPARE(m_harness->Ui().Messages().front().caption, QStringLiteral("TS8840"));
    // Write All sends $12 first and stops at $13; the others send nothing at all.
    const Bytes expected = typed == "50" ? Write8(0x12, 0x00) : Bytes{};
    QCOMPARE(EmulatedKitSession::HostBytes(), expected);
    QCOMPARE(Page2().Edit("VGA Atten. dB")->text(), typed);
    QVERIFY(!m_harness->Ui().QuitRequested());
}

// Each row gives the field, the typed text, the text the field then shows, and the messages
// expected on leaving it.
void TestDevicePages::typingRules_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("messageOnLeaving");
    // Typed letters become capitals and only 2 characters are taken, so "a5f" shows as "A5".
    QTest::newRow("address: capitals, 2 characters") << "Reg Address 0x"
                                                     << "a5f"
                                                     << "A5" << QStringList();
    QTest::newRow("address not hexadecimal") << "Reg Address 0x"
                                             << "1g"
                                             << "1G" << QStringList{"Error - Invalid H-WIRE Reg Address"};
    // Characters that are not hexadecimal are still taken and capitalised. They are refused only
    // on leaving the field.
    QTest::newRow("value not hexadecimal") << "Reg Value 0x"
                                           << "zz"
                                           << "ZZ" << QStringList{"Error - Invalid H-WIRE Reg Value"};
    QTest::newRow("an empty value is accepted on leaving") << "Reg Value 0x"
                                                           << ""
                                                           << "" << QStringList();
    QTest::newRow("frequency takes what is typed") << "Reference Frequency:"
                                                   << "20.5"
                                                   << "20.5" << QStringList();
}

void TestDevicePages::typingRules() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, messageOnLeaving);
    // The field's label names both the control and the model field, so the model can be looked up
    // with the same text.
    QLineEdit* edit = Page1().Edit(field.toStdString());
    Type(edit, typed);
    QCOMPARE(edit->text(), shown);
    // The model holds what the field shows.
    const auto ref = Page1().Model().FindField(field.toStdString());
    QVERIFY(ref.has_value());
    QCOMPARE(QString::fromStdString(Page1().Model().ValueText(*ref)), shown);
    Leave(edit);
    QCOMPARE(m_harness->Ui().MessageTexts(), messageOnLeaving);
    QCOMPARE(EmulatedKitSession::HostBytes(), Bytes{});
}

void TestDevicePages::registerValuesReachTheControls() {
    auto& model1 = Page1().Model();
    // Setting $21 to 0xA5 turns on PLL (0x80) and the charge pump (0x20). Its low bits give M 5 ×
    // 256 + 192 = 1472.
    QVERIFY(model1.SetRegister(0x21, 0xA5));
    QVERIFY(Page1().CheckBox("PLL")->isChecked());
    QVERIFY(Page1().CheckBox("Charge Pump")->isChecked());
    // M keeps its low byte $C0 and takes 5 as bits 12..8.
    QCOMPARE(Page1().Edit("M=")->text(), QStringLiteral("1472"));
    QVERIFY(model1.SetRegister(0x11, 0x20));
    QCOMPARE(Page1().List("Rx Output Mode Ctrl:")->currentText(), QStringLiteral("IQ Mode"));

    auto& model2 = Page2().Model();
    // No item of the divider list matches 0x06, so the list shows no item. The write below still
    // composes 0x06 back.
    QVERIFY(model2.SetRegister(0x12, 0x06));
    QCOMPARE(Page2().List("RF LO Divider:")->currentIndex(), -1);
    // A value of 3 in $13 moves the slider to step 3, shown as 18 dB.
    QVERIFY(model2.SetRegister(0x13, 0x03));
    QCOMPARE(Page2().Slider("VGA Atten.")->value(), 3);
    QCOMPARE(Page2().Edit("VGA Atten. dB")->text(), QStringLiteral("18"));
    // Composed back from the controls as they now stand.
    Press(Page2().Button("Write Rx Ctrl Reg"));
    Press(Page2().Button("Write Rx Mode Reg"));
    Press(Page1().Button("Write PLL M and N Div Reg"));
    QCOMPARE(EmulatedKitSession::HostBytes(),
             Frames({Write8(0x12, 0x06), Write8(0x13, 0x03), Write8(0x20, 0xC0), Write8(0x21, 0xA5),
                     Write8(0x22, 0x08), Write8(0x23, 0x07)}));

    // A general reset brings both pages back to their defaults.
    Press(Page1().Button("Write Gen Reset Cmd"));
    QVERIFY(!Page1().CheckBox("PLL")->isChecked());
    QCOMPARE(Page1().Edit("M=")->text(), QStringLiteral("192"));
    QCOMPARE(Page2().Slider("VGA Atten.")->value(), 0);
    QCOMPARE(Page2().List("RF LO Divider:")->currentIndex(), 0);
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
}

void TestDevicePages::readButtonsShowTheRegister() {
    // The emulated register is set first, so the display can only show the read-back value.
    kitsim_set_register(1, 0xE4, 0x5A);
    Press(Page1().Button("Read $E4"));
    QCOMPARE(Page1().Edit("Tx Control Reg ($E4)")->text(), QStringLiteral("5A"));
    // A read sends four bytes: the read code, the address and header 1. The read fills only the
    // display of the register it read.
    QCOMPARE(EmulatedKitSession::HostBytes(), (Bytes{0x7E, 0x04, 0xE4, 0x01}));
    QCOMPARE(Page1().Edit("General Ctrl Reg ($E1)")->text(), QStringLiteral("00"));
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
}

// PLL is clicked while auto write is off, so nothing reaches the chip until the dividers are
// written.
void TestDevicePages::theEmulatedChipLocks() {
    // The default dividers (M 192, N 1800) give 180 MHz: the chip locks once "PLL" is written on; a general
    // reset clears it first.
    Press(Page1().Button("Write Gen Reset Cmd"));
    Click(Page1().CheckBox("PLL"));
    Press(Page1().Button("Read N PLL Lock Status"));
    QCOMPARE(Page1().Edit("N PLL Lock Status:")->text(), QStringLiteral("0"));
    Press(Page1().Button("Write PLL M and N Div Reg"));
    Press(Page1().Button("Read N PLL Lock Status"));
    QCOMPARE(Page1().Edit("N PLL Lock Status:")->text(), QStringLiteral("1"));
    // The lock digit alone: the display of $D1 keeps what it showed.
    QCOMPARE(Page1().Edit("PLL M Div ($D1)")->text(), QStringLiteral("00"));
    Press(Page1().Button("Read $D1"));
    QCOMPARE(Page1().Edit("PLL M Div ($D1)")->text(), QStringLiteral("C0"));
    QCOMPARE(m_harness->Ui().MessageTexts(), QStringList());
}

// The bias box is set first, so the check after the failure can show that the fields were not
// reset.
void TestDevicePages::kitFailureInTheHardwareReset() {
    Click(Page1().CheckBox("Bias Generator"));
    // Port configuration and two port writes are answered, the third port write is not.
    kitsim_set_stop_after(kitsim_commands_seen() + 3);
    bool quitBeforeMessage = false;
    // The callback records whether a quit was already requested when the message arrived, to prove
    // the message comes first.
    m_harness->Ui().OnMessage([&](const ts8840::pagekit::RecordedMessage&) {
        quitBeforeMessage = m_harness->Ui().QuitRequested();
    });

    Press(Page1().Button("H/W Reset"));
    // The callback is removed here because it holds references to this function's locals.
    m_harness->Ui().OnMessage({});
    QCOMPARE(m_harness->Ui().MessageTexts(),
             QStringList{
                 "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program"});
    QCOMPARE(m_harness->Ui().Messages().front().caption, QStringLiteral("Error"));
    QVERIFY(m_harness->Ui().Messages().front().icon == MessageIcon::Stop);
    QVERIFY(!quitBeforeMessage);
    // Exactly one quit is requested, with code 2, and it follows the message.
    QCOMPARE(m_harness->Ui().QuitCodes(), std::vector<int>{2});
    // Nothing after the failing write: the reset line stays low and the fields keep their values.
    QCOMPARE(int(kitsim_port_value(2)), 1);
    QVERIFY(Page1().CheckBox("Bias Generator")->isChecked());
}

QTEST_MAIN(TestDevicePages)
#include "tst_device_pages.moc"
