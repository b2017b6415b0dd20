// UiServices: the file filters in Qt's form, the default extension, the shortcuts every page uses
// (error, completion, the kit's own messages, the quit after a failure), the wait cursor, and the
// production message boxes, file dialogs and end of the event loop.
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "pagekit/qt_ui_services.h"
#include "pagekit/recording_ui_services.h"
#include "tests/support/when_modal.h"

using ts8840::link::MessageIcon;
using ts8840::pagekit::FileDialogRequest;
using ts8840::pagekit::MessageAnswer;
using ts8840::pagekit::MessageButtons;
using ts8840::pagekit::QtUiServices;
using ts8840::pagekit::RecordingUiServices;
using ts8840::testing::WhenModal;

// These declarations let the test tables carry the enum types as columns; MessageIcon goes into
// the tables as int instead, as the productionMessageBox rows show.
Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(MessageAnswer)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestUiServices : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot builds the rows that QTest then feeds, one at a time, to the slot of the
    // same name without the suffix.
    void qtFilter_data();
    void qtFilter();
    void defaultSuffix_data();
    void defaultSuffix();
    void messageShortcuts();
    void waitCursorLastsForItsScope();
    void recordingAnswersFromItsScript();
    void productionMessageBox_data();
    void productionMessageBox();
    void productionSaveDialog();
    void productionOpenDialogCancelled();
    // Last: it ends the event loops of the test program.
    void productionQuitEndsTheEventLoopWithTheFirstCode();
};

// A platform filter is a list of description|pattern pairs ended by ||, and each pair becomes one
// Qt entry, joined by ;;. In these rows *.* becomes *, a description with no parenthesis gets its
// patterns appended with ; turned into a space, a description that already names its pattern is
// kept, and missing end bars or an empty input are taken as they come.
void TestUiServices::qtFilter_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("qt");
    QTest::newRow("text files then all files") << "Text Files (*.txt)|*.txt|All files (*.*)|*.*||"
                                               << "Text Files (*.txt);;All files (*)";
    QTest::newRow("script files") << "Script Files (*.ksc)|*.ksc|All files (*.*)|*.*||"
                                  << "Script Files (*.ksc);;All files (*)";
    QTest::newRow("description naming a pattern of its own") << "All files (*.gub)|*.gub||"
                                                             << "All files (*.gub)";
    QTest::newRow("only all files") << "All files (*.*)|*.*||"
                                    << "All files (*)";
    QTest::newRow("several patterns in one entry") << "Kit files|*.hye;*.ksc||"
                                                   << "Kit files (*.hye *.ksc)";
    QTest::newRow("end bars missing") << "Text Files (*.txt)|*.txt"
                                      << "Text Files (*.txt)";
    QTest::newRow("empty filter") << ""
                                  << "";
}

void TestUiServices::qtFilter() {
    QFETCH(QString, platform);
    QFETCH(QString, qt);
    QCOMPARE(ts8840::pagekit::QtFilterFromPlatform(platform.toStdString()), qt);
}

// The suffix is the extension without a leading *. or a leading dot; *.* and an empty extension
// give no suffix, so the dialog adds none.
void TestUiServices::defaultSuffix_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("star dot txt") << "*.txt"
                                  << "txt";
    QTest::newRow("dot gub") << ".gub"
                             << "gub";
    QTest::newRow("bare ksc") << "ksc"
                              << "ksc";
    QTest::newRow("star dot star gives none") << "*.*"
                                              << "";
    QTest::newRow("empty gives none") << ""
                                      << "";
}

void TestUiServices::defaultSuffix() {
    QFETCH(QString, extension);
    QFETCH(QString, suffix);
    QCOMPARE(ts8840::pagekit::DefaultSuffix(extension), suffix);
}

