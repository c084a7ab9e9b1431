/*
 * Stores the last duplicate search as JSON and turns it back into items that can be shown without
 * a new search. On the way out, save maps each item to a row, encodes the rows and writes the
 * file; on the way back, load reads, decodes, drops rows whose files are gone and builds new
 * items. Decoding is all or nothing: one bad row rejects the file, except that a malformed
 * fingerprint merely reads as absent. Nothing is held in memory between calls, so the file is the
 * only state, and adoptLegacyFile has to run before load for an old result to be found.
 */
#include "Services/DuplicateResultCache.h"

#include "Platform/FileIO.h"
#include "Foundation/JsonValues.h"
#include "Platform/AppSupport.h"
#include "Platform/Paths.h"
#include "Foundation/Localization.h"
#include "Platform/NativePath.h"

#include <QLocale>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// At most a few hundred rows are kept; a file far past that is not read.
constexpr qint64 maximumFileBytes = 64 * 1024 * 1024;

// The writer and the reader share these names. Renaming a required one makes existing files fail
// to decode; renaming an optional one silently drops its value from them.
const QString savedAtKey = QStringLiteral("savedAt");
const QString itemsKey = QStringLiteral("items");
const QString pathKey = QStringLiteral("path");
const QString sizeKey = QStringLiteral("size");
const QString modifiedKey = QStringLiteral("modified");
const QString relatedPathKey = QStringLiteral("relatedPath");
const QString foundAsKey = QStringLiteral("foundAs");
const QString relatedFoundAsKey = QStringLiteral("relatedFoundAs");

// {"device": "<decimal>", "inode": "<decimal>", "size": n, "modifiedMs": n (optional)}.
QJsonObject fingerprintObject(const FileFingerprint &print)
{
    // Device and inode go out as decimal text because a JSON number handled as a double is exact
    // only up to 2^53: 9007199254740993 would come back as 9007199254740992, and the fingerprint
    // would name another file.
    QJsonObject object{{QStringLiteral("device"), QString::number(print.device)},
                       {QStringLiteral("inode"), QString::number(print.inode)},
                       {QStringLiteral("size"), print.size}};
    // Milliseconds are kept here, finer than the whole seconds of the row's own "modified" date.
    if (print.modified)
        object.insert(QStringLiteral("modifiedMs"), print.modified->toMSecsSinceEpoch());
    return object;
}

// Gives nothing for any malformed part, never a half-filled fingerprint.
std::optional<FileFingerprint> fingerprintFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    bool deviceOK = false;
    bool inodeOK = false;
    FileFingerprint print;
    // A missing or non-text value becomes an empty string here, which fails the conversion and
    // clears the flag, so no separate type check is needed.
    print.device = object.value(QStringLiteral("device")).toString().toULongLong(&deviceOK);
    print.inode = object.value(QStringLiteral("inode")).toString().toULongLong(&inodeOK);
    const auto size = JsonValues::integer(object.value(QStringLiteral("size")));
    if (!deviceOK || !inodeOK || !size)
        return std::nullopt;
    print.size = *size;
    const QJsonValue modified = object.value(QStringLiteral("modifiedMs"));
    // An absent time is fine, but one that is present and unreadable rejects the whole fingerprint
    // instead of passing as a file without a date.
    if (!modified.isUndefined()) {
        const auto ms = JsonValues::integer(modified);
        if (!ms)
            return std::nullopt;
        print.modified = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    }
    return print;
}
const QString relatedCountKey = QStringLiteral("relatedCount");
const QString displayNameKey = QStringLiteral("displayName");

