#pragma once

#include <QStringView>

// Folders that the file manager shows as one document or application (bundles, libraries,
// project packages). Walks that look for single files do not enter them.
namespace PackageFolders {

// True when a folder with this name is a package, judged by its extension
// ("Safari.app", "Photos Library.photoslibrary"); case-insensitive.
bool isPackageName(QStringView folderName);

} // namespace PackageFolders
