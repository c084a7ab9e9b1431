/*
 * Converts the cleaning history to JSON and back, and answers simple questions about the records
 * of an operation. Decoding runs from the whole document through operations to records, and each
 * level checks types strictly and stops at the first error. Every level adds its position to the
 * message on the way up, so a failure can read: [2]: records[0]: missing key "size". Encoding
 * follows the same levels and fails only for a date that cannot be stored. Dates go through one
 * pair of functions that keeps whatever was read writable again.
 */
#include "Models/CleanRecord.h"

#include "Foundation/JsonValues.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <algorithm>

namespace {

using Error = Unexpected<QString>;

QString quoted(const QString &key)
{
    return QLatin1Char('"') + key + QLatin1Char('"');
}

Error missing(const QString &key)
{
    return Error{QStringLiteral("missing key ") + quoted(key)};
}

Error wrongType(const QString &key, const char *expected)
{
    return Error{quoted(key) + QStringLiteral(" is not ") + QLatin1String(expected)};
}

// An explicit null counts as absent here. The required readers do not use this test, so null there
// is reported as a wrong type and not as a missing key.
bool present(const QJsonObject &object, const QString &key)
{
    const auto found = object.constFind(key);
    return found != object.constEnd() && !found->isNull();
}

Expected<QString, QString> requiredString(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return missing(key);
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return wrongType(key, "a string");
    return value.toString();
}

// Three outcomes: an error for a value of another type, an empty optional for an absent or null
// key, and otherwise the text. Callers must check the outer result before looking at the inner
// one.
Expected<std::optional<QString>, QString> optionalString(const QJsonObject &object, const QString &key)
{
    if (!present(object, key))
        return std::optional<QString>();
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return wrongType(key, "a string");
    return std::optional<QString>(value.toString());
}

// Anything JsonValues::integer does not take as an integer, null included, becomes a wrong-type
// error instead of turning into 0.
Expected<qint64, QString> requiredInteger(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return missing(key);
    const auto integer = JsonValues::integer(object.value(key));
    if (!integer)
        return wrongType(key, "an integer");
    return *integer;
}

// A missing key or wrong type keeps the message of requiredString; only text that is no UUID gets
// its own, with the offending text added.
Expected<QUuid, QString> requiredUuid(const QJsonObject &object, const QString &key)
{
    const auto text = requiredString(object, key);
    if (!text)
        return Error{text.error()};
    const auto id = CleanHistoryFormat::uuidFromText(*text);
    if (!id)
        return Error{quoted(key) + QStringLiteral(" is not a UUID: ") + *text};
    return *id;
}

// An unknown name is an error, not a default, so a history holding a case this program does not
// know is refused as a whole.
template <typename E>
Expected<E, QString> requiredCase(const QJsonObject &object, const QString &key)
{
    const auto text = requiredString(object, key);
    if (!text)
        return Error{text.error()};
    const auto value = fromRawValue<E>(*text);
    if (!value)
        return Error{quoted(key) + QStringLiteral(" has an unknown value: ") + *text};
    return *value;
}

// Leaves the key out instead of writing null; optionalString reads that back as an empty optional.
void putOptional(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

QString keyed(const QString &where, const QString &error)
{
    return where + QStringLiteral(": ") + error;
}

} // namespace

// --- CleanRecord

CleanRecord CleanRecord::forItem(const JunkItem &item)
{
    // Copies what is known before cleaning under a fresh identifier. The state, the resulting
    // paths and the failure fields are not set here and keep the structure's defaults.
    CleanRecord record;
    record.id = QUuid::createUuid();
    record.originalPath = item.url;
    record.size = item.allocatedSize;
    record.ruleID = item.ruleID;
    record.category = item.category;
    record.ruleTitle = item.ruleTitle;
    record.displayName = item.displayName;
    return record;
}

QJsonObject CleanRecord::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), CleanHistoryFormat::uuidText(id));
    object.insert(QStringLiteral("originalPath"), originalPath);
    putOptional(object, QStringLiteral("trashedPath"), trashedPath);
    object.insert(QStringLiteral("size"), size);
    object.insert(QStringLiteral("ruleID"), ruleID);
    object.insert(QStringLiteral("category"), enumToJson(category));
    object.insert(QStringLiteral("state"), enumToJson(state));
    putOptional(object, QStringLiteral("restoredPath"), restoredPath);
    putOptional(object, QStringLiteral("failureReason"), failureReason);
    // Absent and false are different: without a value the key is left out, while false is written.
    if (failureTargetMissing)
        object.insert(QStringLiteral("failureTargetMissing"), *failureTargetMissing);
    putOptional(object, QStringLiteral("ruleTitle"), ruleTitle);
    putOptional(object, QStringLiteral("displayName"), displayName);
    return object;
}

