// The function image pages' folder settings: one group per page under the program's settings, read or created
// empty at page initialisation, and the folder of a chosen file with its trailing separator.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "shell/ui_services.h"

namespace ts8840::image {

// Reads each value of the group into its folder, or creates it empty when missing. A failure shows its
// message and ends the reading: the folders not read stay empty and the page stays usable.
void ReadFolderSettings(QSettings& settings, shell::UiServices& ui, QWidget* owner, const QString& group,
                        const QStringList& names, const std::vector<QString*>& folders);
// Stores one folder at once.
void WriteFolderSetting(QSettings& settings, const QString& group, const QString& name,
                        const QString& folder);
// The folder part of a full path, keeping its trailing separator, in the platform's separators.
[[nodiscard]] QString FolderOf(const QString& path);

}  // namespace ts8840::image