// Converts to UTC first, since the "Z" is appended as plain text, and drops fractions:
// 10:00:00.750 at +02:00 becomes "08:00:00Z". A date read back can therefore be up to a second
// earlier than the one saved.
QString dateText(const QDateTime &date)
{
    return QLocale::c().toString(date.toUTC(), QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

// Internet date and time with whole seconds and "Z" or an offset.
std::optional<QDateTime> dateFrom(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // Compiled once and reused for every date. The colon in the offset is optional, so "+02:00"
    // and "+0200" both match.
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(Z|[+-]\d{2}:?\d{2})$)"));
    const auto match = form.match(value.toString());
    if (!match.hasMatch())
        return std::nullopt;
    // Read as a UTC time, never as a local one: a local reading would refuse times that fall
    // in a daylight-saving gap here.
    const QString text = match.captured(1);
    // The pattern checks digits only, so 2023-02-30 or 25:00:00 gets this far and is refused by
    // the validity test. Characters 0 to 9 are the day, 10 is the "T", and the time starts at 11.
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime utc(day, time, Qt::UTC);
    const QString zone = match.captured(2);
    int offsetSeconds = 0;
    if (zone != QLatin1String("Z")) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.mid(2, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // For "+05:30" this is (5 * 60 + 30) * 60 = 19800 seconds.
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    // Local time is UTC plus the offset, so the offset is taken away: 12:00:00+05:30 becomes
    // 06:30:00 UTC.
    return utc.addSecs(-offsetSeconds);
}

// The two layers mean different things: an empty outer value is a wrong type and fails the row,
// while an empty inner value means the key is absent or null, which is allowed.
std::optional<std::optional<QString>> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

// Any nothing returned from here makes decode refuse the entire file. An absent or null "modified"
// leaves the date unset, but a date that does not parse fails the row.
std::optional<DuplicateResultCache::Row> rowFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    DuplicateResultCache::Row row;
    const QJsonValue path = object.value(pathKey);
    if (!path.isString())
        return std::nullopt;
    row.path = path.toString();
    const auto size = JsonValues::integer(object.value(sizeKey));
    const auto relatedCount = JsonValues::integer(object.value(relatedCountKey));
    if (!size || !relatedCount)
        return std::nullopt;
    row.size = *size;
    row.relatedCount = *relatedCount;
    const QJsonValue modified = object.value(modifiedKey);
    if (!modified.isUndefined() && !modified.isNull()) {
        row.modified = dateFrom(modified);
        if (!row.modified)
            return std::nullopt;
    }
    const auto relatedPath = optionalText(object, relatedPathKey);
    const auto displayName = optionalText(object, displayNameKey);
    if (!relatedPath || !displayName)
        return std::nullopt;
    row.relatedPath = *relatedPath;
    row.displayName = *displayName;
    // Unlike the fields above, a fingerprint that cannot be read does not fail the row.
    row.foundAs = fingerprintFrom(object.value(foundAsKey));
    row.relatedFoundAs = fingerprintFrom(object.value(relatedFoundAsKey));
    return row;
}

// Something is there once links are followed.
bool existsFollowingLinks(const QString &path)
{
    struct stat info
    { };
    // Every stat failure counts as not there, including a dangling link or a folder that may not
    // be searched, so load leaves such rows out.
    return !path.isEmpty() && ::stat(NativePath::encode(path).constData(), &info) == 0;
}

} // namespace

