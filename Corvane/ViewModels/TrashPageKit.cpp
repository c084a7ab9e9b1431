/*
 * Passes QML calls on to the page's shared text functions, leaving zone, language and current time
 * at their defaults.
 */
#include "ViewModels/TrashPageKit.h"

#include "Foundation/Formatting.h"
#include "ViewModels/TrashPageLogic.h"

QString TrashPageKit::fileSymbol(const QString &path, bool isDirectory) const
{
    return TrashPage::fileSymbol(path, isDirectory);
}

QString TrashPageKit::kindText(bool isDirectory) const
{
    return TrashPage::kindText(isDirectory);
}

QString TrashPageKit::shortModified(const QDateTime &modified) const
{
    return TrashPage::shortModifiedText(modified);
}

QString TrashPageKit::longModified(const QDateTime &modified) const
{
    return TrashPage::longModifiedText(modified);
}

QString TrashPageKit::bytesText(double bytes) const
{
    // The comparison turns negative values and NaN into 0, since converting them to quint64 has no
    // defined result.
    return formatByteCount(bytes > 0 ? quint64(bytes) : 0);
}
