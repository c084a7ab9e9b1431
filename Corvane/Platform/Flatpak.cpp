#include "Platform/Flatpak.h"

#include "Foundation/Localization.h"
#include "Platform/Paths.h"

#include <QStandardPaths>

#include <cerrno>
#include <cmath>

namespace Flatpak {

namespace {

bool isElementCharacter(QChar c, bool lastElement)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
           || (lastElement && u == '-');
}

// Control characters (line breaks, tabs, escapes) of outside text become spaces.
QString plainLine(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out.trimmed();
}

QString commandLabel(const std::vector<std::string> &arguments)
{
    QString text = QStringLiteral("flatpak");
    for (const std::string &argument : arguments)
        text += QLatin1Char(' ') + QString::fromStdString(argument);
    return text;
}

// flatpak's last "error: …" line, else its last non-empty line of standard error.
QString toolMessage(const std::string &stderrText)
{
    const QStringList lines = QString::fromStdString(stderrText).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines[i].trimmed().startsWith(QLatin1String("error:"), Qt::CaseInsensitive))
            return plainLine(lines[i]);
    }
    return lines.isEmpty() ? QString() : plainLine(lines.last());
}

PlatformError toolError(int code, const QString &message, const QString &diagnostics)
{
    PlatformError error = PlatformError::posix(code);
    if (!message.isEmpty())
        error.localizedDescription = message;
    return error.withDebugDescription(diagnostics);
}

} // namespace

QString installationName(Installation installation)
{
    return installation == Installation::system ? QStringLiteral("system") : QStringLiteral("user");
}

std::optional<Installation> installationFromName(QStringView name)
{
    if (name == QLatin1String("user"))
        return Installation::user;
    if (name == QLatin1String("system"))
        return Installation::system;
    return std::nullopt;
}

bool isValidAppID(QStringView id)
{
    if (id.isEmpty() || id.size() > 255)
        return false;
    const QList<QStringView> elements = id.split(QLatin1Char('.'));
    if (elements.size() < 3)
        return false;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QStringView element = elements[i];
        if (element.isEmpty() || element.front().isDigit())
            return false;
        const bool last = i == elements.size() - 1;
        for (const QChar c : element) {
            if (!isElementCharacter(c, last))
                return false;
        }
    }
    return true;
}

std::optional<qint64> parseSize(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    if (space <= 0)
        return std::nullopt;
    QString number = trimmed.left(space).toString();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    const QStringView unit = trimmed.mid(space + 1).trimmed();
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !(value >= 0) || !std::isfinite(value))
        return std::nullopt;
    static const struct
    {
        const char *unit;
        double factor;
    } units[] = {{"bytes", 1}, {"byte", 1}, {"B", 1},     {"kB", 1e3}, {"KB", 1e3},
                 {"MB", 1e6},  {"GB", 1e9}, {"TB", 1e12}, {"PB", 1e15}};
    for (const auto &known : units) {
        if (unit == QLatin1String(known.unit)) {
            const double bytes = value * known.factor;
            if (bytes >= 9.2e18)
                return std::nullopt;
            return qint64(std::llround(bytes));
        }
    }
    return std::nullopt;
}

QList<App> parseAppList(const QByteArray &output)
{
    QList<App> apps;
    for (const QByteArray &rawLine : output.split('\n')) {
        const QString line = QString::fromUtf8(rawLine);
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() < 5)
            continue;
        const QString id = columns[0].trimmed();
        const auto installation = installationFromName(columns[3].trimmed());
        if (!isValidAppID(id) || !installation)
            continue;
        App app;
        app.id = id;
        app.name = plainLine(columns[1]);
        if (app.name.isEmpty())
            app.name = id;
        app.version = plainLine(columns[2]);
        app.installation = *installation;
        app.bytes = parseSize(columns[4]).value_or(0);
        apps.append(app);
    }
    return apps;
}

QSet<QString> parseRunning(const QByteArray &output)
{
    QSet<QString> ids;
    for (const QByteArray &rawLine : output.split('\n')) {
        const QString id = QString::fromUtf8(rawLine).trimmed();
        if (isValidAppID(id))
            ids.insert(id);
    }
    return ids;
}