// ShowError and ShowCompletion are shortcuts over the same message record: the first sets caption
// Error, a Stop icon and an Ok button, the second an Information icon under the caller's caption.
// Through IReport the owner is nullptr, and RequestQuit adds no message but records quit code 2,
// so three messages remain.
void TestUiServices::messageShortcuts() {
    RecordingUiServices ui;
    QWidget owner;
    ui.ShowError(&owner, QStringLiteral("Error - Unable to save results"));
    ui.ShowCompletion(&owner, QStringLiteral("Program Serial Memory"), QStringLiteral("Done"));
    ts8840::link::IReport& report = ui;
    report.ShowMessage("Error", "Error - Writting FTDIs EEPROM", MessageIcon::Stop);
    report.RequestQuit();

    const auto& messages = ui.Messages();
    QCOMPARE(messages.size(), std::size_t{3});
    QCOMPARE(messages[0].owner, &owner);
    QCOMPARE(messages[0].caption, QStringLiteral("Error"));
    QVERIFY(messages[0].icon == MessageIcon::Stop);
    QVERIFY(messages[0].buttons == MessageButtons::Ok);
    QCOMPARE(messages[1].caption, QStringLiteral("Program Serial Memory"));
    QVERIFY(messages[1].icon == MessageIcon::Information);
    QCOMPARE(messages[2].owner, nullptr);
    QCOMPARE(messages[2].text, QStringLiteral("Error - Writting FTDIs EEPROM"));
    QCOMPARE(ui.QuitCodes(), std::vector<int>{2});
}

// A WaitCursor counts only while it lives: depth is the number alive now and count every one ever
// made, so two nested scopes end with depth 0 and count 2.
void TestUiServices::waitCursorLastsForItsScope() {
    RecordingUiServices ui;
    {
        ts8840::pagekit::WaitCursor outer(ui);
        QCOMPARE(ui.WaitCursorDepth(), 1);
        {
            ts8840::pagekit::WaitCursor inner(ui);
            QCOMPARE(ui.WaitCursorDepth(), 2);
        }
        QCOMPARE(ui.WaitCursorDepth(), 1);
    }
    QCOMPARE(ui.WaitCursorDepth(), 0);
    QCOMPARE(ui.WaitCursorCount(), 2);
}

// Scripted answers are used in order, one per call of their kind: the queued No answers the first
// box and the queued name the first save dialog.
void TestUiServices::recordingAnswersFromItsScript() {
    RecordingUiServices ui;
    ui.QueueAnswer(MessageAnswer::No);
    ui.QueueFileName(QStringLiteral("/tmp/a.txt"));
    QVERIFY(ui.Message(nullptr, "Q", "Save?", MessageIcon::Question, MessageButtons::YesNo) ==
            MessageAnswer::No);
    // Once the script is used up a box answers with its first button and a file dialog is cancelled.
    QVERIFY(ui.Message(nullptr, "Q", "Save?", MessageIcon::Question, MessageButtons::YesNo) ==
            MessageAnswer::Yes);
    // RetryCancel's first button is Retry, so the used-up script answers Retry.
    QVERIFY(ui.Message(nullptr, "Q", "Again?", MessageIcon::None, MessageButtons::RetryCancel) ==
            MessageAnswer::Retry);
    FileDialogRequest request;
    request.title = QStringLiteral("Save Config");
    QCOMPARE(ui.SaveFileName(request), QStringLiteral("/tmp/a.txt"));
    // The open dialog finds no name left and returns an empty string, yet its request is still
    // recorded with the title it was given.
    QCOMPARE(ui.OpenFileName(request), QString());
    QCOMPARE(ui.SaveRequests().size(), std::size_t{1});
    QCOMPARE(ui.OpenRequests().front().title, QStringLiteral("Save Config"));
}

// Each row pairs the kit's icon with the QMessageBox icon it must show, and the button pressed
// with the answer it must give; Stop maps to Critical.
void TestUiServices::productionMessageBox_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("pressed");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<int>("boxIcon");
    QTest::newRow("error box answers OK") << int(MessageIcon::Stop) << MessageButtons::Ok << QMessageBox::Ok
                                          << MessageAnswer::Ok << int(QMessageBox::Critical);
    QTest::newRow("question answered No")
        << int(MessageIcon::Question) << MessageButtons::YesNo << QMessageBox::No << MessageAnswer::No
        << int(QMessageBox::Question);
    QTest::newRow("information answered Cancel")
        << int(MessageIcon::Information) << MessageButtons::OkCancel << QMessageBox::Cancel
        << MessageAnswer::Cancel << int(QMessageBox::Information);
}

