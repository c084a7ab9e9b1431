/*
 * Lists Homebrew formulae and casks by running brew and parsing its JSON. Each configured brew
 * path is first asked for its prefix; each installation found is then asked once for its installed
 * packages, and the same bytes go to the formula parser and the cask parser. Formula sizes come
 * afterwards from one du run over the Cellar, while a cask is measured at its own location. A
 * failing installation adds a warning and the others still load. The setup argument supplies the
 * paths, time limits and cancellation check.
 */
#include "Services/HomebrewProvider.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Services/CLIJson.h"

#include "Platform/FileStat.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace HomebrewProvider {

namespace {

QString unreadable(const QString &prefix)
{
    return formatText(localizedText(QStringLiteral("无法读取 %@ 的软件列表。")), {prefix});
}

// The check avoids a double slash when the folder already ends in one, as the root folder does.
QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

struct Installed
{
    std::optional<QString> version;
    std::optional<double> time;
    std::optional<bool> installedOnRequest;
};

} // namespace

// A candidate is dropped when it is not executable, when its prefix query fails, or when the
// answer is not an absolute path. If two candidates lead to the same id, the first in brewPaths
// order wins, and the second is not asked for its version.
QList<HomebrewInstallation> installations(const CLIPackageSetup &setup)
{
    QList<HomebrewInstallation> found;
    QSet<QString> seen;
    for (const QString &candidate : setup.brewPaths()) {
        if (!CLIProcess::firstExecutable({candidate}))
            continue;
        const CLIProcess::Environment environment = CLIProcess::toolEnvironment(candidate);
        const auto prefixRun = CLIProcess::run(candidate, {QStringLiteral("--prefix")}, environment,
                                               setup.limits.brewQuery, setup.limits.grace);
        if (!prefixRun || prefixRun->status != 0)
            continue;
        const QString prefix = prefixRun->stdoutText().trimmed();
        if (!prefix.startsWith(u'/'))
            continue;
        HomebrewInstallation installation{candidate, prefix, QStringLiteral("Homebrew")};
        const QString key = installation.id();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const auto versionRun = CLIProcess::run(candidate, {QStringLiteral("--version")}, environment,
                                                setup.limits.brewQuery, setup.limits.grace);
        // A failed version query does not remove the installation, since the prefix is already
        // known; only the version text stays as it was set above.
        if (versionRun) {
            const QStringList lines = versionRun->stdoutText().split(u'\n', Qt::SkipEmptyParts);
            if (!lines.isEmpty())
                installation.version = lines.first().trimmed();
        }
        found.append(installation);
    }
    return found;
}

// Each line holds a size in KiB, a tab and a path. "2048", a tab and "/opt/homebrew/Cellar/wget"
// give the key "wget" with 2048 * 1024 = 2,097,152 bytes. Lines without a tab or with an
// unreadable number are skipped. The Cellar folder's own total also gets an entry, under "Cellar".
QHash<QString, qint64> parseDuOutput(const QString &text)
{
    QHash<QString, qint64> sizes;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;
        bool ok = false;
        const qint64 kib = line.left(tab).toLongLong(&ok);
        if (!ok)
            continue;
        const QString key = QFileInfo(line.mid(tab + 1)).fileName();
        if (key.isEmpty())
            continue;
        // Sizes past the 64-bit range stay at its top.
        sizes.insert(key, saturatingMul(kib, 1024));
    }
    return sizes;
}

QHash<QString, qint64> cellarSizes(const HomebrewInstallation &installation, const CLIPackageSetup &setup)
{
    const QString cellar = joined(installation.prefix, QStringLiteral("Cellar"));
    if (!FileStat::targetInfo(cellar))
        return {};
    // Depth 1 yields one total for each formula folder, and -k fixes the unit that parseDuOutput
    // multiplies by 1024, so the two must change together.
    const auto du =
        CLIProcess::run(setup.duPath, {QStringLiteral("-d"), QStringLiteral("1"), QStringLiteral("-k"), cellar},
                        std::nullopt, setup.limits.du, setup.limits.grace);
    // A non-zero exit discards the lines du did print, and the formulae then show 0 bytes.
    if (!du || du->status != 0)
        return {};
    return parseDuOutput(du->stdoutText());
}

