#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Fixture device backups: folders with Info.plist, Manifest.plist and Status.plist made from
// the keys a real backup carries.

// An XML property list whose top-level dictionary holds `entries` (already XML: <key>…</key>
// followed by a value element).
QByteArray backupXmlPlist(const QByteArray &entries);
// The same list in the binary format (libplist); empty when it cannot be converted.
QByteArray backupBinaryPlist(const QByteArray &entries);

// "<key>K</key><string>V</string>", "<key>K</key><date>…</date>" (UTC, seconds),
// "<key>K</key><true/>" or "<false/>".
QByteArray plistString(const char *key, const QString &value);
QByteArray plistDate(const char *key, const QDateTime &value);
QByteArray plistBool(const char *key, bool value);

// Writes a file, creating its folders; false on failure.
bool backupWrite(const QString &path, const QByteArray &bytes);

struct BackupFixture
{
    QString deviceName;
    QString productType;
    QString productVersion;
    std::optional<QDateTime> lastBackup;
    std::optional<bool> encrypted;
    bool binary = false;
    qint64 payloadBytes = 4096; // one data file of that many bytes
};

// A backup folder `root/id` with Info.plist, Manifest.plist, Status.plist and one data file.
bool makeBackup(const QString &root, const QString &id, const BackupFixture &fixture);
