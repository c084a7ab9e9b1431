#pragma once

#include "Models/CleanRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Builders of history records and operations for the history page's tests.
namespace HistoryPageFixtures {

// A record with a fresh id at `path` (Trash path "<path>.trashed" while trashed).
CleanRecord record(CleanRecord::State state, const QString &path = QStringLiteral("/home/u/.cache/app/blob.bin"),
                   qint64 size = 1000, JunkCategory category = JunkCategory::cache);
// A failed record whose target went missing (hidden on the page).
CleanRecord missingFailure(const QString &path = QStringLiteral("/home/u/.cache/app/gone.bin"));
// An operation with a fresh id, dated `date` (a fixed day when absent).
CleanOperation operation(const QList<CleanRecord> &records, const std::optional<QDateTime> &date = std::nullopt);

// 2024-12-16 14:05 UTC, the tests' "now".
QDateTime fixedNow();

} // namespace HistoryPageFixtures