namespace DuplicateResultCache {

QString defaultFileURL()
{
    return Paths::join(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                       QStringLiteral("Corvane/duplicate-results.json"));
}

QString legacyFileURL()
{
    return Paths::join(AppSupport::folder(), QStringLiteral("duplicate-results.json"));
}

void adoptLegacyFile(const QString &legacyFileURL, const QString &fileURL)
{
    const QByteArray legacy = NativePath::encode(legacyFileURL);
    struct stat info = {};
    // Equal paths must stop here, or the unlink at the end would delete the current result. lstat
    // looks at a link itself, so a link is removed without touching its target.
    if (legacyFileURL.isEmpty() || legacyFileURL == fileURL || ::lstat(legacy.constData(), &info) != 0
        || S_ISDIR(info.st_mode))
        return;
    struct stat current = {};
    // Copies only when nothing at all stands at the new place; even a dangling link there counts
    // as something, because lstat does not follow it.
    if (S_ISREG(info.st_mode) && ::lstat(NativePath::encode(fileURL).constData(), &current) != 0) {
        if (const auto data = FileIO::readAll(legacyFileURL, maximumFileBytes)) {
            AppSupport::makePath(Paths::parent(fileURL));
            // Not taken over: the old result is only a cache, so it goes all the same.
            (void)FileIO::writeAtomically(fileURL, data.value());
        }
    }
    ::unlink(legacy.constData());
}

bool disabledByEnvironment()
{
    return qEnvironmentVariableIsSet("XCTestConfigurationFilePath");
}

Row rowFor(const JunkItem &item)
{
    // Filled by position, so the order must match the fields of Row. Several neighbours share a
    // type, such as the two fingerprints, and swapping them would still compile.
    return Row{item.url,          item.allocatedSize, item.lastModified, item.relatedPath,
               item.relatedCount, item.displayName,   item.foundAs,      item.relatedFoundAs};
}

// Ids are not stored, so an item gets a different one on every load and cannot be matched by id
// with the item that was saved.
JunkItem itemFor(const Row &row)
{
    JunkItem item;
    item.id = QUuid::createUuid();
    item.url = row.path;
    item.category = JunkCategory::duplicate;
    // Category, rule and risk repeat what DuplicateScanner::itemsForSets sets; change them
    // together, or restored items will differ from freshly found ones.
    item.ruleID = QStringLiteral("user.duplicates");
    item.ruleTitle = QStringLiteral("重复文件");
    item.kind = ItemKind::file;
    item.allocatedSize = row.size;
    item.lastModified = row.modified;
    item.risk = Risk::caution;
    // The row holds no texts, so they are looked up when the result is loaded, not when it was
    // saved.
    item.reason = localizedText(QStringLiteral("与保留文件内容相同。"));
    item.consequence = localizedText(QStringLiteral("删除的是重复副本；保留文件不受影响。"));
    item.relatedPath = row.relatedPath;
    item.relatedCount = row.relatedCount;
    item.displayName = row.displayName;
    item.foundAs = row.foundAs;
    item.relatedFoundAs = row.relatedFoundAs;
    return item;
}

QByteArray encode(const Contents &contents)
{
    QJsonArray rows;
    for (const Row &row : contents.items) {
        // These three keys are written for every row because rowFrom requires them; the optional
        // ones below are left out when unset, not written as null.
        QJsonObject object{{pathKey, row.path}, {sizeKey, row.size}, {relatedCountKey, row.relatedCount}};
        if (row.modified)
            object.insert(modifiedKey, dateText(*row.modified));
        if (row.relatedPath)
            object.insert(relatedPathKey, *row.relatedPath);
        if (row.displayName)
            object.insert(displayNameKey, *row.displayName);
        if (row.foundAs)
            object.insert(foundAsKey, fingerprintObject(*row.foundAs));
        if (row.relatedFoundAs)
            object.insert(relatedFoundAsKey, fingerprintObject(*row.relatedFoundAs));
        rows.append(object);
    }
    const QJsonObject root{{savedAtKey, dateText(contents.savedAt)}, {itemsKey, rows}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<Contents> decode(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const auto savedAt = dateFrom(root.value(savedAtKey));
    const QJsonValue items = root.value(itemsKey);
    // An empty "items" array is valid and yields contents without rows, which differs from the
    // nothing returned for a bad file.
    if (!savedAt || !items.isArray())
        return std::nullopt;
    Contents contents;
    contents.savedAt = *savedAt;
    for (const QJsonValue &value : items.toArray()) {
        auto row = rowFrom(value);
        if (!row)
            return std::nullopt;
        contents.items.append(*row);
    }
    return contents;
}

bool save(const QString &fileURL, const QList<JunkItem> &items, const QDateTime &savedAt)
{
    Contents contents;
    contents.savedAt = savedAt;
    for (const JunkItem &item : items)
        contents.items.append(rowFor(item));
    const QByteArray data = encode(contents);
    AppSupport::makePath(Paths::parent(fileURL));
    // writeAtomically yields a value on failure, so its absence means success.
    return !FileIO::writeAtomically(fileURL, data);
}

std::optional<QList<JunkItem>> load(const QString &fileURL)
{
    const auto data = FileIO::readAll(fileURL, maximumFileBytes);
    if (!data)
        return std::nullopt;
    const auto contents = decode(data.value());
    if (!contents)
        return std::nullopt;
    QList<JunkItem> items;
    // Filtering happens on each load and does not rewrite the file, so a row left out now returns
    // if its files do. Only existence is checked; the fingerprints are passed on in the items
    // uncompared.
    for (const Row &row : contents->items) {
        if (!existsFollowingLinks(row.path))
            continue;
        // A copy whose kept file is gone would be the last one left: never offer it again.
        if (row.relatedPath && !existsFollowingLinks(*row.relatedPath))
            continue;
        items.append(itemFor(row));
    }
    return items;
}

} // namespace DuplicateResultCache
