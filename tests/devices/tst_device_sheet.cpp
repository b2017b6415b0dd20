// The device pages on the program's sheet over the emulated kit: the "Device" menu adds the chosen chip's
// pages as tabs after the tool pages and remembers the choice; "Write All" and "Auto Write" show only on a
// device tab and act on it; "Write All" writes in ascending order and stops at a kit that fails.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/standard_pages.h"
#include "devices/ui/device_choices.h"
#include "devices/ui/device_page.h"
#include "pagekit/register_page.h"
#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/shell/sheet_test_support.h"
#include "tests/support/emulated_kit.h"

using ts8840::app::StandardPages;
using ts8840::devices::ui::CDevicePage;
using ts8840::shell::SheetHarness;
using ts8840::testing::EmulatedKitSession;
using ts8840::testing::OnEmulator;
using Bytes = std::vector<std::uint8_t>;

namespace {

const QStringList kQx210Tabs{"QX210\\QX215 (1)", "QX210\\QX215 (2)"};
const QStringList kToolTabs{"H-WIRE Control",      "H-WIRE Ctrl Ext.1",     "H-WIRE Ctrl Ext.2",
                            "Function Image Load", "Program Serial Memory", "Script Handler"};

Bytes Write8(std::uint8_t address, std::uint8_t value) {
    return {0x7E, 0x02, address, value, 0x01};
}

Bytes Frames(std::initializer_list<Bytes> frames) {
    Bytes all;
    for (const Bytes& frame : frames) {
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

// The page's controls (buttons, fields, lists, sliders, grids) that overlap another or stick out of the page,
// as "name / name" and "name outside".
QStringList Overlaps(const QWidget* page) {
    std::vector<std::pair<QString, QRect>> controls;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<QAbstractButton*>(child) != nullptr || qobject_cast<QLineEdit*>(child) != nullptr ||
            qobject_cast<QComboBox*>(child) != nullptr || qobject_cast<QSlider*>(child) != nullptr ||
            qobject_cast<QAbstractItemView*>(child) != nullptr;
        bool inner = false;  // a part of a grid or a list (its viewport, editors, scroll bars)
        for (QWidget* up = child->parentWidget(); up != nullptr && up != page; up = up->parentWidget()) {
            inner = inner || qobject_cast<QAbstractItemView*>(up) != nullptr ||
                    qobject_cast<QComboBox*>(up) != nullptr ||
                    qobject_cast<QAbstractScrollArea*>(up) != nullptr;
        }
        if (control && !inner && child->isVisibleTo(page)) {
            const QString name = child->objectName().isEmpty()
                                     ? QString::fromLatin1(child->metaObject()->className())
                                     : child->objectName();
            controls.emplace_back(name, QRect(child->mapTo(page, QPoint()), child->size()));
        }
    }
    QStringList found;
    for (std::size_t a = 0; a < controls.size(); ++a) {
        if (!page->rect().contains(controls[a].second)) {
            found << controls[a].first + QStringLiteral(" outside");
        }
        for (std::size_t b = a + 1; b < controls.size(); ++b) {
            if (controls[a].second.intersects(controls[b].second)) {
                found << controls[a].first + QStringLiteral(" / ") + controls[b].first;
            }
        }
    }
    return found;
}

// The Tab key takes the focus through the page's groups in their order: the controls it reaches in a group
// before an earlier group's.
QStringList FocusOutOfOrder(const CDevicePage& page) {
    QStringList found;
    int group = 0;
    const QWidget* start = page.nextInFocusChain();
    for (const QWidget* w = start;; w = w->nextInFocusChain()) {
        if (page.isAncestorOf(w) && w->isVisibleTo(&page) && (w->focusPolicy() & Qt::TabFocus) != 0) {
            for (int g = 0; g < static_cast<int>(page.Groups().size()); ++g) {
                if (page.Groups()[static_cast<std::size_t>(g)]->isAncestorOf(w)) {
                    if (g < group) {
                        found << w->objectName();
                    }
                    group = std::max(group, g);
                }
            }
        }
        if (w->nextInFocusChain() == start) {
            break;
        }
    }
    return found;
}

QStringList TabTitles(const QTabWidget* tabs) {
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) {
        titles << tabs->tabText(i);
    }
    return titles;
}

// A sheet of the program's pages with the device chooser, started on the emulated kit; settings may be
// given before the chooser reads them.
std::unique_ptr<SheetHarness> StartSheet(const QString& rememberedChip = {}, int rememberedTab = -1) {
    auto harness = std::make_unique<SheetHarness>(OnEmulator(), StandardPages());
    if (!rememberedChip.isEmpty()) {
        harness->Settings().setValue(QStringLiteral("Devices/Chip"), rememberedChip);
    }
    if (rememberedTab >= 0) {
        harness->Settings().setValue(QStringLiteral("Window/Tab"), rememberedTab);
    }
    harness->Sheet().SetDeviceChoices(ts8840::devices::ui::DeviceChoices());
    if (!harness->StartAndWait()) {
        return nullptr;
    }
    return harness;
}

QAction* MenuEntry(SheetHarness& harness, const QString& name) {
    for (QAction* action : harness.Sheet().DeviceMenu()->actions()) {
        if (action->text() == name) {
            return action;
        }
    }
    return nullptr;
}

void Choose(SheetHarness& harness, const QString& name) {
    QAction* action = MenuEntry(harness, name);
    QVERIFY2(action != nullptr, qPrintable(name));
    action->trigger();
}

CDevicePage* DevicePage(SheetHarness& harness, int index) {
    return qobject_cast<CDevicePage*>(harness.Sheet().Page(index));
}

}  // namespace

