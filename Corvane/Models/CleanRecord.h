#pragma once

#include "Foundation/EnumText.h"
#include "Foundation/Expected.h"
#include "Models/JunkItem.h"
#include "Foundation/UuidText.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One item of one clean: where it was, where it went and what became of it.
struct CleanRecord
{
    enum class State {
        trashed,     // in the Trash, as far as last known
        restored,    // moved back out of the Trash
        failed,      // not moved (clean) or not moved back (restore)
        unavailable, // should be in the Trash but is gone, cannot be checked, or has no Trash path
        removed,     // removed for good by other means; nothing to restore
    };

    QUuid id;
    QString originalPath;
    std::optional<QString> trashedPath;
    qint64 size = 0;
    QString ruleID;
    JunkCategory category = JunkCategory::cache;
    State state = State::trashed;
    std::optional<QString> restoredPath;
    std::optional<QString> failureReason;     // as shown when it happened; never translated again
    std::optional<bool> failureTargetMissing; // set only by the history refresh
    std::optional<QString> ruleTitle;
    std::optional<QString> displayName;

    bool operator==(const CleanRecord &) const = default;

    // The stored object: the six required keys always, optional keys only when set.
    QJsonObject toJson() const;
    // A missing required key, a value of the wrong type, an unknown state or category, or a
    // malformed identifier is an error (a short diagnostic text); unknown keys are ignored and
    // null optional values read as absent.
    static Expected<CleanRecord, QString> fromJson(const QJsonValue &value);

    // A new record (fresh id, no state yet) for an item about to be moved.
    static CleanRecord forItem(const JunkItem &item);
};

template <>
struct EnumTraits<CleanRecord::State>
{
    static constexpr std::array<std::pair<CleanRecord::State, const char *>, 5> cases{{
        {CleanRecord::State::trashed, "trashed"},
        {CleanRecord::State::restored, "restored"},
        {CleanRecord::State::failed, "failed"},
        {CleanRecord::State::unavailable, "unavailable"},
        {CleanRecord::State::removed, "removed"},
    }};
};

// One clean run. `bytes` is fixed when the operation is made: the sizes of the records that
// were trashed then. Restores, refreshes and record removals leave it alone.
struct CleanOperation
{
    QUuid id;
    QDateTime date;
    QList<CleanRecord> records;
    qint64 bytes = 0;

    bool operator==(const CleanOperation &) const = default;

    int trashedCount() const;
    int restoredCount() const;
    QList<CleanRecord> failedRecords() const;
    bool hasTrashedRecords() const;

    // Fails only for a date that the stored form cannot hold.
    Expected<QJsonObject, QString> toJson() const;
    static Expected<CleanOperation, QString> fromJson(const QJsonValue &value);
};

size_t qHash(const CleanRecord &record, size_t seed = 0) noexcept;
size_t qHash(const CleanOperation &operation, size_t seed = 0) noexcept;

namespace CleanHistoryFormat {

// Identifiers: 36 characters, hyphenated, upper-case hexadecimal when written; read in
// either case. Other forms (braces, no hyphens) are refused.
using ::uuidFromText;
using ::uuidText;

// Dates: "yyyy-MM-ddTHH:mm:ssZ" in UTC, cut to the whole second. The reader also takes a
// fraction of a second and a numeric offset ("+08:00"); an offset that carries the date past
// the years 1 to 9999 gives the nearest second inside them. Nothing for a date outside those
// years (writing) or text in any other form (reading).
std::optional<QString> dateText(const QDateTime &date);
std::optional<QDateTime> dateFromText(QStringView text);

// The history file: a pretty-printed array with sorted keys and "/" written as "\/".
Expected<QByteArray, QString> encode(const QList<CleanOperation> &operations);
// One bad element makes the whole content unreadable.
Expected<QList<CleanOperation>, QString> decode(const QByteArray &content);

} // namespace CleanHistoryFormat
