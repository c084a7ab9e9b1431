/*
 * Maps a large-file root to its user-dirs key and takes the folder's shown name from the
 * configured path, or the usual title.
 */
#include "Models/PersonalFolderNames.h"

#include "Platform/UserDirs.h"

const char *userDirKey(LargeFileRoot root)
{
    switch (root) {
    case LargeFileRoot::downloads:
        return UserDirs::download;
    case LargeFileRoot::desktop:
        return UserDirs::desktop;
    case LargeFileRoot::movies:
        return UserDirs::videos;
    case LargeFileRoot::pictures:
        return UserDirs::pictures;
    case LargeFileRoot::documents:
        return UserDirs::documents;
    }
    return "";
}

QString title(LargeFileRoot root, const QMap<QString, QString> &userDirs)
{
    const QString configured = userDirs.value(QString::fromLatin1(userDirKey(root)));
    // With no slash, lastIndexOf gives -1 and mid(0) keeps everything; "/home/a/Videos" gives
    // "Videos".
    const QString name = configured.mid(configured.lastIndexOf(QLatin1Char('/')) + 1);
    return name.isEmpty() ? title(root) : name;
}
