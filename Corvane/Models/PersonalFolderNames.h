#pragma once

#include "Models/ScanSettings.h"

#include <QMap>
#include <QString>

// The user-dirs key of a large-file root's kind of folder ("DOWNLOAD", "VIDEOS", …).
const char *userDirKey(LargeFileRoot root);

// The root's name as the file manager shows it: the last part of the folder the home's
// user-dirs.dirs configures (already in the desktop's language), else title(root), the
// usual name of that folder on a Linux desktop ("视频", "文档", …).
QString title(LargeFileRoot root, const QMap<QString, QString> &userDirs);