// Fills the record field by field and returns at the first problem, so a partly read record never
// reaches the caller. Keys that are not asked for are ignored.
Expected<CleanRecord, QString> CleanRecord::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error{QStringLiteral("a record is not an object")};
    const QJsonObject object = value.toObject();
    CleanRecord record;

    const auto id = requiredUuid(object, QStringLiteral("id"));
    if (!id)
        return Error{id.error()};
    record.id = *id;

    const auto originalPath = requiredString(object, QStringLiteral("originalPath"));
    if (!originalPath)
        return Error{originalPath.error()};
    record.originalPath = *originalPath;

    const auto size = requiredInteger(object, QStringLiteral("size"));
    if (!size)
        return Error{size.error()};
    record.size = *size;

    const auto ruleID = requiredString(object, QStringLiteral("ruleID"));
    if (!ruleID)
        return Error{ruleID.error()};
    record.ruleID = *ruleID;

    const auto category = requiredCase<JunkCategory>(object, QStringLiteral("category"));
    if (!category)
        return Error{category.error()};
    record.category = *category;

    const auto state = requiredCase<State>(object, QStringLiteral("state"));
    if (!state)
        return Error{state.error()};
    record.state = *state;

    // Pairs each optional key with the member it fills, so one loop covers all five. A new
    // optional text needs a line here and a matching putOptional in toJson.
    const std::pair<const char *, std::optional<QString> CleanRecord::*> texts[] = {
        {"trashedPath", &CleanRecord::trashedPath},     {"restoredPath", &CleanRecord::restoredPath},
        {"failureReason", &CleanRecord::failureReason}, {"ruleTitle", &CleanRecord::ruleTitle},
        {"displayName", &CleanRecord::displayName},
    };
    for (const auto &[key, member] : texts) {
        const auto text = optionalString(object, QLatin1String(key));
        if (!text)
            return Error{text.error()};
        record.*member = *text;
    }

    const QString missingKey = QStringLiteral("failureTargetMissing");
    if (present(object, missingKey)) {
        const QJsonValue flag = object.value(missingKey);
        if (!flag.isBool())
            return wrongType(missingKey, "a Boolean");
        record.failureTargetMissing = flag.toBool();
    }
    return record;
}

// --- CleanOperation

int CleanOperation::trashedCount() const
{
    // Restored and failed records are not counted: a record has one state, so restoring it lowers
    // this number and raises restoredCount.
    return int(std::count_if(records.cbegin(), records.cend(),
                             [](const CleanRecord &r) { return r.state == CleanRecord::State::trashed; }));
}

int CleanOperation::restoredCount() const
{
    return int(std::count_if(records.cbegin(), records.cend(),
                             [](const CleanRecord &r) { return r.state == CleanRecord::State::restored; }));
}

QList<CleanRecord> CleanOperation::failedRecords() const
{
    QList<CleanRecord> out;
    for (const CleanRecord &record : records)
        if (record.state == CleanRecord::State::failed)
            out.append(record);
    return out;
}

