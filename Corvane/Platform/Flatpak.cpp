/*
 * Asks the helper process about Flatpak apps, turns its JSON answers into checked values and sorts
 * its failures into errors a user can read. listApps, isInstalled and runningInstances go through
 * run, while uninstall goes straight to runHelper because it also needs the raw error object.
 * parseList and parseRunning put ids, arches and branches through isValidAppID and isValidRefPart,
 * so refs and folders built from their results have a known shape. Nothing is kept between calls:
 * the helper path, the process runner and the time limits come in with the Environment.
 */
#include "Platform/Flatpak.h"

#include "Foundation/Localization.h"
#include "Platform/Paths.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace Flatpak {

namespace {

constexpr const char *helperName = "corvane-flatpak";

// Compares the UTF-16 unit with ASCII ranges instead of using isLetter, so accented or non-Latin
// letters are refused. The hyphen depends on the position: isValidAppID passes true for the last
// element alone, isValidRefPart passes true throughout.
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
        // The line and paragraph separators (U+2028, U+2029) have Unicode categories of their own,
        // so the control test alone would let them through.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    // Trimming comes after the replacement, so a text of nothing but control characters ends up
    // empty; parseList relies on that to fall back to the id.
    return out.trimmed();
}

// Names the command in diagnostics. The arguments are joined with plain spaces and no quoting, so
// this text is for reading and never for running.
QString commandLabel(const std::vector<std::string> &arguments)
{
    QString text = QLatin1String(helperName);
    for (const std::string &argument : arguments)
        text += QLatin1Char(' ') + QString::fromStdString(argument);
    return text;
}

// Keeps the two audiences apart: the POSIX code is for callers to branch on, the message replaces
// the standard text for that code, and the raw details go to the debug description.
PlatformError toolError(int code, const QString &message, const QString &diagnostics)
{
    PlatformError error = PlatformError::posix(code);
    error.localizedDescription = message;
    return error.withDebugDescription(diagnostics);
}

// What went wrong, in the user's words; libflatpak's own words go to the diagnostics only.
QString endedWithoutAnswerText()
{
    return localizedText(QStringLiteral("Flatpak 辅助程序意外结束，没有给出结果。"));
}

QString unreadableAnswerText()
{
    return localizedText(QStringLiteral("Flatpak 辅助程序的回答无法识别。"));
}

QString timedOutText()
{
    return localizedText(QStringLiteral("Flatpak 辅助程序在限定时间内没有结束，已被停止。"));
}

QString listFailedText()
{
    return localizedText(QStringLiteral("flatpak 无法读取已安装的应用。"));
}

// A failure libflatpak reported for the helper's command.
QString failedText(const std::vector<std::string> &arguments)
{
    // The first argument is the helper's command word. An empty argument list gives an empty word,
    // which falls through to the last text below.
    const std::string command = arguments.empty() ? std::string() : arguments.front();
    if (command == "list")
        return listFailedText();
    if (command == "running")
        return localizedText(QStringLiteral("flatpak 无法读取正在运行的应用。"));
    if (command == "updates")
        return localizedText(QStringLiteral("flatpak 无法检查更新。"));
    return localizedText(QStringLiteral("flatpak 未能完成卸载。"));
}

// The root that deployFolder, exportedDesktopEntry and fromDeployFolder share, so that building a
// path and reading it back agree. The home folder has no effect for the system installation.
QString installationRoot(const QString &home, Installation installation)
{
    return installation == Installation::system ? QStringLiteral("/var/lib/flatpak")
                                                : Paths::join(home, QStringLiteral(".local/share/flatpak"));
}

