// Folder settings of the pages and the "Browse" that keeps them.
#include "pagekit/folder_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "pagekit/sheet_services.h"

namespace ts8840::pagekit {

namespace {

constexpr const char* kCannotCreateKey = "Error - Cannot create registry key";
constexpr const char* kCannotCreateEntry = "Error - Cannot create registry entry";
constexpr const char* kCannotReadEntry = "Error - Cannot read registry entry";

// Joins group and name with a slash, which QSettings takes as a group separator: group "A" and
// name "b" give "A/b".
QString Key(const QString& group, const QString& name) {
    return group + QLatin1Char('/') + name;
}

}  // namespace

void ReadFolderSettings(QSettings& settings, UiServices& ui, QWidget* owner, const QString& group,
                        const QStringList& names, const std::vector<QString*>& folders) {
    // An unwritable store ends the reading before any value is read, so every folder keeps the
    // value it came in with.
    if (!settings.isWritable()) {
        ui.ShowError(owner, QString::fromLatin1(kCannotCreateKey));
        return;
    }
    // Names and folders are paired by index, and the loop stops at the shorter list; extra names
    // or folders are ignored.
    for (qsizetype i = 0; i < names.size() && i < static_cast<qsizetype>(folders.size()); ++i) {
        const QString key = Key(group, names[i]);
        if (settings.contains(key)) {
            const QVariant value = settings.value(key);
            // A value that cannot be taken as text ends the whole reading, and the folders after
            // it are left untouched.
            if (!value.canConvert<QString>()) {
                ui.ShowError(owner, QString::fromLatin1(kCannotReadEntry));
                return;
            }
            *folders[static_cast<std::size_t>(i)] = value.toString();
            continue;
        }
        // A missing value is created empty and synced at once, so a store that cannot be written
        // shows up here; the folder itself keeps its value.
        settings.setValue(key, QString());
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            ui.ShowError(owner, QString::fromLatin1(kCannotCreateEntry));
            return;
        }
    }
}

void WriteFolderSetting(QSettings& settings, const QString& group, const QString& name,
                        const QString& folder) {
    // sync writes the value to permanent storage now, not at a later point that QSettings chooses.
    settings.setValue(Key(group, name), folder);
    settings.sync();
}

QString FolderOf(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    // With no separator, lastIndexOf gives -1 and left(0) gives an empty string; for "/a/b.txt"
    // the last separator is at 2, so left(3) gives "/a/".
    return native.left(native.lastIndexOf(QDir::separator()) + 1);
}

void BrowseForFile(ISheetServices& sheet, QWidget* owner, const FolderBrowse& browse, QLineEdit* field,
                   QString& folder) {
    FileDialogRequest request;
    request.owner = owner;
    request.title = browse.title;
    request.filter = browse.filter;
    request.defaultExtension = browse.defaultExtension;
    // The folder of the path already in the field, when there is one that exists; else the kept one.
    const QFileInfo current(field->text().trimmed());
    // Only the directory has to exist, not the file; a relative text resolves against the current
    // directory.
    request.startFolder = !field->text().trimmed().isEmpty() && current.absoluteDir().exists()
                              ? FolderOf(current.absoluteFilePath())
                              : folder;
    const QString chosen = sheet.Ui().OpenFileName(request);
    // An empty result is taken as a cancel, so field, folder and setting stay as they were.
    if (chosen.isEmpty()) {
        return;
    }
    field->setText(QDir::toNativeSeparators(chosen));
    folder = FolderOf(chosen);
    WriteFolderSetting(sheet.Settings(), browse.group, browse.setting, folder);
}

}  // namespace ts8840::pagekit
