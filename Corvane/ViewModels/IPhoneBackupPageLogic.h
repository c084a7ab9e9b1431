#pragma once

#include "Models/IPhoneBackup.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The rules of the device backups page that do not depend on how it is drawn. Pure.
namespace IPhoneBackupPage {

enum class Filter { all, attention };
enum class Sort { size, date };

// The backups that pass the filter, in the model's order, sorted stably by `sort`.
QList<IPhoneBackup> visibleBackups(const QList<IPhoneBackup> &backups, Filter filter, Sort sort, const QDateTime &now);
int attentionCount(const QList<IPhoneBackup> &backups, const QDateTime &now);

// All backups in size-then-identifier order (the distribution bar and the colours).
QList<IPhoneBackup> distributionOrder(const QList<IPhoneBackup> &backups);
// The colour slot of each backup: its place in distributionOrder.
QHash<QString, int> colorIndices(const QList<IPhoneBackup> &backups);

// The backup the detail pane shows: the chosen one if it is listed (even when filtered
// out), else the first visible one, else the largest, else none.
std::optional<IPhoneBackup> selectedBackup(const QList<IPhoneBackup> &backups, const QList<IPhoneBackup> &visible,
                                           const std::optional<QString> &selectedID);

// The choice after switching the filter: kept when the new list shows it (or nothing was
// chosen), else the first visible backup, else none.
std::optional<QString> selectionAfterFilter(const std::optional<QString> &selectedID,
                                            const QList<IPhoneBackup> &visibleAfter);
// The choice after a backup left the list: the first visible backup, else the first
// listed, else none.
std::optional<QString> selectionAfterRemoval(const QList<IPhoneBackup> &backups, const QList<IPhoneBackup> &visible);

// "model · version · date" of a row: the present values, the date as abbreviated date and
// short time or "时间未知".
QString rowDetails(const IPhoneBackup &backup);
// "model · version" (empty when both are missing).
QString modelLine(const IPhoneBackup &backup);
QString dateText(const std::optional<QDateTime> &date);
// The model names an iPad (any case).
bool isIpad(const IPhoneBackup &backup);

} // namespace IPhoneBackupPage
