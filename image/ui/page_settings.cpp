// Folder settings of the function image pages.
#include "image/ui/page_settings.h"

#include <QDir>

namespace ts8840::image {

namespace {

constexpr const char* kCannotCreateKey = "Error - Cannot create registry key";
constexpr const char* kCannotCreateEntry = "Error - Cannot create registry entry";
constexpr const char* kCannotReadEntry = "Error - Cannot read registry entry";

// Joins group and name with '/', so group "Pages" and name "Image" give the key "Pages/Image",
// which QSettings keeps as a subkey of that group.
QString Key(const QString& group, const QString& name) {
    return group + QLatin1Char('/') + name;
}

}  // namespace

void ReadFolderSettings(QSettings& settings, shell::UiServices& ui, QWidget* owner, const QString& group,
                        const QStringList& names, const std::vector<QString*>& folders) {
    // An unwritable store stops before any name is looked at, so every folder keeps the value it
    // was passed in with.
    if (!settings.isWritable()) {
        ui.ShowError(owner, QString::fromLatin1(kCannotCreateKey));
        return;
    }
    // Stops at the shorter of the two lists; extra names or extra folders are ignored.
    for (qsizetype i = 0; i < names.size() && i < static_cast<qsizetype>(folders.size()); ++i) {
        const QString key = Key(group, names[i]);
        if (settings.contains(key)) {
            const QVariant value = settings.value(key);
            // A stored value that cannot become a string ends the whole reading, not just this
            // entry.
            if (!value.canConvert<QString>()) {
                ui.ShowError(owner, QString::fromLatin1(kCannotReadEntry));
                return;
            }
            *folders[static_cast<std::size_t>(i)] = value.toString();
            continue;
        }
        // A missing key is created holding an empty string, and sync pushes it out at once so that
        // status() reports a failed write here rather than later.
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
    settings.setValue(Key(group, name), folder);
    settings.sync();
}

QString FolderOf(const QString& path) {
    // Separators are made native first so lastIndexOf finds the platform's one; "C:/img/a.bin" on
    // Windows gives "C:\img\". With no separator, lastIndexOf gives -1 and left(0) returns an
    // empty string.
    const QString native = QDir::toNativeSeparators(path);
    return native.left(native.lastIndexOf(QDir::separator()) + 1);
}

}  // namespace ts8840::image
