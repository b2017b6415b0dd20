// The built program end to end: started with no command on the emulated kit under the offscreen
// platform it reaches the enabled sheet and leaves a picture of it (kept as a test artefact); with no
// display it names the console instead.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/run_program.h"

using ts8840::testing::RunProgram;

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void reachesTheEnabledSheetOnTheEmulator();
    void withoutDisplay_data();
    void withoutDisplay();
};

void TestProgram::reachesTheEnabledSheetOnTheEmulator() {
    QTemporaryDir config;
    QVERIFY(QDir().mkpath(QStringLiteral(TS8840_ARTIFACT_DIR)));
    const QString screenshot = QStringLiteral(TS8840_ARTIFACT_DIR "/ts8840_sheet.png");
    QFile::remove(screenshot);

    const auto run = RunProgram(
        {"--emulator"}, "",
        {"QT_QPA_PLATFORM=offscreen", "KITSIM_KIT_NAME=E2E", "TS8840_SCREENSHOT=" + screenshot.toStdString(),
         "XDG_CONFIG_HOME=" + config.path().toStdString()});
    QCOMPARE(run.exitCode, 0);
    // The program prints its title once the sheet is enabled, with the kit's name in it.
    QCOMPARE(QString::fromStdString(run.out),
             QStringLiteral("Target Device Setup and Operation            KT5120 Name:E2E\n"));
    const QImage picture(screenshot);
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() >= 600);
    QVERIFY(picture.height() >= 400);
}

void TestProgram::withoutDisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("no display: the console is named instead")
        << QStringList{"--emulator"} << 3 << QStringLiteral("ts8840 --emulator console");
    QTest::newRow("--help prints the usage without a display")
        << QStringList{"--help"} << 0 << QStringLiteral("Usage: ts8840");
}

void TestProgram::withoutDisplay() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    std::vector<std::string> arguments;
    for (const QString& arg : args) {
        arguments.push_back(arg.toStdString());
    }
    const auto run = RunProgram(arguments, "", {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromStdString(run.out + run.err).contains(said), (run.out + run.err).c_str());
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
