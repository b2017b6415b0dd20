// The pages' save: a write that fails partway (a file-size limit fails it as a full disk does) or a
// writer that gives up leaves the old file whole and shows the page's message; a good write replaces it.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <string>

#include "pagekit/recording_ui_services.h"
#include "pagekit/save_file.h"

using ts8840::pagekit::FileDialogRequest;
using ts8840::pagekit::RecordingUiServices;
using ts8840::pagekit::SaveOutcome;
using ts8840::pagekit::SaveWithDialog;
using ts8840::pagekit::TextSink;
using ts8840::pagekit::WriteOutcome;

Q_DECLARE_METATYPE(SaveOutcome)
Q_DECLARE_METATYPE(WriteOutcome)

namespace {

constexpr const char* kOldContents = "the old file, whole\n";

// While it lives, no file of the process may grow past limit bytes, and a write past it fails with
// EFBIG instead of ending the process (SIGXFSZ ignored). Both are restored afterwards.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        m_active = limit > 0;
        if (!m_active) {
            return;
        }
        QVERIFY(getrlimit(RLIMIT_FSIZE, &m_oldLimit) == 0);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        QVERIFY(sigaction(SIGXFSZ, &ignore, &m_oldAction) == 0);
        rlimit small = m_oldLimit;
        small.rlim_cur = limit;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    }
    ~FileSizeLimit() {
        if (m_active) {
            (void)setrlimit(RLIMIT_FSIZE, &m_oldLimit);
            (void)sigaction(SIGXFSZ, &m_oldAction, nullptr);
        }
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    bool m_active = false;
    rlimit m_oldLimit = {};
    struct sigaction m_oldAction = {};
};

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

}  // namespace

class TestSaveFile : public QObject {
    Q_OBJECT
private slots:
    void saveKeepsTheOldFileUnlessAllWasWritten_data();
    void saveKeepsTheOldFileUnlessAllWasWritten();
    void cancelledDialogWritesNothing();
};

void TestSaveFile::saveKeepsTheOldFileUnlessAllWasWritten_data() {
    QTest::addColumn<int>("bytes");            // the size of the new file
    QTest::addColumn<int>("limit");            // the file-size limit while saving; 0: none
    QTest::addColumn<WriteOutcome>("writer");  // what the writer reports after writing
    QTest::addColumn<SaveOutcome>("outcome");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("messages");
    const QStringList failed{QStringLiteral("Error - Unable to save config file")};
    // The new text fits the file's buffer: only the flush before the commit meets the limit.
    QTest::newRow("fullDiskFoundByTheFlushBeforeTheCommit")
        << 3000 << 1000 << WriteOutcome::kWritten << SaveOutcome::kFailed << false << failed;
    QTest::newRow("fullDiskFoundByAWritePartway")
        << 400000 << 65536 << WriteOutcome::kWritten << SaveOutcome::kFailed << false << failed;
    QTest::newRow("writerFailedItself")
        << 3000 << 0 << WriteOutcome::kFailed << SaveOutcome::kFailed << false << failed;
    QTest::newRow("writerStoppedLeavesTheMessageToThePage")
        << 3000 << 0 << WriteOutcome::kStopped << SaveOutcome::kStopped << false << QStringList{};
    QTest::newRow("wholeWriteReplacesTheFile")
        << 400000 << 0 << WriteOutcome::kWritten << SaveOutcome::kSaved << true << QStringList{};
}

void TestSaveFile::saveKeepsTheOldFileUnlessAllWasWritten() {
    QFETCH(int, bytes);
    QFETCH(int, limit);
    QFETCH(WriteOutcome, writer);
    QFETCH(SaveOutcome, outcome);
    QFETCH(bool, replaced);
    QFETCH(QStringList, messages);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("config.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write(kOldContents) > 0);
    }
    RecordingUiServices ui;
    ui.QueueFileName(path);
    const std::string text(static_cast<std::size_t>(bytes), 'x');
    FileDialogRequest request;
    request.title = QStringLiteral("Save Config");

    SaveOutcome result = SaveOutcome::kCancelled;
    {
        const FileSizeLimit sizeLimit(static_cast<rlim_t>(limit));
        result = SaveWithDialog(ui, request, QStringLiteral("Error - Unable to save config file"),
                                [&](const TextSink& sink, const QString& target) {
                                    // Pieces of 1000, as the pages give lines.
                                    for (std::size_t at = 0; at < text.size(); at += 1000) {
                                        if (!sink(std::string_view(text).substr(at, 1000))) {
                                            return WriteOutcome::kFailed;
                                        }
                                    }
                                    return target == path ? writer : WriteOutcome::kFailed;
                                });
    }

    QCOMPARE(result, outcome);
    QCOMPARE(ui.MessageTexts(), messages);
    QCOMPARE(Contents(path), replaced ? QByteArray::fromStdString(text) : QByteArray(kOldContents));
    // Nothing but the file itself is left in its folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.txt")});
}

void TestSaveFile::cancelledDialogWritesNothing() {
    RecordingUiServices ui;
    bool written = false;
    const SaveOutcome result =
        SaveWithDialog(ui, FileDialogRequest{}, QStringLiteral("Error - Unable to save results"),
                       [&written](const TextSink&, const QString&) {
                           written = true;
                           return WriteOutcome::kWritten;
                       });
    QCOMPARE(result, SaveOutcome::kCancelled);
    QVERIFY(!written);
    QVERIFY(ui.MessageTexts().isEmpty());
}

QTEST_MAIN(TestSaveFile)
#include "tst_save_file.moc"
