#include "Platform/Flatpak.h"

#include "Foundation/Localization.h"
#include "Platform/Paths.h"

#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <unistd.h>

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
    qsizetype gap = -1;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == QLatin1Char(' ') || c == QChar(0x00a0) || c == QLatin1Char('?')) {
            gap = i;
            break;
        }
    }
    if (gap <= 0)
        return std::nullopt;
    QString number = trimmed.left(gap).toString();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    const QStringView unit = trimmed.mid(gap + 1);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !(value >= 0) || !std::isfinite(value))
        return std::nullopt;
    static const struct
    {
        const char *unit;
        double factor;
    } units[] = {{"bytes", 1}, {"byte", 1}, {"B", 1},     {"kB", 1e3},  {"KB", 1e3},
                 {"MB", 1e6},  {"GB", 1e9}, {"TB", 1e12}, {"PB", 1e15}, {"EB", 1e18}};
    for (const auto &known : units) {
        if (unit == QLatin1String(known.unit)) {
            const double bytes = value * known.factor;
            // 2^63 is the first double past the range.
            if (bytes >= 9223372036854775808.0)
                return std::numeric_limits<qint64>::max();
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

std::optional<Deployed> fromDeployFolder(const QString &home, const QString &path)
{
    const QString standard = Paths::standardize(path);
    const QString id = Paths::lastComponent(standard);
    if (!isValidAppID(id))
        return std::nullopt;
    for (const Installation installation : {Installation::user, Installation::system}) {
        if (Paths::standardize(deployFolder(home, id, installation)) == standard)
            return Deployed{id, installation};
    }
    return std::nullopt;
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
    environment.pkcheckPath = QStandardPaths::findExecutable(QStringLiteral("pkcheck")).toStdString();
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
    options.environment = utf8ChildEnvironment();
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

Expected<bool, PlatformError> isInstalled(const Environment &environment, const QString &id, Installation installation)
{
    const auto apps = listApps(environment);
    if (!apps)
        return Unexpected{apps.error()};
    return std::any_of(apps->cbegin(), apps->cend(),
                       [&](const App &app) { return app.id == id && app.installation == installation; });
}

Expected<QSet<QString>, PlatformError> runningApps(const Environment &environment)
{
    const auto output = run(environment, {"ps", "--columns=application"}, environment.listTimeoutSeconds);
    if (!output)
        return Unexpected{output.error()};
    return parseRunning(*output);
}

SystemAuthorization systemAuthorization(const Environment &environment)
{
    if (environment.pkcheckPath.empty() || !environment.run)
        return SystemAuthorization::unknown;
    const pid_t pid = environment.pid > 0 ? environment.pid : ::getpid();
    const ProcessRun ran =
        environment.run(environment.pkcheckPath,
                        {"--action-id", "org.freedesktop.Flatpak.app-uninstall", "--process", std::to_string(pid)},
                        environment.listTimeoutSeconds, {});
    const auto *result = std::get_if<ProcessRunResult>(&ran);
    if (!result || result->timedOut)
        return SystemAuthorization::unknown;
    // pkcheck: 0 authorized, 1 not authorized, 2 authentication required.
    switch (result->status) {
    case 0:
        return SystemAuthorization::allowed;
    case 1:
        return SystemAuthorization::refused;
    case 2:
        return SystemAuthorization::prompts;
    default:
        return SystemAuthorization::unknown;
    }
}

std::vector<std::string> uninstallArguments(const QString &id, Installation installation)
{
    if (installation == Installation::system)
        return {"uninstall", "-y", "--system", id.toStdString()};
    return {"uninstall", "--noninteractive", "--user", id.toStdString()};
}

std::optional<PlatformError> uninstall(const Environment &environment, const QString &id, Installation installation)
{
    if (!isValidAppID(id))
        return PlatformError::posix(EINVAL);
    const SystemAuthorization authorization =
        installation == Installation::system ? systemAuthorization(environment) : SystemAuthorization::unknown;
    const auto output = run(environment, uninstallArguments(id, installation), environment.uninstallTimeoutSeconds);
    if (output)
        return std::nullopt;
    if (output.error().code != EACCES || output.error().domain != QLatin1String(ErrorDomain::posix))
        return output.error();
    const QString words = output.error().debugDescription.value_or(output.error().localizedDescription);
    if (authorization == SystemAuthorization::prompts)
        return PlatformError(QString::fromLatin1(ErrorDomain::cocoa), CocoaError::userCancelled,
                             localizedText(QStringLiteral("已取消卸载，未继续清理关联文件。")))
            .withDebugDescription(words);
    PlatformError refused = PlatformError::posix(EACCES);
    refused.localizedDescription = localizedText(QStringLiteral("系统不允许此账户卸载这个系统范围安装的应用。"));
    return refused.withDebugDescription(words);
}

} // namespace Flatpak
