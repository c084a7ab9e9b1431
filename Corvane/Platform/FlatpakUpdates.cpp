/*
 * Finds out which installed Flatpak apps have updates waiting and builds the command lines a user
 * could run for them. check drives it: the helper lists the installed apps, then the waiting refs,
 * and after that the flatpak program is asked for the new versions, remote by remote. parseWaiting
 * and parseVersions read those two outputs, and join combines them with the installed list. A
 * failed version lookup costs no more than the version text, while a failed list or update query
 * marks both installations as unreadable.
 */
#include "Platform/FlatpakUpdates.h"

#include "Platform/ToolOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace FlatpakUpdates {

namespace {

// Makes text from a remote fit for one line. The result can be empty, and parseWaiting drops an
// unreachable remote whose name ends up so.
QString shown(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text.trimmed();
}

QString installationOption(Flatpak::Installation installation)
{
    return QStringLiteral("--") + Flatpak::installationName(installation);
}

// G_IO_ERROR_HOST_NOT_FOUND (gio/gioenums.h), which libflatpak gives a connection that curl
// could not make.
constexpr int gioHostNotFound = 28;

} // namespace

// findExecutable gives an empty path when flatpak is not on the search path; check then still
// reports the updates, but without new versions.
Environment Environment::installed()
{
    Environment environment;
    environment.helper = Flatpak::Environment::installed();
    environment.flatpakPath = QStandardPaths::findExecutable(QStringLiteral("flatpak"));
    return environment;
}

// Gives nothing only when the answer has no "updates" array; single bad entries are skipped.
// "unreadable" and "unreachable" are optional, a missing one reading as an empty list.
std::optional<Waiting> parseWaiting(const QByteArray &answer)
{
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject() || !document.object().value(QStringLiteral("updates")).isArray())
        return std::nullopt;
    Waiting waiting;
    for (const QJsonValue &value : document.object().value(QStringLiteral("updates")).toArray()) {
        const QJsonObject ref = value.toObject();
        const auto installation = Flatpak::installationFromName(ref.value(QStringLiteral("installation")).toString());
        Flatpak::App app;
        app.id = ref.value(QStringLiteral("id")).toString();
        app.arch = ref.value(QStringLiteral("arch")).toString();
        app.branch = ref.value(QStringLiteral("branch")).toString();
        if (!installation || !Flatpak::isValidAppID(app.id) || !Flatpak::isValidRefPart(app.arch)
            || !Flatpak::isValidRefPart(app.branch))
            continue;
        app.installation = *installation;
        app.name = app.id;
        // refs and remotes are parallel lists: entry i of one belongs to entry i of the other, and
        // check indexes both with the same number. They must grow together, so the remote is added
        // even when it is empty.
        waiting.refs << app;
        waiting.remotes << ref.value(QStringLiteral("remote")).toString();
    }
    for (const QJsonValue &value : document.object().value(QStringLiteral("unreadable")).toArray()) {
        if (const auto installation =
                Flatpak::installationFromName(value.toObject().value(QStringLiteral("installation")).toString()))
            waiting.unreadable << *installation;
    }
    for (const QJsonValue &value : document.object().value(QStringLiteral("unreachable")).toArray()) {
        const QJsonObject remote = value.toObject();
        const auto installation =
            Flatpak::installationFromName(remote.value(QStringLiteral("installation")).toString());
        const QString name = shown(remote.value(QStringLiteral("remote")).toString());
        if (!installation || name.isEmpty())
            continue;
        // A missing error object reads as an empty domain and code 0, which leaves refused false.
        // The "answered" field below counts as true when it is absent.
        const QJsonObject error = remote.value(QStringLiteral("error")).toObject();
        // GIO's error for a connection refused or a host not found (libflatpak's curl answers).
        const bool refused = error.value(QStringLiteral("domain")).toString() == QLatin1String("g-io-error-quark")
                             && error.value(QStringLiteral("code")).toInt() == gioHostNotFound;
        waiting.unreachable << Unreachable{*installation,
                                           name,
                                           shown(remote.value(QStringLiteral("url")).toString()),
                                           remote.value(QStringLiteral("answered")).toBool(true),
                                           remote.value(QStringLiteral("seconds")).toInt(),
                                           refused,
                                           shown(error.value(QStringLiteral("message")).toString())};
    }
    return waiting;
}

// Works on an all-or-nothing basis: the output must name exactly the waiting refs, once each, or
// no version is returned. With two refs waiting, a third line, an unknown ref or a repeated one
// gives an empty result, so versions from a listing that does not fit are never shown.
QHash<QString, QString> parseVersions(const QString &output, const QList<Flatpak::App> &waiting)
{
    QSet<QString> expected;
    for (const Flatpak::App &ref : waiting)
        expected.insert(Flatpak::refText(ref));
    QHash<QString, QString> versions;
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() != expected.size())
        return {};
    for (const QString &line : lines) {
        // The ref ends at the first tab and the rest is the version:
        // "app/org.example.App/x86_64/stable", a tab and "1.2" give "1.2". A line without a tab
        // still counts, with an empty version.
        const qsizetype tab = line.indexOf(u'\t');
        const QString ref = tab < 0 ? line : line.left(tab);
        if (!expected.contains(ref) || versions.contains(ref))
            return {};
        versions.insert(ref, tab < 0 ? QString() : shown(line.mid(tab + 1)));
    }
    return versions;
}