bool CleanOperation::hasTrashedRecords() const
{
    // Stops at the first match, where trashedCount would go through the whole list.
    return std::any_of(records.cbegin(), records.cend(),
                       [](const CleanRecord &r) { return r.state == CleanRecord::State::trashed; });
}

Expected<QJsonObject, QString> CleanOperation::toJson() const
{
    // Checked first, so no records are converted for an operation that cannot be stored.
    const auto dateText = CleanHistoryFormat::dateText(date);
    if (!dateText)
        return Error{QStringLiteral("operation ") + CleanHistoryFormat::uuidText(id)
                     + QStringLiteral(" has a date that cannot be stored")};
    QJsonArray recordArray;
    for (const CleanRecord &record : records)
        recordArray.append(record.toJson());
    QJsonObject object;
    object.insert(QStringLiteral("id"), CleanHistoryFormat::uuidText(id));
    object.insert(QStringLiteral("date"), *dateText);
    object.insert(QStringLiteral("records"), recordArray);
    object.insert(QStringLiteral("bytes"), bytes);
    return object;
}

// The records are read in order, and one bad record fails the operation. The byte total is taken
// as stored and is not compared with the sizes of the records.
Expected<CleanOperation, QString> CleanOperation::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error{QStringLiteral("an operation is not an object")};
    const QJsonObject object = value.toObject();
    CleanOperation operation;

    const auto id = requiredUuid(object, QStringLiteral("id"));
    if (!id)
        return Error{id.error()};
    operation.id = *id;

    const auto dateText = requiredString(object, QStringLiteral("date"));
    if (!dateText)
        return Error{dateText.error()};
    const auto date = CleanHistoryFormat::dateFromText(*dateText);
    if (!date)
        return Error{QStringLiteral("\"date\" is not an ISO 8601 date: ") + *dateText};
    operation.date = *date;

    if (!object.contains(QStringLiteral("records")))
        return missing(QStringLiteral("records"));
    const QJsonValue records = object.value(QStringLiteral("records"));
    if (!records.isArray())
        return wrongType(QStringLiteral("records"), "an array");
    const QJsonArray recordArray = records.toArray();
    operation.records.reserve(recordArray.size());
    for (qsizetype i = 0; i < recordArray.size(); ++i) {
        auto record = CleanRecord::fromJson(recordArray.at(i));
        // The index counts from 0, so a fault in the first record is reported under records[0].
        if (!record)
            return Error{keyed(QStringLiteral("records[%1]").arg(i), record.error())};
        operation.records.append(std::move(record).value());
    }

    const auto bytes = requiredInteger(object, QStringLiteral("bytes"));
    if (!bytes)
        return Error{bytes.error()};
    operation.bytes = *bytes;
    return operation;
}

// Combines each field in a fixed order. An absent optional text hashes like an empty one, which is
// allowed because unequal values may share a hash.
size_t qHash(const CleanRecord &record, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, record.id);
    seed = combine(seed, record.originalPath);
    seed = combine(seed, record.trashedPath.value_or(QString()));
    seed = combine(seed, record.size);
    seed = combine(seed, record.ruleID);
    seed = combine(seed, record.category);
    seed = combine(seed, record.state);
    seed = combine(seed, record.restoredPath.value_or(QString()));
    seed = combine(seed, record.failureReason.value_or(QString()));
    // Maps the three possible states to separate numbers: absent to -1, false to 0 and true to 1.
    seed = combine(seed, record.failureTargetMissing ? int(*record.failureTargetMissing) : -1);
    seed = combine(seed, record.ruleTitle.value_or(QString()));
    seed = combine(seed, record.displayName.value_or(QString()));
    return seed;
}

size_t qHash(const CleanOperation &operation, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, operation.id);
    seed = combine(seed, operation.date);
    // The seed is passed through the records in turn, so their order affects the hash.
    for (const CleanRecord &record : operation.records)
        seed = combine(seed, record);
    seed = combine(seed, operation.bytes);
    return seed;
}

