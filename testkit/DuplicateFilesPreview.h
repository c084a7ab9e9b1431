#pragma once

#include "ViewModels/DuplicateFilesModel.h"

#include <QString>
#include <QStringList>

// A duplicate-files model that stays inside one temporary folder, for pictures and QML tests:
// a fixture home with sets of identical files, its own Trash and cache file, no running
// applications.
namespace DuplicateFilesPreview {

// Writes the sets below the home: ordinary copies under Downloads and Projects, protected
// ones under Documents and Pictures. The oldest file of each set is the one kept.
void writeHome(const QString &home);

// The compare folders of that home, in the order the page lists them.
QStringList roots(const QString &home);

// Everything below `home`, the Trash in `trashFolder`, the cache in `cacheFile`.
DuplicateFilesModel::Environment environment(const QString &home, const QString &trashFolder, const QString &cacheFile);

} // namespace DuplicateFilesPreview