// Follows the order of the waiting refs. One that is not in the installed list is kept, with its
// id as the name and no current version; a ref missing from versions gets an empty new one.
QList<Update> join(const QList<Flatpak::App> &installed, const QList<Flatpak::App> &waiting,
                   const QHash<QString, QString> &versions)
{
    QList<Update> updates;
    for (const Flatpak::App &next : waiting) {
        const auto it = std::find_if(installed.cbegin(), installed.cend(), [&next](const Flatpak::App &app) {
            return app.id == next.id && app.installation == next.installation && app.branch == next.branch
                   && app.arch == next.arch;
        });
        const bool known = it != installed.cend();
        updates << Update{next.id, known ? it->name : next.id, known ? it->version : QString(),
                          versions.value(Flatpak::refText(next)), next.installation == Flatpak::Installation::system};
    }
    return updates;
}

QString updateCommand(const Update &update)
{
    return QStringLiteral("flatpak update ")
           + installationOption(update.system ? Flatpak::Installation::system : Flatpak::Installation::user) + u' '
           + update.id;
}

// Guards what goes into a flatpak argument list or a command shown to the user: a leading hyphen
// would read as an option, and spaces or quotes would break the line apart. The letters are ASCII
// only.
bool isValidRemoteName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name.front() == u'-')
        return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
               || c == u'_' || c == u'-';
    });
}

// The result is empty when the name fails the check, which tells the caller that there is no
// command to offer.
QString disableCommand(const Unreachable &remote)
{
    if (!isValidRemoteName(remote.remote))
        return {};
    return QStringLiteral("flatpak remote-modify ") + installationOption(remote.installation)
           + QStringLiteral(" --disable ") + remote.remote;
}

// Uses the same name check as disableCommand and is empty in the same case.
QString urlCommand(const Unreachable &remote, const QString &address)
{
    if (!isValidRemoteName(remote.remote))
        return {};
    return QStringLiteral("flatpak remote-modify ") + installationOption(remote.installation)
           + QStringLiteral(" --url=") + address + u' ' + remote.remote;
}

// Blocks while it runs several processes in turn. The time limit applies to a single run, so the
// total grows with the number of remotes that have updates.
Result check(const Environment &environment)
{
    Result result;
    if (!environment.helper.isInstalled()) {
        result.flatpakMissing = true;
        return result;
    }
    const QStringList both{QStringLiteral("--user"), QStringLiteral("--system")};
    const auto installed = Flatpak::listApps(environment.helper);
    if (!installed) {
        // The list covers both installations in one run, so its failure cannot be pinned on
        // either.
        result.unreadable = both;
        return result;
    }
    result.installedApps = installed->size();
    // With nothing installed there is nothing to update, and the slower query is not started.
    if (installed->isEmpty())
        return result;
    // Two limits are in play: answerSeconds is handed to the helper as an argument, timeoutSeconds
    // bounds the whole run from outside.
    const auto answer = Flatpak::run(environment.helper, {"updates", std::to_string(environment.answerSeconds)},
                                     environment.timeoutSeconds);
    const std::optional<Waiting> waiting = answer ? parseWaiting(*answer) : std::nullopt;
    if (!waiting) {
        result.unreadable = both;
        return result;
    }
    // Each installation is handled by itself, so an unreadable one is noted and the other still
    // gets its updates. The user installation's results come first.
    for (const Flatpak::Installation installation : {Flatpak::Installation::user, Flatpak::Installation::system}) {
        if (waiting->unreadable.contains(installation)) {
            result.unreadable << installationOption(installation);
            continue;
        }
        for (const Unreachable &remote : waiting->unreachable) {
            if (remote.installation == installation)
                result.unreachable << remote;
        }
        QList<Flatpak::App> refs;
        QStringList remotes; // in the order their refs come
        for (qsizetype i = 0; i < waiting->refs.size(); ++i) {
            if (waiting->refs[i].installation != installation)
                continue;
            refs << waiting->refs[i];
            if (!remotes.contains(waiting->remotes[i]))
                remotes << waiting->remotes[i];
        }
        // Unreachable remotes were recorded above, so they are reported even when the installation
        // has no update waiting.
        if (refs.isEmpty())
            continue;
        QHash<QString, QString> versions;
        // One run for each remote keeps the strict matching of parseVersions local: if one
        // remote's listing fails or does not fit, just the refs of that remote lose their
        // versions.
        for (const QString &remote : std::as_const(remotes)) {
            // An answer that does not name the remote asks all of them at once.
            if (environment.flatpakPath.isEmpty() || (!remote.isEmpty() && !isValidRemoteName(remote)))
                continue;
            // parseVersions needs exactly the refs this listing should contain, so they are picked
            // by installation and remote together; a remote of the same name can exist in both.
            QList<Flatpak::App> ofRemote;
            for (qsizetype i = 0; i < waiting->refs.size(); ++i) {
                if (waiting->refs[i].installation == installation && waiting->remotes[i] == remote)
                    ofRemote << waiting->refs[i];
            }
            QStringList arguments{QStringLiteral("remote-ls"), installationOption(installation),
                                  QStringLiteral("--updates"), QStringLiteral("--app"),
                                  QStringLiteral("--columns=ref,version")};
            if (!remote.isEmpty())
                arguments << remote;
            const auto listed =
                ToolOutput::text(environment.flatpakPath, arguments, environment.timeoutSeconds, 4 * 1024 * 1024);
            // A failed run is passed over without an error; its refs still reach join and appear
            // with an empty new version.
            if (listed)
                versions.insert(parseVersions(*listed, ofRemote));
        }
        result.updates << join(*installed, refs, versions);
    }
    return result;
}

} // namespace FlatpakUpdates
