/*
 * Decides which backups are listed, in what order and colour, and which one is selected. The
 * functions keep no state: the caller passes in the list, the time and the chosen id, and gets new
 * values back. The selection rules take the result of visibleBackups, so that list has to be
 * computed first, with the filter that is to apply.
 */
#include "ViewModels/IPhoneBackupPageLogic.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"

#include <QStringList>

#include <algorithm>

namespace IPhoneBackupPage {

QList<IPhoneBackup> visibleBackups(const QList<IPhoneBackup> &backups, Filter filter, Sort sort, const QDateTime &now)
{
    QList<IPhoneBackup> out;
    for (const IPhoneBackup &backup : backups) {
        // With Filter::all the attention rule is not evaluated at all.
        if (filter == Filter::all || IPhoneBackups::needsAttention(backup, now))
            out.append(backup);
    }
    std::stable_sort(out.begin(), out.end(), sort == Sort::date ? IPhoneBackups::dateOrder : IPhoneBackups::sizeOrder);
    return out;
}

int attentionCount(const QList<IPhoneBackup> &backups, const QDateTime &now)
{
    return int(std::count_if(backups.begin(), backups.end(),
                             [&now](const IPhoneBackup &b) { return IPhoneBackups::needsAttention(b, now); }));
}

QList<IPhoneBackup> distributionOrder(const QList<IPhoneBackup> &backups)
{
    QList<IPhoneBackup> out = backups;
    std::stable_sort(out.begin(), out.end(), IPhoneBackups::sizeThenIdOrder);
    return out;
}

QHash<QString, int> colorIndices(const QList<IPhoneBackup> &backups)
{
    QHash<QString, int> out;
    const QList<IPhoneBackup> ordered = distributionOrder(backups);
    // Slots run from 0 to 5 and then repeat: the seventh backup, at i = 6, gets 0 again. The order
    // depends on the whole list, so adding or removing a backup can shift the slots of others.
    for (int i = 0; i < ordered.size(); ++i)
        out.insert(ordered.at(i).id, i % 6);
    return out;
}

std::optional<IPhoneBackup> selectedBackup(const QList<IPhoneBackup> &backups, const QList<IPhoneBackup> &visible,
                                           const std::optional<QString> &selectedID)
{
    // An id that is no longer listed is not an error; it falls through to the defaults below.
    if (selectedID) {
        for (const IPhoneBackup &backup : backups) {
            if (backup.id == *selectedID)
                return backup;
        }
    }
    if (!visible.isEmpty())
        return visible.first();
    // Reached only when the filter hides every backup, so the detail still has something to show.
    if (!backups.isEmpty())
        return distributionOrder(backups).first();
    return std::nullopt;
}

std::optional<QString> selectionAfterFilter(const std::optional<QString> &selectedID,
                                            const QList<IPhoneBackup> &visibleAfter)
{
    // No choice stays no choice, which lets selectedBackup keep following the first visible
    // backup.
    if (!selectedID)
        return std::nullopt;
    for (const IPhoneBackup &backup : visibleAfter) {
        if (backup.id == *selectedID)
            return selectedID;
    }
    if (visibleAfter.isEmpty())
        return std::nullopt;
    return visibleAfter.first().id;
}

std::optional<QString> selectionAfterRemoval(const QList<IPhoneBackup> &backups, const QList<IPhoneBackup> &visible)
{
    if (!visible.isEmpty())
        return visible.first().id;
    // Takes the first in the order given, whereas the fallback in selectedBackup takes the
    // largest.
    if (!backups.isEmpty())
        return backups.first().id;
    return std::nullopt;
}

QString dateText(const std::optional<QDateTime> &date)
{
    return date ? formatDateTime(*date) : localizedText(QStringLiteral("时间未知"));
}

QString modelLine(const IPhoneBackup &backup)
{
    QStringList parts;
    if (backup.model)
        parts.append(*backup.model);
    if (backup.osVersion)
        parts.append(*backup.osVersion);
    return parts.join(QStringLiteral(" · "));
}

QString rowDetails(const IPhoneBackup &backup)
{
    const QString line = modelLine(backup);
    const QString date = dateText(backup.lastBackup);
    return line.isEmpty() ? date : line + QStringLiteral(" · ") + date;
}

bool isIpad(const IPhoneBackup &backup)
{
    // A backup without a model counts as not an iPad.
    return backup.model && backup.model->contains(QStringLiteral("ipad"), Qt::CaseInsensitive);
}

} // namespace IPhoneBackupPage
