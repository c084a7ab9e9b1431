/*
 * Lists snapshots by running snapper and deletes one of them through pkexec, and it also reads a
 * property-list form of such a listing. listSnapshots fetches the configurations, lists them one
 * by one, joins the results and sorts them newest first; a failure on the way fails the whole
 * listing instead of shortening it. deleteSnapshot makes a fresh listing, has deletionTarget find
 * the shown snapshot in it and builds the command from the record found there. The tools and
 * file-system queries come in through Environment, and no state is kept between calls.
 */
#include "Services/TimeMachineSnapshotService.h"

#include "Platform/PropertyList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace TimeMachineSnapshotService {

namespace {

using Error = TimeMachineSnapshotError;
using Kind = Error::Kind;

Unexpected<Error> failure(Kind kind, QString diagnostics = {}, Error::ReadCause cause = Error::ReadCause::failed)
{
    return Unexpected{Error{kind, std::move(diagnostics), cause}};
}

// Accepts the numbers 1 and 1.0 beside a real boolean. A missing key gives an invalid QVariant and
// is false, and so is the text "true".
bool isTrue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() == 1;
    case QMetaType::Double:
        return value.toDouble() == 1.0;
    default:
        return false;
    }
}

// Goes through text so that integers and doubles meet the same test. The double 12345.0 prints as
// "12345" and passes; 1.5 keeps its point, -3 its minus sign and 1e20 becomes "1e+20", and these
// are refused.
std::optional<quint64> transactionID(const QVariant &value)
{
    QString text;
    if (value.typeId() == QMetaType::LongLong)
        text = QString::number(value.toLongLong());
    else if (value.typeId() == QMetaType::Double)
        text = QString::number(value.toDouble(), 'g', 17);
    else
        return std::nullopt;
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint64 number = text.toULongLong(&ok);
    // Zero is treated as having no id.
    if (!ok || number == 0)
        return std::nullopt;
    return number;
}

// For diagnostics only: the arguments are joined without quoting, so the text is not meant to be
// run.
QString label(const std::string &executable, const std::vector<std::string> &arguments)
{
    std::string text = executable;
    for (const std::string &argument : arguments)
        text += " " + argument;
    return QString::fromStdString(text);
}

// Limited to the two codes that say the program is not there. Other launch errors are reported as
// a general failure, not as a missing snapper.
bool launchMissing(const ProcessRunError &error)
{
    return error.kind == ProcessRunError::Kind::launch && (error.errorNumber == ENOENT || error.errorNumber == ENOTDIR);
}

// What a failed snapper run said, in its own (untranslated: LC_ALL=C) words. snapper reaches
// its daemon over the system bus: "Failure (dbus fatal exception)." when there is no bus,
// the bus's error name when snapperd cannot be started, "No permissions." when the
// configuration does not allow this account, "Unknown config." for a configuration that is
// gone.
Error::ReadCause causeOf(const ProcessRunResult &result)
{
    // Both streams are searched together, ignoring case. The groups below are tried in turn and
    // the first match decides, so a bus failure wins over a permission message in the same output.
    const QString said = QString::fromStdString(result.stderrText + "\n" + result.stdoutText);
    const auto says = [&](const char *text) { return said.contains(QLatin1String(text), Qt::CaseInsensitive); };
    for (const char *text :
         {"dbus fatal exception", "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NoServer",
          "org.freedesktop.DBus.Error.Spawn", "org.freedesktop.DBus.Error.NameHasNoOwner",
          "org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.Disconnected"}) {
        if (says(text))
            return Error::ReadCause::serviceUnavailable;
    }
    for (const char *text : {"No permissions.", "error.no_permissions", "org.freedesktop.DBus.Error.AccessDenied"}) {
        if (says(text))
            return Error::ReadCause::notPermitted;
    }
    for (const char *text : {"Unknown config.", "error.unknown_config"}) {
        if (says(text))
            return Error::ReadCause::noConfiguration;
    }
    return Error::ReadCause::failed;
}