// Valid JSON whose top level is an array is refused as well, so callers can look up keys straight
// away.
std::optional<QJsonObject> jsonObject(const QByteArray &answer)
{
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Quotes at most the first 512 bytes of the answer, which keeps the diagnostics short when the
// output is large. The cut counts bytes, so it can split a multi-byte character at the end.
PlatformError unreadableAnswer(const QByteArray &answer)
{
    return toolError(EIO, unreadableAnswerText(),
                     QLatin1String(helperName) + QStringLiteral(": not an answer: ")
                         + QString::fromUtf8(answer.left(512)));
}

// libflatpak's error as the helper framed it: "domain code: message".
QString errorWords(const QJsonObject &error)
{
    return error.value(QStringLiteral("domain")).toString() + QLatin1Char(' ')
           + QString::number(error.value(QStringLiteral("code")).toInt()) + QStringLiteral(": ")
           + error.value(QStringLiteral("message")).toString();
}

} // namespace

QString installationName(Installation installation)
{
    return installation == Installation::system ? QStringLiteral("system") : QStringLiteral("user");
}

// The match is exact and case-sensitive: "User" or an empty name gives nothing. The parsers depend
// on this to notice a missing installation field, which reads as an empty string.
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
    // The split keeps empty pieces, so "org..App" yields an empty second element and is refused
    // below, as are a leading and a trailing dot.
    const QList<QStringView> elements = id.split(QLatin1Char('.'));
    if (elements.size() < 3)
        return false;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QStringView element = elements[i];
        if (element.isEmpty() || element.front().isDigit())
            return false;
        // The hyphen rule needs to know the last element: "org.example.my-app" passes,
        // "org.my-app.Viewer" fails at its second element.
        const bool last = i == elements.size() - 1;
        for (const QChar c : element) {
            if (!isElementCharacter(c, last))
                return false;
        }
    }
    return true;
}

// Refusing a leading hyphen keeps a part from looking like an option, and refusing a leading dot
// rules out "." and "..". No slash is accepted either, so one part stays one path component in
// deployFolder and one field in refText.
bool isValidRefPart(QStringView part)
{
    if (part.isEmpty() || part.size() > 255 || part.front() == QLatin1Char('-') || part.front() == QLatin1Char('.'))
        return false;
    return std::all_of(part.begin(), part.end(),
                       [](QChar c) { return isElementCharacter(c, true) || c == QLatin1Char('.'); });
}

// The parts are joined without a check, so they must have passed isValidAppID and isValidRefPart
// before. The text also serves as the key by which the update check matches versions to refs.
QString refText(const App &app)
{
    return QStringLiteral("app/") + app.id + QLatin1Char('/') + app.arch + QLatin1Char('/') + app.branch;
}

Expected<QList<App>, PlatformError> parseList(const QByteArray &answer)
{
    const auto object = jsonObject(answer);
    if (!object || !object->value(QStringLiteral("apps")).isArray())
        return Unexpected{unreadableAnswer(answer)};
    QList<App> apps;
    for (const QJsonValue &value : object->value(QStringLiteral("apps")).toArray()) {
        // An entry that is no object becomes an empty one here; its id is then empty and the
        // validity test below drops it, without failing the whole list.
        const QJsonObject ref = value.toObject();
        const auto installation = installationFromName(ref.value(QStringLiteral("installation")).toString());
        App app;
        app.id = ref.value(QStringLiteral("id")).toString();
        app.arch = ref.value(QStringLiteral("arch")).toString();
        app.branch = ref.value(QStringLiteral("branch")).toString();
        if (!installation || !isValidAppID(app.id) || !isValidRefPart(app.arch) || !isValidRefPart(app.branch))
            continue;
        app.installation = *installation;
        app.name = plainLine(ref.value(QStringLiteral("name")).toString());
        if (app.name.isEmpty())
            app.name = app.id;
        app.version = plainLine(ref.value(QStringLiteral("version")).toString());
        // JSON numbers arrive as doubles, and converting one outside the range of qint64 is
        // undefined behaviour, so the limits are tested before the cast. Writing the first test as
        // !(bytes > 0) also catches NaN. A missing size, -5 and infinity give 0, 1e19 gives the
        // maximum, and 1500.7 gives 1500.
        const double bytes = ref.value(QStringLiteral("bytes")).toDouble();
        // 2^63 is the first double past the range.
        app.bytes = !(bytes > 0) || !std::isfinite(bytes) ? 0
                    : bytes >= 9223372036854775808.0      ? std::numeric_limits<qint64>::max()
                                                          : qint64(bytes);
        apps.append(app);
    }
    const QJsonArray unreadable = object->value(QStringLiteral("unreadable")).toArray();
    // An installation that could not be read fails the call only when no app is left to return.
    // With one valid ref from the user installation and an unreadable system one, the caller gets
    // that ref and no error.
    if (apps.isEmpty() && !unreadable.isEmpty()) {
        QStringList words;
        for (const QJsonValue &value : unreadable)
            words << value.toObject().value(QStringLiteral("installation")).toString() + QStringLiteral(": ")
                         + value.toObject().value(QStringLiteral("message")).toString();
        return Unexpected{toolError(EIO, listFailedText(),
                                    commandLabel({"list"}) + QLatin1Char('\n') + words.join(QLatin1Char('\n')))};
    }
    return apps;
}

