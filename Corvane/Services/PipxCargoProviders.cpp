/*
 * Lists what pipx and cargo have installed as packages, each with the arguments that uninstall it.
 * Both load() functions go the same way: find the tool, run its list command within the setup's
 * limits, parse the output, drop names that isSafePackageName() refuses and measure what is on
 * disk. A tool that is not found gives an empty result without a warning, while a list that cannot
 * be read gives a warning and no packages. pipx answers in JSON; cargo answers in plain text,
 * which parseInstallList() reads.
 */
#include "Services/PipxCargoProviders.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Services/CLIJson.h"
#include "Services/FileSize.h"
#include "Platform/NativePath.h"
#include "Platform/FileStat.h"

#include <sys/stat.h>

namespace {

// An output that was too large keeps its own message; other failures, and a call without one, get
// the general text with the tool's name.
CLIPackageService::ProviderResult unreadable(const QString &tool,
                                             const std::optional<CLIProcess::Failure> &failure = std::nullopt)
{
    CLIPackageService::ProviderResult result;
    if (failure && failure->kind == CLIProcess::Failure::Kind::outputTooLarge)
        result.warnings.append(failure->message);
    else
        result.warnings.append(formatText(localizedText(QStringLiteral("无法读取 %@ 的软件列表。")), {tool}));
    return result;
}

std::optional<QString> locate(const QStringList &candidates, const CLIPackageSetup &setup, const QString &tool)
{
    QStringList paths = candidates;
    for (const QString &folder : setup.searchFolders())
        paths.append(folder + u'/' + tool);
    return CLIProcess::firstExecutable(paths);
}

// A carriage return does not count, because parseInstallList() takes a leading blank as the mark
// of a binary's line. trimmedBlanks() strips it separately.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// "\trg \r" becomes "rg". On a line of blanks alone start runs up to end, and the result is empty.
QString trimmedBlanks(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (isBlank(line[start]) || line[start] == u'\r'))
        ++start;
    while (end > start && (isBlank(line[end - 1]) || line[end - 1] == u'\r'))
        --end;
    return line.mid(start, end - start);
}

} // namespace

namespace PipxProvider {

std::optional<QString> locateExecutable(const CLIPackageSetup &setup)
{
    return locate(setup.pipxPaths(), setup, QStringLiteral("pipx"));
}

QString venvFolder(const QString &name, const QString &home)
{
    const QString first = home + QStringLiteral("/.local/share/pipx/venvs/") + name;
    const QString second = home + QStringLiteral("/.local/pipx/venvs/") + name;
    if (FileStat::targetInfo(first))
        return first;
    if (FileStat::targetInfo(second))
        return second;
    // With neither folder there the newer-style path still comes back, so installPath can name a
    // folder that does not exist. load() looks again before it measures and then leaves the size
    // at 0.
    return first;
}

CLIPackageService::ProviderResult load(const CLIPackageSetup &setup)
{
    const std::optional<QString> pipx = locateExecutable(setup);
    if (!pipx)
        return {};
    const QString home = setup.homeFolder();
    const auto list = CLIProcess::run(*pipx, {QStringLiteral("list"), QStringLiteral("--json")},
                                      CLIProcess::toolEnvironment(*pipx, home, QStringLiteral(".local/bin")),
                                      setup.limits.pipxList, setup.limits.grace);
    if (!list)
        return unreadable(QStringLiteral("pipx"), list.error());
    // The exit status plays no part here: the list counts as read when the output is an object
    // that holds a "venvs" object. An empty one gives neither packages nor a warning.
    const std::optional<QJsonObject> top = CLIJson::parseObject(list->stdoutData());
    if (!top || !top->value(QLatin1String("venvs")).isObject())
        return unreadable(QStringLiteral("pipx"));
    const QJsonObject venvs = top->value(QLatin1String("venvs")).toObject();
    // directoryStats() needs something to call, so a setup without a cancel function gets a test
    // that answers false each time.
    const FileSize::CancelTest cancelTest =
        setup.isCancelled ? FileSize::CancelTest(setup.isCancelled) : FileSize::CancelTest([] { return false; });
    CLIPackageService::ProviderResult result;
    for (auto it = venvs.begin(); it != venvs.end(); ++it) {
        const QString name = it.key();
        // The name becomes part of a folder path and an uninstall argument below, so it is checked
        // before either is built.
        if (!CLIPackageManagers::isSafePackageName(CLIPackageManager::pipx, name))
            continue;
        const QJsonObject entry = it.value().toObject();
        QJsonObject mainPackage;
        const QJsonValue fromMetadata =
            entry.value(QLatin1String("metadata")).toObject().value(QLatin1String("main_package"));
        const QJsonValue fromPipx =
            entry.value(QLatin1String("pipx_metadata")).toObject().value(QLatin1String("main_package"));
        // "metadata" wins over "pipx_metadata". A missing level reads as an empty object rather
        // than an error, so with neither present the package is still listed, with a dash for its
        // version and no summary.
        if (fromMetadata.isObject())
            mainPackage = fromMetadata.toObject();
        else if (fromPipx.isObject())
            mainPackage = fromPipx.toObject();
        const QJsonValue version = mainPackage.value(QLatin1String("package_version"));
        const QJsonValue summary = mainPackage.value(QLatin1String("package_summary"));
        const QString folder = venvFolder(name, home);

        CLIPackage package;
        package.manager = CLIPackageManager::pipx;
        package.name = name;
        package.version = version.isString() ? version.toString() : QString(QChar(0x2014));
        package.summary = summary.isString() ? summary.toString() : QString();
        package.sourceLabel = QStringLiteral("pipx");
        package.installPath = folder;
        package.commandPath = *pipx;
        package.uninstallArguments = {QStringLiteral("uninstall"), name};
        package.installedAt = CLIProcess::modificationDate(folder);
        package.bytes = FileStat::targetInfo(folder) ? FileSize::directoryStats(folder, cancelTest).bytes : 0;
        result.packages.append(package);
    }
    if (!result.packages.isEmpty())
        result.statusText = QStringLiteral("pipx");
    return result;
}

} // namespace PipxProvider