// One snapper run: its standard output, or the listing's failure.
Expected<QByteArray, Error> runSnapper(const Environment &environment, const std::vector<std::string> &arguments)
{
    // Uses the bare name, not the path, so the diagnostics read the same wherever snapper is
    // installed.
    const QString command = label("snapper", arguments);
    if (environment.snapperPath.empty() || !environment.run)
        return failure(Kind::read, command + QStringLiteral("\nsnapper: not installed (no snapper on PATH)"),
                       Error::ReadCause::snapperMissing);
    // A busy timeline lists hundreds of snapshots at ~300 bytes each: far past the runner's
    // default cap.
    ProcessRunOptions options;
    options.maximumOutputBytes = 16 * 1024 * 1024;
    const ProcessRun ran = environment.run(environment.snapperPath, arguments, environment.listTimeoutSeconds, options);
    if (const auto *error = std::get_if<ProcessRunError>(&ran)) {
        const QString diagnostics = command + QLatin1Char('\n') + QString::fromStdString(error->description);
        // The path was found earlier, but the program may have gone since; that case gets the same
        // cause as never having been installed.
        return failure(Kind::read, diagnostics,
                       launchMissing(*error) ? Error::ReadCause::snapperMissing : Error::ReadCause::failed);
    }
    const auto &result = std::get<ProcessRunResult>(ran);
    const QString diagnostics = QString::fromStdString(processDiagnosticsText(command.toStdString(), result));
    // The time-out is tested first, since an unfinished run has no exit status worth interpreting.
    if (result.timedOut)
        return failure(Kind::timedOut, diagnostics);
    if (result.status != 0)
        return failure(Kind::read, diagnostics, causeOf(result));
    return QByteArray::fromStdString(result.stdoutText);
}

std::optional<QDateTime> snapperDate(const QString &text)
{
    // The text carries no time zone and is taken as UTC below, which holds because listSnapshots
    // passes "--utc" to snapper.
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})[ T]([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern checks the shape alone: "2024-02-30 10:00:00" matches it and is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

// A whole number from 0 to 2^53 (what a JSON number holds exactly).
std::optional<quint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Written as a negated comparison so that NaN is refused too. The range has to be checked
    // before the cast, which is undefined for a double that quint64 cannot hold.
    if (!(number >= 0) || number > 9007199254740992.0 || std::floor(number) != number)
        return std::nullopt;
    return quint64(number);
}

// Stands in for the UUID when the subvolume cannot be read. The same configuration, number and
// date give the same id in every listing, which is what lets deletionTarget find the snapshot
// again; a number used again at another time gets a different id. The line breaks keep the parts
// apart, so "a1" with 2 and "a" with 12 differ. Changing the namespace or the format changes the
// ids.
QUuid madeUpID(const SnapperConfig &config, quint64 number, const QDateTime &date)
{
    static const QUuid space(QStringLiteral("{6b1f3c2e-8d4a-5e0f-9c71-2a5d8e4b7f10}"));
    return QUuid::createUuidV5(space, (config.name + QLatin1Char('\n') + QString::number(number) + QLatin1Char('\n')
                                       + date.toString(Qt::ISODate))
                                          .toUtf8());
}

} // namespace

// --- The listing's rules