class TestDeviceSheet : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void chooserAddsAndRemovesTabs();
    void chooserOffersChipsWithPages();
    void controlsNeitherOverlapNorLeaveTheTab();
    void headerRadiosSetTheSharedHeader();
    void choiceIsRemembered();
    void writeAllControlsFollowTheActiveTab();
    void writeAllWritesTheActivePageAscending();
    void writeAllStopsAtAFailingKit();
};

void TestDeviceSheet::init() {
    kitsim_reset();
}

void TestDeviceSheet::cleanupTestCase() {
    kitsim_reset();
}

void TestDeviceSheet::chooserAddsAndRemovesTabs() {
    auto harness = StartSheet();
    QVERIFY(harness);
    QTabWidget* tabs = harness->Sheet().Tabs();
    QCOMPARE(TabTitles(tabs), kToolTabs);
    QVERIFY(MenuEntry(*harness, "none")->isChecked());

    Choose(*harness, "QX210/QX215");
    QCOMPARE(TabTitles(tabs), kToolTabs + kQx210Tabs);
    QVERIFY(DevicePage(*harness, 6) != nullptr);
    QCOMPARE(harness->Sheet().Page(6)->objectName(), QStringLiteral("C210Page01"));
    QCOMPARE(harness->Sheet().Page(7)->objectName(), QStringLiteral("C210Page02"));
    QVERIFY(MenuEntry(*harness, "QX210/QX215")->isChecked());
    QCOMPARE(harness->Settings().value("Devices/Chip").toString(), QStringLiteral("qx210"));

    // Choosing the same chip again keeps its pages and what they hold.
    QPointer<QWidget> first = harness->Sheet().Page(6);
    tabs->setCurrentIndex(7);
    Choose(*harness, "QX210/QX215");
    QCOMPARE(harness->Sheet().Page(6), first.data());
    QCOMPARE(tabs->currentIndex(), 7);

    // Leaving the chip's page for none removes its pages; the sheet shows a tool page again.
    Choose(*harness, "none");
    QCOMPARE(TabTitles(tabs), kToolTabs);
    QTRY_VERIFY(first.isNull());
    QVERIFY(tabs->currentIndex() < 6);
    QVERIFY(!harness->Sheet().WriteAllButton()->isVisible());
    QCOMPARE(harness->Settings().value("Devices/Chip").toString(), QStringLiteral("none"));
    QCOMPARE(harness->Ui().MessageTexts(), QStringList());
}

void TestDeviceSheet::chooserOffersChipsWithPages() {
    auto harness = StartSheet();
    QVERIFY(harness);
    const QList<QAction*> entries = harness->Sheet().DeviceMenu()->actions();
    QVERIFY(entries.size() >= 2);
    QCOMPARE(entries.front()->text(), QStringLiteral("none"));
    QVERIFY(MenuEntry(*harness, "QX210/QX215") != nullptr);
    // Every chip offered brings at least one page, each a device page; pictures of them, for a look.
    QVERIFY(QDir().mkpath(QStringLiteral(TS8840_ARTIFACT_DIR)));
    QTabWidget* tabs = harness->Sheet().Tabs();
    for (QAction* entry : entries.mid(1)) {
        entry->trigger();
        QVERIFY2(tabs->count() > kToolTabs.size(), qPrintable(entry->text()));
        for (int i = kToolTabs.size(); i < tabs->count(); ++i) {
            // The generic page, or a page of its own (the PLL device's grids) that the sheet drives alike.
            QVERIFY(dynamic_cast<ts8840::pagekit::IRegisterPage*>(harness->Sheet().Page(i)) != nullptr);
            tabs->setCurrentIndex(i);
            QVERIFY(harness->Sheet().Page(i)->grab().save(QStringLiteral(TS8840_ARTIFACT_DIR "/device_%1.png")
                                                              .arg(harness->Sheet().Page(i)->objectName())));
        }
    }
    QCOMPARE(harness->Ui().MessageTexts(), QStringList());
}

