/*
 * Gives QML a singleton without state of its own that passes each call on: text and snapshot
 * helpers to the presenter's static methods, path display to NativePath, the desktop hand-offs to
 * QuickLookFile and the line's look to the page logic.
 */
#include "ViewModels/DuplicatePageKit.h"

#include "ViewModels/DuplicatePagePresenter.h"
#include "ViewModels/QuickLookFile.h"
#include "Platform/NativePath.h"

QString DuplicatePageKit::fileName(const QString &path) const
{
    return DuplicatePagePresenter::fileName(path);
}

QString DuplicatePageKit::folderOf(const QString &path) const
{
    return DuplicatePagePresenter::folderOf(path);
}

QString DuplicatePageKit::shownPath(const QString &path) const
{
    return NativePath::display(path);
}

QString DuplicatePageKit::elideMiddle(const QString &text, const QString &family, int pixelSize, double width,
                                      int lines) const
{
    return DuplicatePagePresenter::elideMiddle(text, family, pixelSize, width, lines);
}

QString DuplicatePageKit::groupSubtitle(int copyCount, double totalBytes) const
{
    // The total stays a double here; the presenter turns it into a whole number that is not
    // negative.
    return DuplicatePagePresenter::groupSubtitle(copyCount, totalBytes);
}

QVariantList DuplicatePageKit::snapshot(QAbstractItemModel *model) const
{
    return DuplicatePagePresenter::snapshot(model);
}

void DuplicatePageKit::reveal(const QString &path) const
{
    QuickLookFile::reveal(path);
}

void DuplicatePageKit::openWithDefaultApp(const QString &path) const
{
    QuickLookFile::openWithDefaultApp(path);
}

QVariantMap DuplicatePageKit::connectorLook(bool done, bool active, bool classic) const
{
    const DuplicatePage::ConnectorLook look = DuplicatePage::connectorLook(done, active, classic);
    // QML reads these values by key, so a renamed key must be renamed in its readers too. The
    // numbers pass through unchanged.
    return {{QStringLiteral("trackWidth"), look.trackWidth},
            {QStringLiteral("fillWidth"), look.fillWidth},
            {QStringLiteral("fillOpacity"), look.fillOpacity}};
}