namespace CargoProvider {

namespace {

// load() joins the name to the bin folder, so it must stay one component: ".." or "a/b" would lead
// to another folder, and a NUL would cut the path short for lstat.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

std::optional<QString> locateExecutable(const CLIPackageSetup &setup)
{
    return locate(setup.cargoPaths(), setup, QStringLiteral("cargo"));
}

// A header starts in the first column and ends with ":"; the indented lines below it are its
// binaries. "tool v1.2.0 (/src/tool):" followed by "    tool" gives the name "tool", the version
// "1.2.0" and one binary. The crate stays in `open` while its binaries are gathered and is
// appended when the next header or the end of the text comes.
QList<Installed> parseInstallList(const QString &text)
{
    QList<Installed> crates;
    std::optional<Installed> open;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = trimmedBlanks(line);
        if (trimmed.isEmpty())
            continue;
        // The line is not empty here, since its trimmed form is not, so front() is valid. A binary
        // before the first header belongs to no crate and is dropped.
        if (isBlank(line.front())) {
            // cargo names each binary by its plain file name in its bin folder.
            if (open && isPlainFileName(trimmed))
                open->binaries.append(trimmed);
            continue;
        }
        // Another unindented line is passed over without closing the open crate, so binaries after
        // it still go to that crate.
        if (!trimmed.endsWith(u':'))
            continue;
        if (open)
            crates.append(*open);
        // Without the reset, a header of ":" alone would leave the old crate open, and it would be
        // appended a second time.
        open.reset();
        const QStringList words = trimmed.chopped(1).split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        Installed crate{words.first(), QString(QChar(0x2014)), {}};
        // The search starts after the name, so a crate whose own name begins with "v" is not taken
        // for its version.
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (words[i].startsWith(u'v')) {
                crate.version = words[i].mid(1);
                break;
            }
        }
        open = crate;
    }
    if (open)
        crates.append(*open);
    return crates;
}

CLIPackageService::ProviderResult load(const CLIPackageSetup &setup)
{
    const std::optional<QString> cargo = locateExecutable(setup);
    if (!cargo)
        return {};
    const QString home = setup.homeFolder();
    const auto list = CLIProcess::run(*cargo, {QStringLiteral("install"), QStringLiteral("--list")},
                                      CLIProcess::toolEnvironment(*cargo, home, QStringLiteral(".cargo/bin")),
                                      setup.limits.cargoList, setup.limits.grace);
    if (!list)
        return unreadable(QStringLiteral("Cargo"), list.error());
    if (list->status != 0)
        return unreadable(QStringLiteral("Cargo"));
    const QString binFolder = home + QStringLiteral("/.cargo/bin");
    CLIPackageService::ProviderResult result;
    for (const Installed &crate : parseInstallList(list->stdoutText())) {
        if (!CLIPackageManagers::isSafePackageName(CLIPackageManager::cargo, crate.name))
            continue;
        CLIPackage package;
        package.manager = CLIPackageManager::cargo;
        package.name = crate.name;
        package.version = crate.version;
        package.sourceLabel = QStringLiteral("cargo");
        package.commandPath = *cargo;
        package.uninstallArguments = {QStringLiteral("uninstall"), crate.name};
        for (const QString &binary : crate.binaries) {
            const QString location = binFolder + u'/' + binary;
            // Set before the file is looked at, so the first listed binary gives the path even
            // when lstat fails below. A crate without binaries has no path.
            if (!package.installPath)
                package.installPath = location;
            struct stat status
            { };
            // lstat measures the entry itself, so a link counts with its own blocks and not its
            // target's. A binary that cannot be read this way adds neither size nor date.
            if (::lstat(NativePath::encode(location).constData(), &status) != 0)
                continue;
            // The newest binary dates the crate. st_blocks counts units of 512 bytes, so 24 blocks
            // add 12288 bytes: the space taken on disk, not the file's length.
            const auto date = CLIProcess::modificationDate(location);
            if (date && (!package.installedAt || *date > *package.installedAt))
                package.installedAt = date;
            package.bytes = saturatingAdd(package.bytes, saturatingMul(qint64(status.st_blocks), 512));
        }
        result.packages.append(package);
    }
    if (!result.packages.isEmpty())
        result.statusText = QStringLiteral("cargo");
    return result;
}

} // namespace CargoProvider
