/*
 * Assembles small device backup folders for tests out of property list text and one data file.
 * makeBackup joins key and value fragments from plistString, plistDate and plistBool, wraps each
 * set as an XML or binary list, and passes the bytes to backupWrite, which makes missing folders.
 * The binary form is parsed from the XML form, so both start from the same text. No state is kept
 * between calls.
 */
#include "support/IPhoneBackupFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <plist/plist.h>

#include <cstdlib>

QByteArray backupXmlPlist(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>"
           + entries + "</dict></plist>\n";
}

QByteArray backupBinaryPlist(const QByteArray &entries)
{
    const QByteArray xml = backupXmlPlist(entries);
    // Starting from null lets the check below recognise a list that could not be parsed.
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    if (!root)
        return {};
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    // The length is passed because binary lists contain zero bytes. QByteArray makes its own copy,
    // so the library's buffer can be freed right after.
    QByteArray out(bytes, qsizetype(length));
    std::free(bytes);
    return out;
}

QByteArray plistString(const char *key, const QString &value)
{
    // Only the value is escaped: "A&B" is stored as "A&amp;B". The key goes in as it stands and
    // must already be valid XML text.
    return "<key>" + QByteArray(key) + "</key><string>" + value.toHtmlEscaped().toUtf8() + "</string>";
}

QByteArray plistDate(const char *key, const QDateTime &value)
{
    // The Z in the format is literal text, so the conversion to UTC has to come first: 10:00 at
    // +02:00 is written as 08:00:00Z.
    return "<key>" + QByteArray(key) + "</key><date>"
           + value.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1() + "</date>";
}

QByteArray plistBool(const char *key, bool value)
{
    return "<key>" + QByteArray(key) + "</key>" + (value ? "<true/>" : "<false/>");
}

bool backupWrite(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool makeBackup(const QString &root, const QString &id, const BackupFixture &fixture)
{
    const QString folder = root + QLatin1Char('/') + id;
    QByteArray info;
    if (!fixture.deviceName.isEmpty())
        info += plistString("Device Name", fixture.deviceName);
    if (!fixture.productType.isEmpty())
        info += plistString("Product Type", fixture.productType);
    if (!fixture.productVersion.isEmpty())
        info += plistString("Product Version", fixture.productVersion);
    if (fixture.lastBackup)
        info += plistDate("Last Backup Date", *fixture.lastBackup);
    info += plistString("Unique Identifier", id);
    QByteArray manifest = plistString("Version", QStringLiteral("10.0"));
    // An unset option leaves the key out altogether, which a reader can tell apart from an
    // explicit false.
    if (fixture.encrypted)
        manifest += plistBool("IsEncrypted", *fixture.encrypted);
    const QByteArray status =
        plistBool("IsFullBackup", false) + plistString("SnapshotState", QStringLiteral("finished"));
    const auto encode = [&](const QByteArray &entries) {
        return fixture.binary ? backupBinaryPlist(entries) : backupXmlPlist(entries);
    };
    // Writing stops at the first failure, and files already written stay in the folder.
    return backupWrite(folder + QStringLiteral("/Info.plist"), encode(info))
           && backupWrite(folder + QStringLiteral("/Manifest.plist"), encode(manifest))
           && backupWrite(folder + QStringLiteral("/Status.plist"), encode(status))
           && backupWrite(folder + QStringLiteral("/3d/3d0d7e5fb2ce288813306e4d4636395e047a3d28"),
                          QByteArray(fixture.payloadBytes, 'x'));
}
