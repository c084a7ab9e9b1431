/*
 * Turns the property lists of a device backup into display metadata, and ranks and sums listed
 * backups. Parsing reads each value through typed helpers that treat an absent key and a wrong
 * type alike, then applies fallbacks between the two maps. The orderings share one date comparison
 * in which a missing date is the oldest. Everything works on its arguments alone, so no call
 * depends on an earlier one.
 */
#include "Models/IPhoneBackup.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextCompare.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <cmath>
#include <utility>

namespace {

// The value of `key` when it has the wanted type; nothing for an empty map.
std::optional<QString> stringValue(const QVariantMap &map, const char *key)
{
    if (map.isEmpty())
        return std::nullopt;
    const QVariant value = map.value(QString::fromLatin1(key));
    // The type is checked first because toString() would also convert numbers and other types. A
    // missing key gives an invalid QVariant, which fails the same check.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> dateValue(const QVariantMap &map, const char *key)
{
    if (map.isEmpty())
        return std::nullopt;
    const QVariant value = map.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime();
}

std::optional<bool> boolValue(const QVariantMap &map, const char *key)
{
    if (map.isEmpty())
        return std::nullopt;
    const QVariant value = map.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// Text of only whitespace counts as absent, so callers' fallbacks apply to it too.
std::optional<QString> trimmedText(const QVariantMap &map, const char *key)
{
    const auto text = stringValue(map, key);
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A missing date sorts as the oldest.
int compareDates(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    // Positive means `a` is newer, so the newest-first orders test for a result above 0.
    if (a && b)
        return *a < *b ? -1 : (*b < *a ? 1 : 0);
    if (a)
        return 1;
    if (b)
        return -1;
    return 0;
}

// Collects the end position of each user-visible character, in UTF-16 units. The finder starts at
// 0 and returns -1 when done, so empty text gives an empty list.
QList<int> graphemeBoundaries(const QString &text)
{
    QList<int> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        bounds.append(int(at));
    return bounds;
}

} // namespace

QString IPhoneBackup::shortIdentifier() const
{
    // Cutting at grapheme ends keeps surrogate pairs and combining marks whole.
    const QList<int> ends = graphemeBoundaries(id);
    if (ends.size() < 11)
        return id;
    const int headEnd = ends.at(3);
    // The end of the fifth character from the back is where the last four begin. For
    // "00008110-001A", 13 ends, ends.at(8) is 9 and the result is "0000…001A".
    const int tailStart = ends.at(ends.size() - 5);
    return id.left(headEnd) + QChar(0x2026) + id.mid(tailStart);
}

namespace IPhoneBackupMetadata {

Parsed parse(const QVariantMap &info, const QVariantMap &manifest)
{
    Parsed parsed;
    parsed.deviceName = trimmedText(info, "Device Name").value_or(localizedText(QStringLiteral("未知设备")));
    if (const auto product = trimmedText(info, "Product Type"))
        parsed.model = productName(*product);
    parsed.osVersion = trimmedText(info, "Product Version");
    // The Info date wins; the manifest's is used only when that one is absent, of another type or
    // invalid.
    parsed.lastBackup = dateValue(info, "Last Backup Date");
    if (!parsed.lastBackup)
        parsed.lastBackup = dateValue(manifest, "Date");
    // Here the manifest comes first. The test below asks whether a value was found, not whether it
    // is true, so a manifest's false is not overridden by Info. With neither, the backup counts as
    // unencrypted.
    auto encrypted = boolValue(manifest, "IsEncrypted");
    if (!encrypted)
        encrypted = boolValue(info, "IsEncrypted");
    parsed.isEncrypted = encrypted.value_or(false);
    return parsed;
}

QString productName(const QString &productType)
{
    static const std::pair<const char *, const char *> table[] = {
        {"iPhone17,1", "iPhone 16 Pro"},  {"iPhone17,2", "iPhone 16 Pro Max"},
        {"iPhone17,3", "iPhone 16"},      {"iPhone17,4", "iPhone 16 Plus"},
        {"iPhone16,1", "iPhone 15 Pro"},  {"iPhone16,2", "iPhone 15 Pro Max"},
        {"iPhone15,4", "iPhone 15"},      {"iPhone15,5", "iPhone 15 Plus"},
        {"iPhone15,2", "iPhone 14 Pro"},  {"iPhone15,3", "iPhone 14 Pro Max"},
        {"iPhone14,7", "iPhone 14"},      {"iPhone14,8", "iPhone 14 Plus"},
        {"iPhone14,2", "iPhone 13 Pro"},  {"iPhone14,3", "iPhone 13 Pro Max"},
        {"iPhone14,5", "iPhone 13 mini"}, {"iPhone14,6", "iPhone SE (3rd generation)"},
    };
    for (const auto &[type, name] : table) {
        if (productType == QLatin1String(type))
            return QString::fromLatin1(name);
    }
    // An unlisted identifier is still shown, as it stands. The numbers cannot be used to derive a
    // name: "iPhone15,2" is an iPhone 14 Pro.
    return productType;
}

} // namespace IPhoneBackupMetadata

namespace IPhoneBackups {

bool isStale(const IPhoneBackup &backup, const QDateTime &now)
{
    // An undated backup is never stale. At exactly 2592000 seconds, 30 days of 86400, a backup is
    // not yet stale; one second more makes it so.
    return backup.lastBackup && backup.lastBackup->secsTo(now) > staleSeconds;
}

bool needsAttention(const IPhoneBackup &backup, const QDateTime &now)
{
    return isStale(backup, now) || !backup.isEncrypted;
}

bool scanOrder(const IPhoneBackup &a, const IPhoneBackup &b)
{
    // One date is enough to decide, since the dated backup goes first. Names count only when both
    // dates are missing; equal dates leave the two equivalent.
    if (a.lastBackup || b.lastBackup)
        return compareDates(a.lastBackup, b.lastBackup) > 0;
    return localizedStandardLess(a.deviceName, b.deviceName);
}

bool sizeOrder(const IPhoneBackup &a, const IPhoneBackup &b)
{
    if (a.bytes != b.bytes)
        return a.bytes > b.bytes;
    return compareDates(a.lastBackup, b.lastBackup) > 0;
}

bool dateOrder(const IPhoneBackup &a, const IPhoneBackup &b)
{
    if (const int dates = compareDates(a.lastBackup, b.lastBackup))
        return dates > 0;
    return a.bytes > b.bytes;
}

bool sizeThenIdOrder(const IPhoneBackup &a, const IPhoneBackup &b)
{
    if (a.bytes != b.bytes)
        return a.bytes > b.bytes;
    // Distinct ids settle equal sizes, so the result does not depend on the input order.
    return a.id < b.id;
}

qint64 totalBytes(const QList<IPhoneBackup> &backups)
{
    qint64 sum = 0;
    for (const IPhoneBackup &backup : backups)
        sum = saturatingAdd(sum, backup.bytes);
    return sum;
}

int encryptedCount(const QList<IPhoneBackup> &backups)
{
    int count = 0;
    for (const IPhoneBackup &backup : backups)
        count += backup.isEncrypted ? 1 : 0;
    return count;
}

// Undated backups are skipped; an empty list or one without dates gives nothing.
std::optional<QDateTime> latestBackupDate(const QList<IPhoneBackup> &backups)
{
    std::optional<QDateTime> latest;
    for (const IPhoneBackup &backup : backups) {
        if (backup.lastBackup && (!latest || *latest < *backup.lastBackup))
            latest = backup.lastBackup;
    }
    return latest;
}

// Devices that share a name count once, as do several backups of one device.
int deviceCount(const QList<IPhoneBackup> &backups)
{
    QSet<QString> names;
    for (const IPhoneBackup &backup : backups)
        names.insert(backup.deviceName);
    return int(names.size());
}

qint64 sharePercent(qint64 bytes, qint64 total)
{
    // Also prevents a division by zero for an empty total.
    if (total < 1)
        return 0;
    // Each share is rounded on its own, so shares need not add up to 100: three equal parts give
    // 33 each. 1 of 8 is 12.5 and becomes 13.
    return qint64(std::round(double(bytes) / double(total) * 100.0));
}

QString shareText(qint64 bytes, qint64 total)
{
    return QString::number(sharePercent(bytes, total)) + QLatin1Char('%');
}

} // namespace IPhoneBackups
