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

} // namespace

Environment Environment::installed()
{
    Environment environment;
    environment.helper = Flatpak::Environment::installed();
    environment.flatpakPath = QStandardPaths::findExecutable(QStringLiteral("flatpak"));
    return environment;
}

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
        waiting.refs << app;
    }
    for (const QJsonValue &value : document.object().value(QStringLiteral("unreadable")).toArray()) {
        if (const auto installation =
                Flatpak::installationFromName(value.toObject().value(QStringLiteral("installation")).toString()))
            waiting.unreadable << *installation;
    }
    return waiting;
}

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
        const qsizetype tab = line.indexOf(u'\t');
        const QString ref = tab < 0 ? line : line.left(tab);
        if (!expected.contains(ref) || versions.contains(ref))
            return {};
        versions.insert(ref, tab < 0 ? QString() : shown(line.mid(tab + 1)));
    }
    return versions;
}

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
        result.unreadable = both;
        return result;
    }
    result.installedApps = installed->size();
    if (installed->isEmpty())
        return result;
    const auto answer = Flatpak::run(environment.helper, {"updates"}, environment.timeoutSeconds);
    const std::optional<Waiting> waiting = answer ? parseWaiting(*answer) : std::nullopt;
    if (!waiting) {
        result.unreadable = both;
        return result;
    }
    for (const Flatpak::Installation installation : {Flatpak::Installation::user, Flatpak::Installation::system}) {
        if (waiting->unreadable.contains(installation)) {
            result.unreadable << installationOption(installation);
            continue;
        }
        QList<Flatpak::App> refs;
        for (const Flatpak::App &ref : waiting->refs) {
            if (ref.installation == installation)
                refs << ref;
        }
        if (refs.isEmpty())
            continue;
        QHash<QString, QString> versions;
        if (!environment.flatpakPath.isEmpty()) {
            const auto listed = ToolOutput::text(environment.flatpakPath,
                                                 {QStringLiteral("remote-ls"), installationOption(installation),
                                                  QStringLiteral("--updates"), QStringLiteral("--app"),
                                                  QStringLiteral("--columns=ref,version")},
                                                 environment.timeoutSeconds, 4 * 1024 * 1024);
            if (listed)
                versions = parseVersions(*listed, refs);
        }
        result.updates << join(*installed, refs, versions);
    }
    return result;
}

} // namespace FlatpakUpdates