std::optional<QDateTime> snapshotDate(const QString &name, const QTimeZone &zone)
{
    static const QString prefix = QStringLiteral("com.apple.TimeMachine.");
    static const QString suffix = QStringLiteral(".local");
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return std::nullopt;
    QString stamp = name.mid(prefix.size());
    // Prefix and suffix can share a dot: "com.apple.TimeMachine.local" passes both tests above,
    // yet only "local" is left here, 5 characters against the suffix's 6. It becomes an empty
    // stamp, which the pattern refuses.
    stamp = stamp.size() < suffix.size() ? QString() : stamp.chopped(suffix.size());
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}$"));
    if (!form.match(stamp).hasMatch())
        return std::nullopt;
    // In "2024-03-10-143005" the year starts at 0, the month at 5 and the day at 8; the time has
    // no separators, so its parts start at 11, 13 and 15.
    const QDate date(stamp.mid(0, 4).toInt(), stamp.mid(5, 2).toInt(), stamp.mid(8, 2).toInt());
    const QTime time(stamp.mid(11, 2).toInt(), stamp.mid(13, 2).toInt(), stamp.mid(15, 2).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime moment(date, time, zone);
    if (!moment.isValid())
        return std::nullopt;
    // A time the zone skips comes back moved: the stamp must read the same again.
    if (moment.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd-HHmmss")) != stamp)
        return std::nullopt;
    return moment;
}

void sortNewestFirst(Snapshots &snapshots)
{
    // Equal dates are ordered by the id's text, so the result does not depend on the input order.
    // deletionTarget relies on the newest snapshot being first.
    std::stable_sort(snapshots.begin(), snapshots.end(),
                     [](const TimeMachineSnapshot &a, const TimeMachineSnapshot &b) {
                         if (a.date != b.date)
                             return a.date > b.date;
                         return a.id.toString(QUuid::WithoutBraces).toUpper()
                                < b.id.toString(QUuid::WithoutBraces).toUpper();
                     });
}

Listing parseSnapshotList(const QByteArray &output, const QTimeZone &zone)
{
    const std::optional<QVariantMap> root = PropertyList::parseDictionary(output);
    // An "Error" key fails the listing even if snapshots are given beside it.
    if (!root || root->contains(QStringLiteral("Error")))
        return failure(Kind::invalidData);
    const QVariant listed = root->value(QStringLiteral("Snapshots"));
    if (listed.typeId() != QMetaType::QVariantList)
        return failure(Kind::invalidData);
    static const QRegularExpression uuidForm(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    Snapshots kept;
    QSet<QUuid> seen;
    for (const QVariant &element : listed.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            return failure(Kind::invalidData);
        const QVariantMap entry = element.toMap();
        const QVariant name = entry.value(QStringLiteral("SnapshotName"));
        if (name.typeId() != QMetaType::QString)
            return failure(Kind::invalidData);
        const std::optional<QDateTime> date = snapshotDate(name.toString(), zone);
        // A name of another form belongs to some other kind of snapshot and is left out without an
        // error. This comes before the UUID is checked, so a malformed UUID in such an entry does
        // no harm.
        if (!date)
            continue;
        if (isTrue(entry.value(QStringLiteral("RootTo"))) || isTrue(entry.value(QStringLiteral("RevertTo"))))
            continue;
        const QVariant uuidText = entry.value(QStringLiteral("SnapshotUUID"));
        // The form is checked first because QUuid also reads other spellings, such as one with
        // braces, and turns unreadable text into a null id without an error.
        if (uuidText.typeId() != QMetaType::QString || !uuidForm.match(uuidText.toString()).hasMatch())
            return failure(Kind::invalidData);
        const QUuid id(uuidText.toString());
        // The id is what a snapshot is later found by, so a repeated one makes the whole listing
        // invalid.
        if (seen.contains(id))
            return failure(Kind::invalidData);
        seen.insert(id);
        TimeMachineSnapshot snapshot;
        snapshot.id = id;
        snapshot.name = name.toString();
        snapshot.date = *date;
        // A missing or unusable value leaves the transaction id empty; the entry is kept.
        snapshot.transactionID = transactionID(entry.value(QStringLiteral("SnapshotXID")));
        kept.append(snapshot);
    }
    sortNewestFirst(kept);
    return kept;
}

// Finds the snapshot the user saw in a listing made just now. Id, name and date must agree, and
// the record returned is the fresh one, so what follows does not rest on old data. `fresh` must be
// sorted newest first, because its first element is the one refused below.
Expected<TimeMachineSnapshot, TimeMachineSnapshotError> deletionTarget(const TimeMachineSnapshot &shown,
                                                                       const Snapshots &fresh)
{
    for (const TimeMachineSnapshot &record : fresh) {
        if (record.id != shown.id || record.name != shown.name || record.date != shown.date)
            continue;
        // The newest snapshot is not given out for deletion. first() is valid here, since the loop
        // has found an element.
        if (fresh.first().id == shown.id)
            return failure(Kind::changed);
        return record;
    }
    // A snapshot that is gone gives the same answer as one that no longer matches.
    return failure(Kind::changed);
}

// --- snapper

bool validConfigName(const QString &name)
{
    // The name becomes the argument after "-c", where a leading '-' could be read as an option.
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')) || name.contains(QLatin1Char('/')))
        return false;
    // The argument holds the name's UTF-8 bytes: a name that does not come back from them
    // unchanged (a lone surrogate becomes U+FFFD) would name another configuration.
    if (QString::fromUtf8(name.toUtf8()) != name)
        return false;
    // Refusing white space also keeps line breaks out, which madeUpID uses to separate its parts.
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

// Strict as a whole: one entry with a missing field or an unusable name fails the result, so no
// configuration is dropped unnoticed.
Expected<QList<SnapperConfig>, TimeMachineSnapshotError> parseSnapperConfigs(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(Kind::invalidData);
    const QJsonValue configs = document.object().value(QStringLiteral("configs"));
    if (!configs.isArray())
        return failure(Kind::invalidData);
    QList<SnapperConfig> out;
    for (const QJsonValue &value : configs.toArray()) {
        // toObject gives an empty object for a value that is not one, so the isObject test can
        // wait for the common check below.
        const QJsonObject object = value.toObject();
        const QJsonValue name = object.value(QStringLiteral("config"));
        const QJsonValue subvolume = object.value(QStringLiteral("subvolume"));
        if (!value.isObject() || !name.isString() || !subvolume.isString() || !validConfigName(name.toString()))
            return failure(Kind::invalidData);
        out.append({name.toString(), subvolume.toString()});
    }
    return out;
}

// Turns the listing of one configuration into snapshots, in snapper's order; sorting is left to
// listSnapshots, after the configurations are joined. `subvolume` may be an empty function, and
// then the ids are made up. With `includeSizes` false the size fields are not touched.
Listing parseSnapperList(const QByteArray &json, const SnapperConfig &config,
                         const std::function<std::optional<BtrfsSubvolumeInfo>(const QString &path)> &subvolume,
                         bool includeSizes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(Kind::invalidData);
    // The array is stored under the configuration's name, so output for another configuration
    // fails here.
    const QJsonValue listed = document.object().value(config.name);
    if (!listed.isArray())
        return failure(Kind::invalidData);
    // Dropping the trailing slashes avoids doubled ones in the folder path: "/home/" leads to
    // "/home/.snapshots/5/snapshot". The root "/" becomes empty and leads to
    // "/.snapshots/5/snapshot".
    QString volume = config.subvolume;
    while (volume.endsWith(QLatin1Char('/')))
        volume.chop(1);
    Snapshots out;
    for (const QJsonValue &value : listed.toArray()) {
        if (!value.isObject())
            return failure(Kind::invalidData);
        const QJsonObject entry = value.toObject();
        const std::optional<quint64> number = wholeNumber(entry.value(QStringLiteral("number")));
        if (!number)
            return failure(Kind::invalidData);
        // Passed over before its date is read, so this entry needs no valid one.
        if (*number == 0)
            continue; // the live volume
        const QJsonValue dateText = entry.value(QStringLiteral("date"));
        const std::optional<QDateTime> date = dateText.isString() ? snapperDate(dateText.toString()) : std::nullopt;
        // Unlike a foreign name in parseSnapshotList, an unreadable date fails the listing: every
        // entry here is snapper's own.
        if (!date)
            return failure(Kind::invalidData);
        TimeMachineSnapshot snapshot;
        snapshot.config = config.name;
        // Puts back the "/" that the loop above has stripped to nothing.
        snapshot.volume =
            volume.isEmpty() && config.subvolume.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : volume;
        snapshot.number = *number;
        snapshot.name = config.name + QStringLiteral(" #") + QString::number(*number);
        snapshot.date = *date;
        snapshot.description = entry.value(QStringLiteral("description")).toString();
        const QString folder =
            volume + QStringLiteral("/.snapshots/") + QString::number(*number) + QStringLiteral("/snapshot");
        const std::optional<BtrfsSubvolumeInfo> info = subvolume ? subvolume(folder) : std::nullopt;
        // The file system's own UUID is preferred. An unreadable subvolume is no error; its
        // snapshot is listed under the made-up id.
        snapshot.id = info ? info->uuid : madeUpID(config, *number, *date);
        if (info && info->generation > 0)
            snapshot.transactionID = info->generation;
        if (includeSizes) {
            // A missing size is noted on the one snapshot and does not fail the list. The cast is
            // lossless, as wholeNumber stops at 2^53.
            if (const std::optional<quint64> bytes = wholeNumber(entry.value(QStringLiteral("used-space"))))
                snapshot.privateBytes = qint64(*bytes);
            else
                snapshot.sizeErrorCode = ENODATA;
        }
        out.append(snapshot);
    }
    return out;
}

Environment Environment::installed()
{
    Environment environment;
    // findExecutable returns an empty string when nothing is found, and an empty path is how
    // runSnapper and startupVolumeFacts recognise a missing snapper.
    environment.snapperPath = QStandardPaths::findExecutable(QStringLiteral("snapper")).toStdString();
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    // If pkexec is not found, the path keeps the value Environment starts with.
    if (!pkexec.isEmpty())
        environment.pkexecPath = pkexec.toStdString();
    environment.run = [](const std::string &executable, const std::vector<std::string> &arguments,
                         double timeoutSeconds, const ProcessRunOptions &options) {
        return runProcess(executable, arguments, timeoutSeconds, options);
    };
    environment.subvolume = readBtrfsSubvolume;
    environment.rootFileSystem = [] { return QString::fromUtf8(QStorageInfo::root().fileSystemType()); };
    return environment;
}

VolumeFacts startupVolumeFacts(const Environment &environment)
{
    // Runs no process: a missing callback gives an empty file-system name, and an empty path means
    // no snapper.
    return {environment.rootFileSystem ? environment.rootFileSystem() : QString(), !environment.snapperPath.empty()};
}

Listing listSnapshots(const Environment &environment, bool includeSizes)
{
    const auto configsOutput = runSnapper(environment, {"--jsonout", "list-configs"});
    if (!configsOutput) {
        Error error = configsOutput.error();
        const QString fileSystem = environment.rootFileSystem ? environment.rootFileSystem() : QString();
        // ext4, xfs …: no snapper would find snapshots there.
        if (error.cause == Error::ReadCause::snapperMissing && !fileSystem.isEmpty()
            && fileSystem != QLatin1String("btrfs")) {
            // Replaces the cause only when snapper is missing and the file system is known to be
            // something other than btrfs. An unknown file system keeps the original cause.
            error.cause = Error::ReadCause::noSnapshotFileSystem;
            error.fileSystem = fileSystem;
        }
        return Unexpected{std::move(error)};
    }
    const auto configs = parseSnapperConfigs(*configsOutput);
    if (!configs)
        return Unexpected{configs.error()};
    // Having no configuration is reported as a failure with its own cause, so that it is not
    // mistaken for a volume without snapshots.
    if (configs->isEmpty())
        return failure(Kind::read, QStringLiteral("snapper --jsonout list-configs\nno configuration"),
                       Error::ReadCause::noConfiguration);
    Snapshots all;
    QSet<QUuid> seen;
    for (const SnapperConfig &config : *configs) {
        // snapperDate reads the times as UTC, so "--utc" must stay; without it the dates would be
        // off by the local offset.
        std::vector<std::string> arguments = {"--utc", "--jsonout", "-c", config.name.toStdString(), "list"};
        if (!includeSizes)
            arguments.push_back("--disable-used-space");
        const auto output = runSnapper(environment, arguments);
        // One failing configuration ends the listing. A partial one could make deletionTarget take
        // the wrong snapshot for the newest.
        if (!output)
            return Unexpected{output.error()};
        const Listing listed = parseSnapperList(*output, config, environment.subvolume, includeSizes);
        if (!listed)
            return listed;
        for (const TimeMachineSnapshot &snapshot : *listed) {
            // `seen` spans the configurations, so an id has to be unique across them and not just
            // within one.
            if (seen.contains(snapshot.id))
                return failure(Kind::invalidData);
            seen.insert(snapshot.id);
            all.append(snapshot);
        }
    }
    // Sorted after joining, so the first element is the newest across the configurations together,
    // and that is the one deletionTarget refuses.
    sortNewestFirst(all);
    return all;
}

// Returns nothing on success. The listing is made anew without sizes, which are not needed to
// recognise the snapshot, and a failure there is passed on before the administrator prompt can
// appear.
std::optional<TimeMachineSnapshotError> deleteSnapshot(const Environment &environment, const TimeMachineSnapshot &shown)
{
    const Listing fresh = listSnapshots(environment, false);
    if (!fresh)
        return fresh.error();
    const auto target = deletionTarget(shown, *fresh);
    if (!target)
        return target.error();
    // Only the fresh listing's configuration and number reach the command, and only in form.
    if (!validConfigName(target->config) || !target->number || *target->number == 0)
        return Error{Kind::invalidData, {}, Error::ReadCause::failed};
    const std::string number = std::to_string(*target->number);
    // pkexec is the program started, so snapper's path comes first among its arguments. For number
    // 12 of "root" the rest is "-c root delete 12".
    const std::vector<std::string> arguments = {environment.snapperPath, "-c", target->config.toStdString(), "delete",
                                                number};
    const std::string command = "snapper -c " + target->config.toStdString() + " delete " + number;
    if (!environment.run || environment.snapperPath.empty())
        return Error{Kind::deletion, QString::fromStdString(command + "\nsnapper: not installed")};
    const ProcessRun ran = environment.run(environment.pkexecPath, arguments, environment.deleteTimeoutSeconds, {});
    if (const auto *error = std::get_if<ProcessRunError>(&ran))
        return Error{Kind::deletion, QString::fromStdString(command + "\n" + error->description)};
    const auto &result = std::get<ProcessRunResult>(ran);
    const QString diagnostics = QString::fromStdString(processDiagnosticsText(command, result));
    // A time-out does not tell whether the snapshot was deleted; a new listing does.
    if (result.timedOut)
        return Error{Kind::timedOut, diagnostics};
    if (result.status == 0)
        return std::nullopt;
    // pkexec's answer when the user dismissed the prompt.
    if (result.status == 126)
        return Error{Kind::cancelled, diagnostics};
    // Covers the other exit statuses, whether they come from pkexec or from snapper; the
    // diagnostics carry the details.
    return Error{Kind::deletion, diagnostics};
}

} // namespace TimeMachineSnapshotService