// An unknown field acts as a wildcard. An instance with id org.example.App, no installation, no
// arch and branch "stable" matches that app's stable ref in either installation, but not its beta
// ref.
bool runs(const QList<Instance> &instances, const App &app)
{
    return std::any_of(instances.cbegin(), instances.cend(), [&](const Instance &instance) {
        return instance.id == app.id && (!instance.installation || *instance.installation == app.installation)
               && (instance.arch.isEmpty() || instance.arch == app.arch)
               && (instance.branch.isEmpty() || instance.branch == app.branch);
    });
}

Expected<QList<Instance>, PlatformError> parseRunning(const QByteArray &answer)
{
    const auto object = jsonObject(answer);
    if (!object || !object->value(QStringLiteral("running")).isArray())
        return Unexpected{unreadableAnswer(answer)};
    QList<Instance> instances;
    for (const QJsonValue &value : object->value(QStringLiteral("running")).toArray()) {
        const QJsonObject ref = value.toObject();
        Instance instance;
        instance.id = ref.value(QStringLiteral("id")).toString();
        if (!isValidAppID(instance.id))
            continue;
        instance.installation = installationFromName(ref.value(QStringLiteral("installation")).toString());
        const QString arch = ref.value(QStringLiteral("arch")).toString();
        const QString branch = ref.value(QStringLiteral("branch")).toString();
        // Unlike parseList, a bad arch or branch does not drop the entry: it becomes unknown, and
        // runs then matches the instance more widely. Dropping it would make a running app look as
        // if it were closed.
        instance.arch = isValidRefPart(arch) ? arch : QString();
        instance.branch = isValidRefPart(branch) ? branch : QString();
        instances.append(instance);
    }
    return instances;
}