namespace CleanHistoryFormat {

std::optional<QString> dateText(const QDateTime &date)
{
    if (!date.isValid())
        return std::nullopt;
    // The year is tested after the conversion because the text is in UTC: 9999-12-31T23:30 at an
    // offset of -01:00 falls in year 10000 and gives nothing.
    const QDateTime utc = date.toUTC();
    const int year = utc.date().year();
    if (year < 1 || year > 9999)
        return std::nullopt;
    // The C locale keeps the text independent of the user's language. Fractions of a second are
    // not written, so a time with milliseconds comes back as the whole second.
    return QLocale::c().toString(utc, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> dateFromText(QStringView text)
{
    // Groups 1 to 6 hold date and time, 7 the optional fraction, 8 the Z, and 9 to 11 the sign,
    // hours and minutes of an offset. A zone is required, so text without one is refused.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?(?:(Z)|([+-])(\\d{2}):(\\d{2}))$"));
    const auto match = pattern.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const QDate day(number(1), number(2), number(3));
    int milliseconds = 0;
    // Keeps three digits and fills up with zeros on the right: "5" becomes 500 and "123456"
    // becomes 123. Without the filling, ".5" would count as 5 milliseconds.
    if (match.hasCaptured(7))
        milliseconds = match.capturedView(7).left(3).toString().leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(number(4), number(5), number(6), milliseconds);
    // The pattern checks only digits, so impossible values are caught here, such as 30 February or
    // hour 24.
    if (number(1) < 1 || !day.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    // Without a Z the pattern guarantees that the sign, hours and minutes were captured.
    if (!match.hasCaptured(8)) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // In seconds: +08:00 gives 28800. It is subtracted below, so 10:00+08:00 becomes 02:00
        // UTC.
        offset = (hours * 60 + minutes) * 60;
        if (match.capturedView(9) == QLatin1String("-"))
            offset = -offset;
    }
    // An offset can carry a date past the years that can be written again: it is held at the
    // first or last writable second, so one such date never makes the history unwritable.
    static const QDateTime first(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    const QDateTime date = QDateTime(day, time, Qt::UTC).addSecs(-offset);
    return std::clamp(date, first, last);
}

// One operation that cannot be stored fails the whole call, so a caller never gets a text with
// entries silently left out.
Expected<QByteArray, QString> encode(const QList<CleanOperation> &operations)
{
    QJsonArray array;
    for (const CleanOperation &operation : operations) {
        const auto object = operation.toJson();
        if (!object)
            return Error{object.error()};
        array.append(*object);
    }
    // QJsonObject keeps its keys sorted and the indented form puts one member per line. A "/"
    // can only stand inside a string in JSON text, so escaping every one is exact.
    QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Indented);
    // The path "/tmp/a" is written as "\/tmp\/a", and a JSON parser reads both as the same string,
    // so decode needs no reverse step.
    text.replace('/', QByteArrayLiteral("\\/"));
    return text;
}

// Returns every operation or an error, never a partial list. An array without elements gives an
// empty list, while empty content is an error because it is not JSON.
Expected<QList<CleanOperation>, QString> decode(const QByteArray &content)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    // Tested before the array check, since a failed parse leaves a null document and the position
    // of the fault would be lost.
    if (parseError.error != QJsonParseError::NoError)
        return Error{QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset)};
    if (!document.isArray())
        return Error{QStringLiteral("not a JSON array")};
    const QJsonArray array = document.array();
    QList<CleanOperation> operations;
    operations.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto operation = CleanOperation::fromJson(array.at(i));
        if (!operation)
            return Error{keyed(QStringLiteral("[%1]").arg(i), operation.error())};
        operations.append(std::move(operation).value());
    }
    return operations;
}

} // namespace CleanHistoryFormat