// Every control of every device page lies within its tab and clear of the others, and the Tab key goes
// through the groups in their order.
void TestDeviceSheet::controlsNeitherOverlapNorLeaveTheTab() {
    auto harness = StartSheet();
    QVERIFY(harness);
    QTabWidget* tabs = harness->Sheet().Tabs();
    for (QAction* entry : harness->Sheet().DeviceMenu()->actions().mid(1)) {
        entry->trigger();
        for (int i = kToolTabs.size(); i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            const QString where = entry->text() + QStringLiteral(" / ") + tabs->tabText(i);
            // The page's name leads, so a failure says where.
            QCOMPARE(QStringList{where} + Overlaps(harness->Sheet().Page(i)), QStringList{where});
            if (const auto* page = qobject_cast<CDevicePage*>(harness->Sheet().Page(i))) {
                QCOMPARE(QStringList{where} + FocusOutOfOrder(*page), QStringList{where});
            }
        }
    }
}

void TestDeviceSheet::headerRadiosSetTheSharedHeader() {
    auto harness = StartSheet(QStringLiteral("qx250"));
    QVERIFY(harness);
    CDevicePage* page = DevicePage(*harness, kToolTabs.size());
    QVERIFY(page != nullptr);
    QButtonGroup* headers = page->Radios("Select Target Board");
    QVERIFY(headers != nullptr);
    QCOMPARE(headers->checkedId(), 0);
    QCOMPARE(headers->button(1)->text(), QStringLiteral("HWIRE Header 2"));

    headers->button(1)->click();
    QCOMPARE(int(harness->Sheet().HeaderNumber()), 2);
    kitsim_clear_host_bytes();
    page->WriteAll();
    // Every frame of the page now ends with header 2.
    const Bytes sent = EmulatedKitSession::HostBytes();
    QVERIFY(!sent.empty());
    QCOMPARE(int(sent.back()), 2);
    QCOMPARE(harness->Ui().MessageTexts(), QStringList());
}

void TestDeviceSheet::choiceIsRemembered() {
    auto harness = StartSheet(QStringLiteral("qx210"));
    QVERIFY(harness);
    QCOMPARE(TabTitles(harness->Sheet().Tabs()), kToolTabs + kQx210Tabs);
    QVERIFY(MenuEntry(*harness, "QX210/QX215")->isChecked());
    // The sheet opens on its first page as always.
    QCOMPARE(harness->Sheet().Tabs()->currentIndex(), 0);

    // The last active tab comes back with its chip's pages, a device page too.
    harness.reset();
    kitsim_reset();
    auto again = StartSheet(QStringLiteral("qx210"), 7);
    QVERIFY(again);
    QCOMPARE(again->Sheet().Tabs()->currentIndex(), 7);
    QVERIFY(again->Sheet().WriteAllButton()->isVisible());

    // A chip that is unknown (or no longer offered) gives none.
    again.reset();
    kitsim_reset();
    auto other = StartSheet(QStringLiteral("qx999"));
    QVERIFY(other);
    QCOMPARE(TabTitles(other->Sheet().Tabs()), kToolTabs);
    QVERIFY(MenuEntry(*other, "none")->isChecked());
}