// Reads the key file line by line, remembering whether the current line lies in the wanted group.
// The first line with the key decides: if its value is empty the result is nothing, even when a
// later line repeats the key.
std::optional<QString> infoValue(QByteArrayView info, QByteArrayView group, QByteArrayView key)
{
    bool inGroup = false;
    for (const QByteArray &rawLine : info.toByteArray().split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            // The length test makes the match exact: for "Instance" the header must be 10
            // characters, so "[Instances]" does not open the group. Each new header also closes
            // the group before it.
            inGroup = line.size() == group.size() + 2 && line.endsWith(']') && line.mid(1, group.size()) == group;
            continue;
        }
        // Just the first equals sign separates, so "key=a=b" gives "a=b". A line without one (-1)
        // or with nothing before it (0) is skipped.
        const qsizetype equals = line.indexOf('=');
        if (!inGroup || equals <= 0 || line.left(equals).trimmed() != key)
            continue;
        const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

bool infoRunsRef(QByteArrayView info, const App &app, const QString &deployFolder)
{
    // A missing name compares as an empty optional, which differs from the id, so a file without
    // one never matches.
    if (infoValue(info, "Application", "name") != std::optional<QString>(app.id))
        return false;
    // When either path is present it decides alone, and arch and branch are not consulted. The
    // original path comes first; app-path is the fallback.
    auto appPath = infoValue(info, "Instance", "original-app-path");
    if (!appPath)
        appPath = infoValue(info, "Instance", "app-path");
    // For a ref deployed at ".../org.example.App/x86_64/stable", the path
    // ".../x86_64/stable/COMMIT/files" lies inside and matches, while a path under
    // ".../x86_64/beta" does not. Both sides are standardized first because they are compared as
    // text.
    if (appPath)
        return Paths::isStrictlyInside(Paths::standardize(*appPath), Paths::standardize(deployFolder));
    const auto arch = infoValue(info, "Instance", "arch");
    const auto branch = infoValue(info, "Instance", "branch");
    // Without a path, a field the file leaves out counts as a match, the same leaning towards
    // "running" as in runs.
    return (!arch || *arch == app.arch) && (!branch || *branch == app.branch);
}

QString deployFolder(const QString &home, const App &app)
{
    return Paths::join(installationRoot(home, app.installation),
                       QStringLiteral("app/") + app.id + QLatin1Char('/') + app.arch + QLatin1Char('/') + app.branch);
}

QString exportedDesktopEntry(const QString &home, const QString &id, Installation installation)
{
    return Paths::join(installationRoot(home, installation),
                       QStringLiteral("exports/share/applications/") + id + QStringLiteral(".desktop"));
}

// The inverse of deployFolder: strips the installation's app folder from the path and checks what
// remains. Both installations are tried because the path itself tells which one it belongs to.
std::optional<Deployed> fromDeployFolder(const QString &home, const QString &path)
{
    const QString standard = Paths::standardize(path);
    for (const Installation installation : {Installation::user, Installation::system}) {
        const QString apps =
            Paths::standardize(Paths::join(installationRoot(home, installation), QStringLiteral("app")));
        // The added slash makes the prefix end at a folder boundary, so
        // "/var/lib/flatpak/app-old/..." is not taken for the app folder.
        if (!standard.startsWith(apps + QLatin1Char('/')))
            continue;
        // From "/var/lib/flatpak/app/org.example.App/x86_64/stable" the prefix of 20 characters
        // and its slash are removed, leaving three parts. Two parts, or a path that goes deeper
        // into the deployment, match neither case below and give nothing.
        const QStringList parts = standard.mid(apps.size() + 1).split(QLatin1Char('/'));
        if (parts.size() == 1 && isValidAppID(parts[0]))
            return Deployed{parts[0], installation, {}, {}};
        if (parts.size() == 3 && isValidAppID(parts[0]) && isValidRefPart(parts[1]) && isValidRefPart(parts[2]))
            return Deployed{parts[0], installation, parts[1], parts[2]};
    }
    return std::nullopt;
}

Environment Environment::installed()
{
    Environment environment;
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(helperName);
    // Without an application object the folder is empty and the path would become
    // "/corvane-flatpak", so the instance is required too. When no helper is found here and no
    // install path is compiled in, helperPath stays empty and isInstalled() is false.
    if (QCoreApplication::instance() && QFileInfo(beside).isExecutable()) // text path: installed
        environment.helperPath = NativePath::encode(beside).toStdString();
#ifdef CORVANE_INSTALL_FLATPAK_HELPER
    else
        environment.helperPath = CORVANE_INSTALL_FLATPAK_HELPER;
#endif
    // The runner is held as a function value, so a caller can put another one in its place without
    // touching the rest of the code.
    environment.run = [](const std::string &executable, const std::vector<std::string> &arguments,
                         double timeoutSeconds, const ProcessRunOptions &options) {
        return runProcess(executable, arguments, timeoutSeconds, options);
    };
    return environment;
}

namespace {

// One run of the helper; `failure` holds the error object it framed when it sent one.
struct Ran
{
    Expected<QByteArray, PlatformError> answer;
    QJsonObject failure;
};

// Turns the possible ends of a run into one answer or error, testing in a fixed order: helper not
// configured, failure to launch or run, time limit, non-zero status, success. ENOENT is given only
// for a missing helper; callers rely on that to tell "no Flatpak here" from a command that failed.
Ran runHelper(const Environment &environment, const std::vector<std::string> &arguments, double timeoutSeconds)
{
    const QString command = commandLabel(arguments);
    const QString missingText = localizedText(QStringLiteral("未找到 flatpak。"));
    if (!environment.isInstalled())
        return {Unexpected{toolError(ENOENT, missingText, command + QStringLiteral(": not installed"))}, {}};
    ProcessRunOptions options;
    options.maximumOutputBytes = 4 * 1024 * 1024;
    options.environment = utf8ChildEnvironment();
    const ProcessRun ran = environment.run(environment.helperPath, arguments, timeoutSeconds, options);
    if (const auto *error = std::get_if<ProcessRunError>(&ran)) {
        // A configured path can still lead nowhere, for instance after the helper was removed.
        // Such a launch failure gets the same code and text as no helper at all; other runner
        // errors become EIO.
        const bool missing = error->kind == ProcessRunError::Kind::launch
                             && (error->errorNumber == ENOENT || error->errorNumber == ENOTDIR);
        return {Unexpected{toolError(missing ? ENOENT : EIO, missing ? missingText : endedWithoutAnswerText(),
                                     command + QLatin1Char('\n') + QString::fromStdString(error->description))},
                {}};
    }
    const auto &result = std::get<ProcessRunResult>(ran);
    const QString diagnostics = QString::fromStdString(processDiagnosticsText(command.toStdString(), result));
    // Tested before the status, so a run that was stopped is reported as timed out whatever status
    // it left.
    if (result.timedOut)
        return {Unexpected{toolError(ETIMEDOUT, timedOutText(), diagnostics)}, {}};
    // With a non-zero status the output may still hold an "error" object. If it does, that object
    // is passed on in Ran::failure so that uninstall can sort it by domain and code.
    if (result.status != 0) {
        QJsonObject failure;
        if (const auto object = jsonObject(QByteArray::fromStdString(result.stdoutText)))
            failure = object->value(QStringLiteral("error")).toObject();
        if (failure.isEmpty()) {
            // Something it printed is no failure of ours: not an end without a word.
            const bool silent = QByteArray::fromStdString(result.stdoutText).trimmed().isEmpty();
            return {Unexpected{toolError(EIO, silent ? endedWithoutAnswerText() : unreadableAnswerText(), diagnostics)},
                    {}};
        }
        return {Unexpected{
                    toolError(EIO, failedText(arguments), diagnostics + QLatin1Char('\n') + errorWords(failure))},
                failure};
    }
    return {QByteArray::fromStdString(result.stdoutText), {}};
}

} // namespace

Expected<QByteArray, PlatformError> run(const Environment &environment, const std::vector<std::string> &arguments,
                                        double timeoutSeconds)
{
    // Drops the error object: these callers need no more than the error, whose debug description
    // already holds its words.
    return runHelper(environment, arguments, timeoutSeconds).answer;
}

Expected<QList<App>, PlatformError> listApps(const Environment &environment)
{
    if (!environment.isInstalled())
        return QList<App>();
    const auto answer = run(environment, {"list"}, environment.listTimeoutSeconds);
    if (!answer) {
        // The configured helper turned out to be missing at launch; this is treated like the
        // unconfigured case above. Every other failure stays an error, so an empty list does not
        // hide it.
        if (answer.error().code == ENOENT)
            return QList<App>();
        return Unexpected{answer.error()};
    }
    return parseList(*answer);
}

Expected<bool, PlatformError> isInstalled(const Environment &environment, const Deployed &deployed)
{
    // A helper that cannot run tells nothing: unlike listApps, no empty list.
    const auto answer = run(environment, {"list"}, environment.listTimeoutSeconds);
    if (!answer)
        return Unexpected{answer.error()};
    const auto apps = parseList(*answer);
    if (!apps)
        return Unexpected{apps.error()};
    return std::any_of(apps->cbegin(), apps->cend(), [&](const App &app) {
        // Testing the branch alone is enough because fromDeployFolder fills in arch and branch
        // together or leaves both empty. A Deployed built by hand has to keep to that, or its arch
        // is ignored.
        return app.id == deployed.id && app.installation == deployed.installation
               && (deployed.branch.isEmpty() || (app.branch == deployed.branch && app.arch == deployed.arch));
    });
}

Expected<QList<Instance>, PlatformError> runningInstances(const Environment &environment)
{
    const auto answer = run(environment, {"running"}, environment.listTimeoutSeconds);
    if (!answer)
        return Unexpected{answer.error()};
    return parseRunning(*answer);
}

// Installation and ref are separate list entries, with no shell between them, so they need no
// quoting. uninstall checks the parts before it calls this.
std::vector<std::string> uninstallArguments(const App &app)
{
    return {"uninstall", installationName(app.installation).toStdString(), refText(app).toStdString()};
}

QString uninstallCommand(const App &app)
{
    return QStringLiteral("flatpak uninstall --") + installationName(app.installation) + QLatin1Char(' ') + app.id
           + QStringLiteral("//") + app.branch;
}

RemovalResult uninstall(const Environment &environment, const App &app)
{
    // Comes before anything is started, since the parts go straight into the helper's arguments.
    if (!isValidAppID(app.id) || !isValidRefPart(app.arch) || !isValidRefPart(app.branch))
        return {Removal::notInstalled, PlatformError::posix(EINVAL)};
    const Ran ran = runHelper(environment, uninstallArguments(app), environment.uninstallTimeoutSeconds);
    if (ran.answer) {
        // Only its answer says the ref is gone; anything else leaves that open.
        const auto object = jsonObject(*ran.answer);
        // The comparison is with the JSON value true: a string "true", the number 1 or a missing
        // key all end as failed.
        if (object && object->value(QStringLiteral("removed")) == QJsonValue(true))
            return {Removal::removed, std::nullopt};
        return {Removal::failed, unreadableAnswer(*ran.answer)};
    }
    PlatformError error = ran.answer.error();
    if (error.code == ENOENT)
        return {Removal::notInstalled, error};
    // No error object means the helper timed out, died or printed something else, so there is no
    // cause to sort by and the outcome stays open.
    if (ran.failure.isEmpty())
        return {Removal::failed, error};
    const QJsonObject &failure = ran.failure;
    const QJsonObject operation = failure.value(QStringLiteral("operation")).toObject();
    // When a nested "operation" error is present it is used in place of the outer one, both for
    // the sorting below and for the words added to the diagnostics.
    const QJsonObject cause = operation.isEmpty() ? failure : operation;
    const QString domain = cause.value(QStringLiteral("domain")).toString();
    // The default of -1 keeps an error without a code from matching one of the codes tested below.
    const int code = cause.value(QStringLiteral("code")).toInt(-1);
    error =
        error.withDebugDescription(error.debugDescription.value_or(QString()) + QLatin1Char('\n') + errorWords(cause));
    // polkit's refusal reaches libflatpak as the system helper's D-Bus error AccessDenied (9);
    // FLATPAK_ERROR_PERMISSION_DENIED (22) and FLATPAK_ERROR_NOT_AUTHORIZED (24) are policy's.
    if ((domain == QLatin1String("g-dbus-error-quark") && code == 9)
        || (domain == QLatin1String("flatpak-error-quark") && (code == 22 || code == 24))) {
        // A refusal gets the user-cancelled code in another error domain, so callers can tell it
        // from the POSIX failures; the diagnostics gathered so far move over to the new error.
        PlatformError refused(QString::fromLatin1(ErrorDomain::cocoa), CocoaError::userCancelled,
                              localizedText(
                                  QStringLiteral("未获授权（授权请求被取消或被拒绝），应用未卸载，关联文件未清理。")));
        return {Removal::notAuthorized, refused.withDebugDescription(error.debugDescription.value_or(QString()))};
    }
    // FLATPAK_ERROR_NOT_INSTALLED
    if (domain == QLatin1String("flatpak-error-quark") && code == 1) {
        error.localizedDescription = localizedText(QStringLiteral("flatpak 在该安装中找不到这个应用。"));
        return {Removal::notInstalled, error};
    }
    return {Removal::failed, error};
}

} // namespace Flatpak
