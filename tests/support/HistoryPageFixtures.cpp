/*
 * Builds history records and groups them into operations, whose byte total is derived from the
 * records instead of being passed in.
 */
#include "support/HistoryPageFixtures.h"

#include "Foundation/Saturating.h"

#include <QTimeZone>
#include <QUuid>

namespace HistoryPageFixtures {

CleanRecord record(CleanRecord::State state, const QString &path, qint64 size, JunkCategory category)
{
    CleanRecord out;
    out.id = QUuid::createUuid();
    out.originalPath = path;
    out.size = size;
    out.category = category;
    out.ruleID = QStringLiteral("rule.test");
    out.state = state;
    // Only a trashed record gets a Trash path; in other states the field keeps its default.
    if (state == CleanRecord::State::trashed)
        out.trashedPath = path + QStringLiteral(".trashed");
    return out;
}

CleanRecord missingFailure(const QString &path)
{
    CleanRecord out = record(CleanRecord::State::failed, path);
    out.failureReason = QStringLiteral("找不到");
    out.failureTargetMissing = true;
    return out;
}

CleanOperation operation(const QList<CleanRecord> &records, const std::optional<QDateTime> &date)
{
    CleanOperation out;
    out.id = QUuid::createUuid();
    out.date = date.value_or(fixedNow());
    out.records = records;
    for (const CleanRecord &record : records) {
        // Only trashed records count: one trashed and one failed record of 1000 bytes each give
        // 1000, so a missingFailure adds nothing.
        if (record.state == CleanRecord::State::trashed)
            out.bytes = saturatingAdd(out.bytes, record.size);
    }
    return out;
}

QDateTime fixedNow()
{
    return QDateTime(QDate(2024, 12, 16), QTime(14, 5), QTimeZone::utc());
}

} // namespace HistoryPageFixtures
