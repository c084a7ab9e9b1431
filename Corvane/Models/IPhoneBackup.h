#pragma once

#include "Platform/FileStat.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One local device backup: a folder below the backup root, named after the device.
struct IPhoneBackup
{
    QString id;         // the folder's name
    QString url;        // the folder's path as listed
    QString deviceName; // never empty
    std::optional<QString> model;
    std::optional<QString> osVersion;
    std::optional<QDateTime> lastBackup;
    qint64 bytes = 0; // allocated size of the folder
    bool isEncrypted = false;
    // The folder as the listing saw it (not followed); checked again before it moves.
    FileStat::Identity identity;

    bool operator==(const IPhoneBackup &) const = default;

    // The id as shown: whole below 11 characters, else its first and last four around "…".
    QString shortIdentifier() const;
};

// What a backup's Info.plist and Manifest.plist tell. Pure; any thread.
namespace IPhoneBackupMetadata {

struct Parsed
{
    QString deviceName;
    std::optional<QString> model;
    std::optional<QString> osVersion;
    std::optional<QDateTime> lastBackup;
    bool isEncrypted = false;

    bool operator==(const Parsed &) const = default;
};

// Absent or unreadable lists are empty maps; a value of another type than expected counts
// as absent. The only text it makes is the looked-up fallback name "未知设备".
Parsed parse(const QVariantMap &info, const QVariantMap &manifest);

// The marketing name of a product identifier (exact match), else the identifier itself.
QString productName(const QString &productType);

} // namespace IPhoneBackupMetadata

// Rules and orders over listed backups. Pure; any thread.
namespace IPhoneBackups {

// A backup last written more than this long ago (strictly) is stale.
inline constexpr qint64 staleSeconds = 2'592'000;
inline constexpr int staleDays = 30;

bool isStale(const IPhoneBackup &backup, const QDateTime &now);
// Stale, or not encrypted.
bool needsAttention(const IPhoneBackup &backup, const QDateTime &now);

// The listing's order: newest first, dated before undated, undated by device name as the
// file manager orders names.
bool scanOrder(const IPhoneBackup &a, const IPhoneBackup &b);
// Larger first, then newer (no date is the oldest).
bool sizeOrder(const IPhoneBackup &a, const IPhoneBackup &b);
// Newer first (no date is the oldest), then larger.
bool dateOrder(const IPhoneBackup &a, const IPhoneBackup &b);
// Larger first, then by id in plain text order.
bool sizeThenIdOrder(const IPhoneBackup &a, const IPhoneBackup &b);

// Sums saturate.
qint64 totalBytes(const QList<IPhoneBackup> &backups);
int encryptedCount(const QList<IPhoneBackup> &backups);
std::optional<QDateTime> latestBackupDate(const QList<IPhoneBackup> &backups);
// Distinct device names (exact text).
int deviceCount(const QList<IPhoneBackup> &backups);

// The share of `bytes` in `total` in whole percent, halves away from zero; 0 when the total
// is under 1.
qint64 sharePercent(qint64 bytes, qint64 total);
// "N%" (not looked up).
QString shareText(qint64 bytes, qint64 total);

} // namespace IPhoneBackups