// A malformed entry rejects the whole list with nullopt, which load tells apart from a valid empty
// list. A name that fails the safety check drops just that formula, because the name later becomes
// an uninstall argument and a part of a path.
std::optional<QList<CLIPackage>> formulaPackages(const QByteArray &json, const HomebrewInstallation &installation,
                                                 const QHash<QString, qint64> &cellar)
{
    using namespace CLIJson;
    const std::optional<QJsonObject> top = parseObject(json);
    if (!top)
        return std::nullopt;
    Reader read;
    const std::optional<QJsonArray> formulae = read.requiredArray(*top, "formulae");
    if (!read.ok)
        return std::nullopt;
    QList<CLIPackage> packages;
    for (const QJsonValue &value : *formulae) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject formula = value.toObject();
        const std::optional<QString> name = read.requiredText(formula, "name");
        const std::optional<QString> desc = read.text(formula, "desc");
        const std::optional<QString> homepage = read.text(formula, "homepage");
        std::optional<QString> stable;
        if (const auto versions = read.object(formula, "versions"))
            stable = read.text(*versions, "stable");
        std::optional<Installed> latest;
        if (const auto installed = read.array(formula, "installed")) {
            // Each entry overwrites the one before, so the last one counts: versions 1.0 and 1.1
            // in that order leave 1.1. The break ends only this loop; the cleared read.ok then
            // rejects the list.
            for (const QJsonValue &entry : *installed) {
                if (!entry.isObject()) {
                    read.ok = false;
                    break;
                }
                const QJsonObject object = entry.toObject();
                latest = Installed{read.text(object, "version"), read.number(object, "time"),
                                   read.boolean(object, "installed_on_request")};
            }
        }
        const QStringList dependencies = read.textArray(formula, "dependencies").value_or(QStringList());
        // The value is not used; the call matters only through read.ok, which is tested next.
        read.boolean(formula, "keg_only");
        if (!read.ok)
            return std::nullopt;
        if (!CLIPackageManagers::isSafePackageName(CLIPackageManager::homebrewFormula, *name))
            continue;

        CLIPackage package;
        package.manager = CLIPackageManager::homebrewFormula;
        package.name = *name;
        // The installed version is preferred, because the stable one describes what Homebrew
        // offers and can be newer than what is on disk.
        if (latest && latest->version)
            package.version = *latest->version;
        else
            package.version = stable.value_or(QString(QChar(0x2014)));
        package.summary = desc.value_or(QString()).trimmed();
        package.homepage = homepageUrl(homepage);
        package.sourceLabel = installation.prefix;
        package.installPath = joined(joined(installation.prefix, QStringLiteral("Cellar")), package.name);
        package.commandPath = installation.brewPath;
        package.uninstallArguments = {QStringLiteral("uninstall"), QStringLiteral("--formula"), package.name};
        package.dependencies = dependencies;
        // An absent installed_on_request does not compare equal to false, so the package is marked
        // as a dependency only when the JSON says so explicitly.
        if (latest && latest->time)
            package.installedAt = dateFromSeconds(*latest->time);
        package.isDependency = latest && latest->installedOnRequest == false;
        package.bytes = cellar.value(package.name, 0);
        packages.append(package);
    }
    return packages;
}

// The first artifact that names an app decides. With app "Foo.app" and no absolute target the
// result is "/Applications/Foo.app"; a relative target is ignored. Without an app the token's
// folder in the Caskroom is used.
std::optional<QString> caskLocation(const QList<std::pair<QStringList, std::optional<QString>>> &appArtifacts,
                                    const QString &token, const HomebrewInstallation &installation, const QString &home)
{
    QString location;
    bool found = false;
    for (const auto &[apps, target] : appArtifacts) {
        if (apps.isEmpty())
            continue;
        if (target && target->startsWith(u'/'))
            location = *target;
        else
            location = QStringLiteral("/Applications/") + apps.first();
        found = true;
        break;
    }
    if (!found)
        location = joined(joined(installation.prefix, QStringLiteral("Caskroom")), token);
    // Cleaning comes before the folder checks, because "/Applications/../etc" looks like a place
    // in /Applications until it is folded to "/etc".
    location = QDir::cleanPath(location);
    // A target that names "/" or a place outside the cask folders is never measured or shown.
    if (location == u"/")
        return std::nullopt;
    const QStringList allowed{QStringLiteral("/Applications"), joined(home, QStringLiteral("Applications")),
                              installation.prefix};
    for (const QString &folder : allowed) {
        // The location must lie strictly inside a folder, so /Applications itself is refused. An
        // allowed folder that is "/" is skipped, since any path would lie inside it.
        if (QDir::cleanPath(folder) != u"/" && CLIProcess::isInside(location, folder)
            && location != QDir::cleanPath(folder))
            return location;
    }
    return std::nullopt;
}

