#include "Platform/FlatpakUpdates.h"

#include "Platform/Flatpak.h"
#include "Platform/ToolOutput.h"

#include "Common/ProcessRunner.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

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

QString installationOption(bool system)
{
    return system ? QStringLiteral("--system") : QStringLiteral("--user");
}

// Stdout of a run that ended with status 0 in time, as valid UTF-8.
std::optional<QString> run(const Environment &environment, const QStringList &arguments)
{
    return ToolOutput::text(environment.flatpakPath, arguments, environment.timeoutSeconds, 4 * 1024 * 1024);
}

} // namespace

Environment Environment::installed()
{
    Environment environment;
    environment.flatpakPath = QStandardPaths::findExecutable(QStringLiteral("flatpak"));
    return environment;
}

QList<App> parseApps(const QString &output, bool system)
{
    QList<App> apps;
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        const QString id = fields.first().trimmed();
        if (!Flatpak::isValidAppID(id))
            continue;
        App app;
        app.id = id;
        app.system = system;
        if (fields.size() >= 3) {
            app.name = shown(fields.at(1));
            app.version = shown(fields.at(2));
        } else if (fields.size() == 2) {
            app.version = shown(fields.at(1));
        }
        if (app.name.isEmpty())
            app.name = id;
        apps << app;
    }
    return apps;
}

QList<Update> join(const QList<App> &installed, const QList<App> &waiting)
{
    QList<Update> updates;
    for (const App &next : waiting) {
        const auto it = std::find_if(installed.cbegin(), installed.cend(), [&next](const App &app) {
            return app.id == next.id && app.system == next.system;
        });
        const bool known = it != installed.cend();
        updates << Update{next.id, known ? it->name : next.id, known ? it->version : QString(), next.version,
                          next.system};
    }
    return updates;
}

QString updateCommand(const Update &update)
{
    return QStringLiteral("flatpak update ") + installationOption(update.system) + u' ' + update.id;
}

Result check(const Environment &environment)
{
    Result result;
    if (environment.flatpakPath.isEmpty()) {
        result.flatpakMissing = true;
        return result;
    }
    for (const bool system : {false, true}) {
        const QString installation = installationOption(system);
        const auto listed = run(environment, {QStringLiteral("list"), installation, QStringLiteral("--app"),
                                              QStringLiteral("--columns=application,name,version")});
        if (!listed) {
            result.unreadable << installation;
            continue;
        }
        const QList<App> installed = parseApps(*listed, system);
        result.installedApps += installed.size();
        if (installed.isEmpty())
            continue;
        const auto waiting =
            run(environment, {QStringLiteral("remote-ls"), installation, QStringLiteral("--updates"),
                              QStringLiteral("--app"), QStringLiteral("--columns=application,version")});
        if (!waiting) {
            result.unreadable << installation;
            continue;
        }
        result.updates << join(installed, parseApps(*waiting, system));
    }
    return result;
}

} // namespace FlatpakUpdates