QString deployFolder(const QString &home, const QString &id, Installation installation)
{
    const QString root = installation == Installation::system
                             ? QStringLiteral("/var/lib/flatpak")
                             : Paths::join(home, QStringLiteral(".local/share/flatpak"));
    return Paths::join(Paths::join(root, QStringLiteral("app")), id);
}

QString exportedDesktopEntry(const QString &home, const QString &id, Installation installation)
{
    const QString root = installation == Installation::system
                             ? QStringLiteral("/var/lib/flatpak")
                             : Paths::join(home, QStringLiteral(".local/share/flatpak"));
    return Paths::join(root, QStringLiteral("exports/share/applications/") + id + QStringLiteral(".desktop"));
}

Environment Environment::installed()
{
    Environment environment;
    environment.flatpakPath = QStandardPaths::findExecutable(QStringLiteral("flatpak")).toStdString();
    environment.run = [](const std::string &executable, const std::vector<std::string> &arguments,
                         double timeoutSeconds, const ProcessRunOptions &options) {
        return runProcess(executable, arguments, timeoutSeconds, options);
    };
    return environment;
}

Expected<QByteArray, PlatformError> run(const Environment &environment, const std::vector<std::string> &arguments,
                                        double timeoutSeconds)
{
    const QString command = commandLabel(arguments);
    if (!environment.isInstalled())
        return Unexpected{toolError(ENOENT, localizedText(QStringLiteral("未找到 flatpak。")),
                                    command + QStringLiteral("\nflatpak: not installed (no flatpak on PATH)"))};
    ProcessRunOptions options;
    options.maximumOutputBytes = 4 * 1024 * 1024;
    const ProcessRun ran = environment.run(environment.flatpakPath, arguments, timeoutSeconds, options);
    if (const auto *error = std::get_if<ProcessRunError>(&ran)) {
        const bool missing = error->kind == ProcessRunError::Kind::launch
                             && (error->errorNumber == ENOENT || error->errorNumber == ENOTDIR);
        return Unexpected{toolError(missing ? ENOENT : EIO,
                                    missing ? localizedText(QStringLiteral("未找到 flatpak。")) : QString(),
                                    command + QLatin1Char('\n') + QString::fromStdString(error->description))};
    }
    const auto &result = std::get<ProcessRunResult>(ran);
    const QString diagnostics = QString::fromStdString(processDiagnosticsText(command.toStdString(), result));
    if (result.timedOut)
        return Unexpected{toolError(ETIMEDOUT, QString(), diagnostics)};
    if (result.status != 0) {
        const QString message = toolMessage(result.stderrText);
        const bool refused = message.contains(QLatin1String("not allowed"), Qt::CaseInsensitive)
                             || message.contains(QLatin1String("Not authorized"), Qt::CaseInsensitive);
        return Unexpected{toolError(refused ? EACCES : EIO, message, diagnostics)};
    }
    return QByteArray::fromStdString(result.stdoutText);
}

Expected<QList<App>, PlatformError> listApps(const Environment &environment)
{
    if (!environment.isInstalled())
        return QList<App>();
    const auto output = run(environment, {"list", "--app", "--columns=application,name,version,installation,size"},
                            environment.listTimeoutSeconds);
    if (!output) {
        if (output.error().code == ENOENT)
            return QList<App>();
        return Unexpected{output.error()};
    }
    return parseAppList(*output);
}

Expected<QSet<QString>, PlatformError> runningApps(const Environment &environment)
{
    const auto output = run(environment, {"ps", "--columns=application"}, environment.listTimeoutSeconds);
    if (!output)
        return Unexpected{output.error()};
    return parseRunning(*output);
}

std::vector<std::string> uninstallArguments(const QString &id, Installation installation)
{
    return {"uninstall", "--noninteractive", "--" + installationName(installation).toStdString(), id.toStdString()};
}

std::optional<PlatformError> uninstall(const Environment &environment, const QString &id, Installation installation)
{
    if (!isValidAppID(id))
        return PlatformError::posix(EINVAL);
    const auto output = run(environment, uninstallArguments(id, installation), environment.uninstallTimeoutSeconds);
    if (!output)
        return output.error();
    return std::nullopt;
}

} // namespace Flatpak