void TestDeviceSheet::writeAllControlsFollowTheActiveTab() {
    auto harness = StartSheet(QStringLiteral("qx210"));
    QVERIFY(harness);
    auto& sheet = harness->Sheet();
    QTabWidget* tabs = sheet.Tabs();
    QVERIFY(!sheet.WriteAllButton()->isVisible());
    QVERIFY(!sheet.AutoWriteBox()->isVisible());

    tabs->setCurrentIndex(6);
    QVERIFY(sheet.WriteAllButton()->isVisible());
    QVERIFY(sheet.AutoWriteBox()->isVisible());
    QVERIFY(!sheet.AutoWriteBox()->isChecked());
    QTest::mouseClick(sheet.AutoWriteBox(), Qt::LeftButton, {},
                      QPoint(8, sheet.AutoWriteBox()->height() / 2));
    QVERIFY(sheet.AutoWriteBox()->isChecked());
    QVERIFY(DevicePage(*harness, 6)->AutoWrite());
    QVERIFY(!DevicePage(*harness, 7)->AutoWrite());

    // The box shows the flag of the page that is active.
    tabs->setCurrentIndex(7);
    QVERIFY(sheet.AutoWriteBox()->isVisible());
    QVERIFY(!sheet.AutoWriteBox()->isChecked());
    tabs->setCurrentIndex(6);
    QVERIFY(sheet.AutoWriteBox()->isChecked());

    // The flag of page 1 writes a box's register at once; page 2's does not.
    kitsim_clear_host_bytes();
    DevicePage(*harness, 6)->CheckBox("VCO Buffer")->click();
    DevicePage(*harness, 7)->CheckBox("VBIAS")->click();
    QCOMPARE(EmulatedKitSession::HostBytes(), Write8(0x11, 0x02));

    // A picture of the sheet on a device page, for a look.
    QVERIFY(QDir().mkpath(QStringLiteral(TS8840_ARTIFACT_DIR)));
    QVERIFY(sheet.grab().save(QStringLiteral(TS8840_ARTIFACT_DIR "/ts8840_sheet_qx210.png")));

    // A script run keeps the tabs as they are.
    QVERIFY(sheet.DeviceMenu()->isEnabled());
    sheet.SetScriptRunActive(true);
    QVERIFY(!sheet.DeviceMenu()->isEnabled());
    sheet.SetScriptRunActive(false);
    QVERIFY(sheet.DeviceMenu()->isEnabled());

    tabs->setCurrentIndex(2);
    QVERIFY(!sheet.WriteAllButton()->isVisible());
    QVERIFY(!sheet.AutoWriteBox()->isVisible());
    QCOMPARE(harness->Ui().MessageTexts(), QStringList());
}

void TestDeviceSheet::writeAllWritesTheActivePageAscending() {
    auto harness = StartSheet(QStringLiteral("qx210"));
    QVERIFY(harness);
    auto& sheet = harness->Sheet();
    sheet.Tabs()->setCurrentIndex(6);
    DevicePage(*harness, 6)->CheckBox("PLL")->click();
    kitsim_clear_host_bytes();
    harness->Ui().Clear();

    QTest::mouseClick(sheet.WriteAllButton(), Qt::LeftButton);
    QCOMPARE(EmulatedKitSession::HostBytes(),
             Frames({Write8(0x11, 0x00), Write8(0x20, 0xC0), Write8(0x21, 0x80), Write8(0x22, 0x08),
                     Write8(0x23, 0x07)}));
    QVERIFY(harness->Ui().WaitCursorCount() > 0);
    QCOMPARE(harness->Ui().WaitCursorDepth(), 0);

    kitsim_clear_host_bytes();
    sheet.Tabs()->setCurrentIndex(7);
    QTest::mouseClick(sheet.WriteAllButton(), Qt::LeftButton);
    QCOMPARE(EmulatedKitSession::HostBytes(),
             Frames({Write8(0x12, 0x00), Write8(0x13, 0x00), Write8(0x14, 0x00), Write8(0x15, 0x00),
                     Write8(0x16, 0x00)}));
    QCOMPARE(harness->Ui().MessageTexts(), QStringList());
}

void TestDeviceSheet::writeAllStopsAtAFailingKit() {
    auto harness = StartSheet(QStringLiteral("qx210"));
    QVERIFY(harness);
    auto& sheet = harness->Sheet();
    sheet.Tabs()->setCurrentIndex(6);
    kitsim_clear_host_bytes();
    // $11 and $20 are answered, $21 is not.
    kitsim_set_stop_after(kitsim_commands_seen() + 2);

    QTest::mouseClick(sheet.WriteAllButton(), Qt::LeftButton);
    QCOMPARE(EmulatedKitSession::HostBytes(),
             Frames({Write8(0x11, 0x00), Write8(0x20, 0xC0), Write8(0x21, 0x00)}));
    QCOMPARE(harness->Ui().MessageTexts(),
             QStringList{
                 "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program"});
    QCOMPARE(harness->Ui().Messages().front().caption, QStringLiteral("Error"));
    QCOMPARE(harness->Ui().QuitCodes(), std::vector<int>{2});
    QCOMPARE(harness->Ui().WaitCursorDepth(), 0);
}

QTEST_MAIN(TestDeviceSheet)
#include "tst_device_sheet.moc"