std::optional<QList<CLIPackage>> caskPackages(const QByteArray &json, const HomebrewInstallation &installation,
                                              const CLIPackageSetup &setup)
{
    using namespace CLIJson;
    const std::optional<QJsonObject> top = parseObject(json);
    if (!top)
        return std::nullopt;
    Reader read;
    const std::optional<QJsonArray> casks = read.requiredArray(*top, "casks");
    if (!read.ok)
        return std::nullopt;
    const QString home = setup.homeFolder();
    QList<CLIPackage> packages;
    for (const QJsonValue &value : *casks) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject cask = value.toObject();
        const std::optional<QString> token = read.requiredText(cask, "token");
        // The names are read but not kept, so a cask is listed under its token.
        read.textArray(cask, "name");
        const std::optional<QString> desc = read.text(cask, "desc");
        const std::optional<QString> homepage = read.text(cask, "homepage");
        const std::optional<QString> version = read.text(cask, "version");
        QList<std::pair<QStringList, std::optional<QString>>> artifacts;
        if (const auto list = read.array(cask, "artifacts")) {
            for (const QJsonValue &entry : *list) {
                if (!entry.isObject()) {
                    read.ok = false;
                    break;
                }
                const QJsonObject artifact = entry.toObject();
                const QStringList apps = read.textArray(artifact, "app").value_or(QStringList());
                artifacts.append({apps, read.text(artifact, "target")});
            }
        }
        if (!read.ok)
            return std::nullopt;
        if (!CLIPackageManagers::isSafePackageName(CLIPackageManager::homebrewCask, *token))
            continue;

        CLIPackage package;
        package.manager = CLIPackageManager::homebrewCask;
        package.name = *token;
        package.version = version.value_or(QString(QChar(0x2014)));
        package.summary = desc.value_or(QString()).trimmed();
        package.homepage = homepageUrl(homepage);
        package.sourceLabel = installation.prefix;
        package.installPath = caskLocation(artifacts, *token, installation, home);
        package.commandPath = installation.brewPath;
        package.uninstallArguments = {QStringLiteral("uninstall"), QStringLiteral("--cask"), package.name};
        // A cask without an accepted location is still listed, but without a date or a measured
        // size.
        if (package.installPath) {
            package.installedAt = CLIProcess::modificationDate(*package.installPath);
            package.bytes = CLIProcess::allocatedSize(*package.installPath, setup.isCancelled);
        }
        packages.append(package);
    }
    return packages;
}

CLIPackageService::ProviderResult load(const CLIPackageSetup &setup)
{
    CLIPackageService::ProviderResult result;
    const QList<HomebrewInstallation> found = installations(setup);
    if (found.isEmpty())
        return result;
    for (const HomebrewInstallation &installation : found) {
        const auto listing =
            CLIProcess::run(installation.brewPath,
                            {QStringLiteral("info"), QStringLiteral("--json=v2"), QStringLiteral("--installed")},
                            CLIProcess::homebrewEnvironment(installation), setup.limits.brewList, setup.limits.grace);
        // An oversized output keeps its own message, which says more than the general one about an
        // unreadable list.
        if (!listing) {
            result.warnings.append(listing.error().kind == CLIProcess::Failure::Kind::outputTooLarge
                                       ? listing.error().message
                                       : unreadable(installation.prefix));
            continue;
        }
        // A timed-out run still returns a result, so it has to be caught before its possibly
        // cut-off output is parsed.
        if (listing->timedOut) {
            result.warnings.append(
                formatText(localizedText(QStringLiteral("%@ 的包管理器响应超时。")), {installation.prefix}));
            continue;
        }
        const QByteArray json = listing->stdoutData();
        // Each envelope on its own: a cask list that fails leaves the formulae, and back.
        std::optional<QList<CLIPackage>> formulae = formulaPackages(json, installation, {});
        const std::optional<QList<CLIPackage>> casks = caskPackages(json, installation, setup);
        if (!formulae && !casks) {
            result.warnings.append(unreadable(installation.prefix));
            continue;
        }
        // Measuring waits until at least one list has been parsed, so an unreadable installation
        // costs no du run. The formulae were built with an empty size map and get their bytes
        // here.
        const QHash<QString, qint64> cellar = cellarSizes(installation, setup);
        if (formulae) {
            for (CLIPackage &package : *formulae)
                package.bytes = cellar.value(package.name, 0);
            result.packages.append(*formulae);
        }
        if (casks)
            result.packages.append(*casks);
    }
    // The count covers the installations found, including those that only produced a warning.
    if (found.size() == 1)
        result.statusText = found.first().version + QStringLiteral(" \u00B7 ") + found.first().prefix;
    else
        result.statusText = formatText(localizedText(QStringLiteral("%lld 个 Homebrew 前缀")), {qint64(found.size())});
    return result;
}

} // namespace HomebrewProvider
