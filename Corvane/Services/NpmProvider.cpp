/*
 * Lists the global npm packages by asking npm itself and then reading each package's own
 * package.json. load() finds the executable, runs "npm root -g" for the folder and "npm ls" for
 * names and versions, and combines both with readMetadata() and the size on disk. Without npm the
 * result is empty and carries no warning; a command or list that cannot be used gives a warning
 * and no packages.
 */
#include "Services/NpmProvider.h"

#include "Foundation/Localization.h"
#include "Foundation/TextCompare.h"
#include "Foundation/TextFormat.h"
#include "Services/CLIJson.h"
#include "Services/FileSize.h"
#include "Platform/FileIO.h"
#include "Platform/FileStat.h"
#include "Platform/Paths.h"

#include <QDir>

#include <algorithm>
#include <limits>

namespace NpmProvider {

namespace {

// package.json files larger than this are not read (real ones are a few kilobytes).
constexpr qint64 maximumPackageJsonBytes = 4 << 20;

// The result for a list that could not be had: no packages and one warning. Output over the size
// limit keeps its own message, as that tells the user more than the general one.
CLIPackageService::ProviderResult unreadable(const std::optional<CLIProcess::Failure> &failure = std::nullopt)
{
    CLIPackageService::ProviderResult result;
    if (failure && failure->kind == CLIProcess::Failure::Kind::outputTooLarge)
        result.warnings.append(failure->message);
    else
        result.warnings.append(
            formatText(localizedText(QStringLiteral("无法读取 %@ 的软件列表。")), {QStringLiteral("npm")}));
    return result;
}

} // namespace

std::optional<QString> locateExecutable(const CLIPackageSetup &setup)
{
    if (auto fixed = CLIProcess::firstExecutable(setup.npmPaths()))
        return fixed;
    const QString nvm = setup.homeFolder() + QStringLiteral("/.nvm/versions/node");
    QStringList versions;
    // Hidden entries are passed over, as are those for which no target information can be had.
    for (const QString &name : FileIO::entryNames(nvm, std::numeric_limits<int>::max())) {
        if (!name.startsWith(QLatin1Char('.')) && FileStat::targetInfo(Paths::join(nvm, name)))
            versions << name;
    }
    if (!versions.isEmpty()) {
        // Newest first, digits by value; only the newest is tried.
        std::stable_sort(versions.begin(), versions.end(),
                         [](const QString &a, const QString &b) { return localizedStandardCompare(a, b) > 0; });
        // A newest folder without an npm does not end the search; the search folders are tried
        // next, not the older versions.
        if (auto newest =
                CLIProcess::firstExecutable({Paths::join(nvm, versions.first()) + QStringLiteral("/bin/npm")}))
            return newest;
    }
    QStringList fromPath;
    for (const QString &folder : setup.searchFolders())
        fromPath.append(folder + QStringLiteral("/npm"));
    return CLIProcess::firstExecutable(fromPath);
}

// Each field is checked for its type on its own, so one malformed member costs that field alone.
// The modification date is set first and is therefore kept when the content cannot be read or
// parsed.
Metadata readMetadata(const QString &packageJsonPath)
{
    Metadata metadata;
    metadata.installedAt = CLIProcess::modificationDate(packageJsonPath);
    const auto bytes = FileIO::readAll(packageJsonPath, maximumPackageJsonBytes);
    if (!bytes)
        return metadata;
    const std::optional<QJsonObject> object = CLIJson::parseObject(bytes.value());
    if (!object)
        return metadata;
    const QJsonValue version = object->value(QLatin1String("version"));
    if (version.isString())
        metadata.version = version.toString();
    const QJsonValue description = object->value(QLatin1String("description"));
    if (description.isString())
        metadata.summary = description.toString();
    const QJsonValue homepage = object->value(QLatin1String("homepage"));
    if (homepage.isString()) {
        // Strict parsing refuses malformed addresses instead of repairing them, and an empty one
        // counts as none.
        const QUrl url(homepage.toString(), QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty())
            metadata.homepage = url;
    }
    const QJsonValue dependencies = object->value(QLatin1String("dependencies"));
    if (dependencies.isObject()) {
        metadata.dependencies = dependencies.toObject().keys();
        std::sort(metadata.dependencies.begin(), metadata.dependencies.end());
    }
    return metadata;
}

CLIPackageService::ProviderResult load(const CLIPackageSetup &setup)
{
    const std::optional<QString> npm = locateExecutable(setup);
    if (!npm)
        return {};
    const CLIProcess::Environment environment = CLIProcess::toolEnvironment(*npm);
    const auto root = CLIProcess::run(*npm, {QStringLiteral("root"), QStringLiteral("-g")}, environment,
                                      setup.limits.npmRoot, setup.limits.grace);
    if (!root)
        return unreadable(root.error());
    if (root->status != 0)
        return unreadable();
    // The output ends in a line break, hence the trimming. The folder becomes the start of each
    // install path, so anything but an absolute path is refused.
    const QString globalFolder = root->stdoutText().trimmed();
    if (!globalFolder.startsWith(u'/'))
        return unreadable();
    const auto list = CLIProcess::run(*npm,
                                      {QStringLiteral("ls"), QStringLiteral("-g"), QStringLiteral("--depth=0"),
                                       QStringLiteral("--json")},
                                      environment, setup.limits.npmList, setup.limits.grace);
    // The exit status is not consulted here, unlike for "root": npm can report problems in the
    // tree through its status and still print the list, so the JSON decides.
    if (!list)
        return unreadable(list.error());
    const std::optional<QJsonObject> top = CLIJson::parseObject(list->stdoutData());
    if (!top)
        return unreadable();
    CLIJson::Reader read;
    // A list without "dependencies" is taken as having no packages.
    const QJsonObject dependencies = read.object(*top, "dependencies").value_or(QJsonObject());
    QHash<QString, std::optional<QString>> listed;
    for (auto it = dependencies.begin(); it != dependencies.end(); ++it) {
        if (!it.value().isObject())
            return unreadable();
        listed.insert(it.key(), read.text(it.value().toObject(), "version"));
    }
    // One entry the reader could not accept turns down the whole list, so a partial list is not
    // shown as complete.
    if (!read.ok)
        return unreadable();
    // The hash has no fixed order; sorting gives the packages the same order on each load.
    QStringList names = listed.keys();
    std::sort(names.begin(), names.end());

    CLIPackageService::ProviderResult result;
    const FileSize::CancelTest cancelTest =
        setup.isCancelled ? FileSize::CancelTest(setup.isCancelled) : FileSize::CancelTest([] { return false; });
    for (const QString &name : names) {
        // These belong to the Node.js installation itself and are not offered as packages to
        // uninstall.
        if (name == u"npm" || name == u"corepack" || name == u"node")
            continue;
        // The name goes into both the folder path and the uninstall arguments, so one that fails
        // the check is left out of the list.
        if (!CLIPackageManagers::isSafePackageName(CLIPackageManager::npm, name))
            continue;
        // Cleaning the path folds a doubled slash, should the global folder end in one:
        // "/usr/lib/node_modules/" and "typescript" give "/usr/lib/node_modules/typescript".
        const QString folder = QDir::cleanPath(globalFolder + u'/' + name);
        const Metadata metadata = readMetadata(folder + QStringLiteral("/package.json"));
        // The version npm listed comes first, then the one from package.json, and a dash when
        // neither has any. The command path is the npm found above, so an uninstall goes to the
        // same installation the list came from.
        CLIPackage package;
        package.manager = CLIPackageManager::npm;
        package.name = name;
        package.version = listed.value(name).value_or(metadata.version.value_or(QString(QChar(0x2014))));
        package.summary = metadata.summary;
        package.homepage = metadata.homepage;
        package.sourceLabel = QStringLiteral("npm -g");
        package.installPath = folder;
        package.commandPath = *npm;
        package.uninstallArguments = {QStringLiteral("uninstall"), QStringLiteral("-g"), name};
        package.dependencies = metadata.dependencies;
        package.installedAt = metadata.installedAt;
        package.bytes = FileSize::directoryStats(folder, cancelTest).bytes;
        result.packages.append(package);
    }
    if (!result.packages.isEmpty())
        result.statusText = QStringLiteral("npm -g");
    return result;
}

} // namespace NpmProvider