// The callback given to WhenModal reads the box's title, text, icon and parent and clicks the
// row's button; it is set up before Message, whose answer depends on that click.
void TestUiServices::productionMessageBox() {
    QFETCH(int, icon);
    QFETCH(MessageButtons, buttons);
    QFETCH(QMessageBox::StandardButton, pressed);
    QFETCH(MessageAnswer, answer);
    QFETCH(int, boxIcon);
    QtUiServices ui;
    QWidget owner;
    owner.show();
    QString title;
    QString text;
    int shownIcon = -1;
    QWidget* parent = nullptr;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        shownIcon = box->icon();
        parent = box->parentWidget();
        box->button(pressed)->click();
    });
    const MessageAnswer given =
        ui.Message(&owner, QStringLiteral("Error"), QStringLiteral("Error - Select H-WIRE register type"),
                   static_cast<MessageIcon>(icon), buttons);
    QVERIFY(given == answer);
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(text, QStringLiteral("Error - Select H-WIRE register type"));
    QCOMPARE(shownIcon, boxIcon);
    // The box is parented to the owner passed in, not left without a parent.
    QCOMPARE(parent, &owner);
}

// The request's platform filter, *.txt extension and start folder must reach the Qt dialog
// converted, and overwrite confirmation must stay on.
void TestUiServices::productionSaveDialog() {
    QTemporaryDir folder;
    QtUiServices ui;
    FileDialogRequest request;
    request.title = QStringLiteral("Save Config");
    request.filter = "Text Files (*.txt)|*.txt|All files (*.*)|*.*||";
    request.defaultExtension = QStringLiteral("*.txt");
    request.startFolder = folder.path();
    QStringList filters;
    QString title;
    QString suffix;
    QString directory;
    bool confirmsOverwrite = false;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        suffix = dialog->defaultSuffix();
        directory = dialog->directory().absolutePath();
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        // Typed as a user types it (selectFile leaves a focused name field alone).
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        name->setText(QStringLiteral("registers"));
        // If accept leaves the dialog open, reject closes it, so SaveFileName returns and the
        // comparisons below fail instead of the test hanging.
        static_cast<QDialog*>(dialog)->accept();
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    const QString path = ui.SaveFileName(request);
    QCOMPARE(filters, (QStringList{"Text Files (*.txt)", "All files (*)"}));
    QCOMPARE(title, QStringLiteral("Save Config"));
    QCOMPARE(suffix, QStringLiteral("txt"));
    QCOMPARE(directory, QDir(folder.path()).absolutePath());
    QVERIFY(confirmsOverwrite);
    // The typed name had no suffix; the default suffix turns registers into registers.txt inside
    // the start folder.
    QCOMPARE(path, QDir(folder.path()).absoluteFilePath(QStringLiteral("registers.txt")));
}

// An open dialog must accept only existing files, and a rejected one yields an empty path.
void TestUiServices::productionOpenDialogCancelled() {
    QtUiServices ui;
    FileDialogRequest request;
    request.title = QStringLiteral("Select Script");
    request.filter = "Script Files (*.ksc)|*.ksc|All files (*.*)|*.*||";
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        mode = dialog->fileMode();
        dialog->reject();
    });
    QCOMPARE(ui.OpenFileName(request), QString());
    QCOMPARE(mode, QFileDialog::ExistingFile);
}

// Quit keeps its first code: Quit(0) after Quit(2) does not replace it, and an event loop started
// afterwards still ends with 2. The 5-second timer exits with -1, so a lost quit fails the
// comparison instead of hanging.
void TestUiServices::productionQuitEndsTheEventLoopWithTheFirstCode() {
    QtUiServices ui;
    ui.Quit(2);
    ui.Quit(0);
    QVERIFY(ui.QuitRequested());
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(-1); });
    QCOMPARE(loop.exec(), 2);
}

// QTEST_MAIN supplies main with the application object; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUiServices)
#include "tst_ui_services.moc"
