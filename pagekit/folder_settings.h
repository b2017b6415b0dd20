// The folders a page keeps in its settings group (read or created empty when the page starts, stored at
// once after a choice), and "Browse" for a file that starts in such a folder and keeps the new one.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "pagekit/ui_services.h"

class QLineEdit;

namespace ts8840::pagekit {

class ISheetServices;

// Reads each value of the group into its folder, or creates it empty when missing. A failure shows its
// message and ends the reading: the folders not read stay empty and the page stays usable.
void ReadFolderSettings(QSettings& settings, UiServices& ui, QWidget* owner, const QString& group,
                        const QStringList& names, const std::vector<QString*>& folders);
// Stores one folder at once.
void WriteFolderSetting(QSettings& settings, const QString& group, const QString& name,
                        const QString& folder);
// The folder part of a full path, keeping its trailing separator, in the platform's separators.
[[nodiscard]] QString FolderOf(const QString& path);

// The open dialog of one "Browse" button and the setting that keeps its folder.
struct FolderBrowse {
    QString title;
    std::string filter;  // "Desc|*.x||", as FileDialogRequest takes it
    QString defaultExtension;
    QString group;    // the page's settings group
    QString setting;  // the folder's value in that group
};

// Opens the dialog in the folder of the path in field when it names an existing folder, else in folder. A
// chosen file goes into field in the platform's separators, and its folder into folder and its setting; a
// cancelled dialog changes nothing.
void BrowseForFile(ISheetServices& sheet, QWidget* owner, const FolderBrowse& browse, QLineEdit* field,
                   QString& folder);

}  // namespace ts8840::pagekit
